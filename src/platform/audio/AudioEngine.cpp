// Loading the sound engine step by step, and the split of positions into h:m:s.
#include "platform/audio/AudioEngine.h"

#include <fcntl.h>

#include <algorithm>

#include "platform/rtl/FileIo.h"

// The three steps run in order and each failure throws before the next step starts, so a player is
// only created from a library whose interface version matched.
std::unique_ptr<AudioEngine> StagedEngineLoader::Load(const std::string& path) {
  if (!LoadLibrary(path)) throw EXaudioException("Cannot Load Xaudio DLL (" + path + ")");
  EngineVersion got = ApiVersion();
  // Both parts must be equal, so against 3.8 a library reporting 3.9 or 4.8 is refused alike.
  if (got.Major != kEngineApiVersion.Major || got.Minor != kEngineApiVersion.Minor)
    throw EXaudioException("Xaudio DLL API Mismatch\rExpected " + std::to_string(kEngineApiVersion.Major) + "." +
                           std::to_string(kEngineApiVersion.Minor) + ", Got " + std::to_string(got.Major) + "." +
                           std::to_string(got.Minor));
  std::unique_ptr<AudioEngine> engine = CreatePlayer();
  if (!engine) throw CannotStartPlayer();
  return engine;
}

EXaudioException CannotStartPlayer() { return EXaudioException("Cannot Start Xaudio Player"); }

Timecode TimecodeOfFrames(int64_t frames, int rate) {
  Timecode t;
  if (rate <= 0 || frames <= 0) return t;
  int64_t whole = frames / rate;
  // Hours beyond a byte would need a sound of ten days; hold them at the top.
  t.Hours = static_cast<uint8_t>(std::min<int64_t>(whole / 3600, 255));
  t.Minutes = static_cast<uint8_t>(whole % 3600 / 60);
  t.Seconds = static_cast<uint8_t>(whole % 60);
  // Hundredths are truncated: 3,970,000 frames at 44100 give 90 whole seconds, so 0:01:30, and the
  // 1,000 frames left over give 100000 / 44100 = 2.
  t.Fractions = static_cast<uint8_t>(frames % rate * 100 / rate);
  return t;
}

uint32_t DurationOfFrames(int64_t frames, int rate) {
  if (rate <= 0 || frames <= 0) return 0;
  // Whole seconds, truncated and held at the largest uint32_t.
  return static_cast<uint32_t>(std::min<int64_t>(frames / rate, UINT32_MAX));
}

int OpenSoundFile(const std::string& path) {
  FileProblem problem;
  return OpenRegularFile(path, O_RDONLY | O_CLOEXEC, problem);
}
