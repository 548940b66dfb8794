// A broken installation: the library that decodes sounds, or the one that reaches the sound
// server, cannot be opened (this probe is built with the name of no installed library for
// one of them). A sound played then goes silent and the reason is told once on stderr; the
// program goes on. Exit status 0 when the engine and the warning tone came through.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/audio/SndfileEngine.h"
#include "platform/audio/WarningTone.h"

namespace {

// A tenth of a second of 8 kHz mono silence: the smallest sound the decoder would play.
bool WriteWav(const std::string& path) {
  const uint32_t frames = 800;
  const uint32_t dataBytes = frames * 2;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  auto u32 = [out](uint32_t v) { for (int i = 0; i < 4; ++i) std::fputc((v >> (8 * i)) & 0xFF, out); };
  auto u16 = [out](uint16_t v) { std::fputc(v & 0xFF, out); std::fputc(v >> 8, out); };
  std::fputs("RIFF", out);
  u32(36 + dataBytes);
  std::fputs("WAVEfmt ", out);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(8000);
  u32(8000 * 2);
  u16(2);
  u16(16);
  std::fputs("data", out);
  u32(dataBytes);
  for (uint32_t i = 0; i < dataBytes; ++i) std::fputc(0, out);
  return std::fclose(out) == 0;
}

}  // namespace

int main() {
  char folder[] = "/tmp/tamiro-missing-library-XXXXXX";
  if (!mkdtemp(folder)) return 2;
  const std::string wav = std::string(folder) + "/tick.wav";
  if (!WriteWav(wav)) return 2;
  {
    SndfileEngine engine;
    engine.Open(wav);
    engine.Play();
    // Long enough for the engine's thread to open the file and choose its output.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    engine.Stop();
  }
  PlayWarningTone();
  WaitForWarningTone();
  unlink(wav.c_str());
  rmdir(folder);
  std::puts("came through");
  return 0;
}
