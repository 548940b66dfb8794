// A short tone of its own on the sound server, for a refused key where the desktop beeps nothing.
#include "platform/audio/WarningTone.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/PulseOutput.h"

namespace {

constexpr int kRate = 44100;
constexpr int kToneMs = 120;
constexpr double kPitch = 880.0;
constexpr int kFadeMs = 10;  // in and out, so the tone starts and ends without a click

std::vector<float> ToneSamples() {
  const int frames = kRate * kToneMs / 1000, fade = kRate * kFadeMs / 1000;
  std::vector<float> samples(frames);
  for (int i = 0; i < frames; ++i) {
    double envelope = std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(frames - 1 - i) / fade});
    samples[i] = static_cast<float>(0.3 * envelope * std::sin(2 * M_PI * kPitch * i / kRate));
  }
  return samples;
}

// One tone at a time; the thread that plays it is joined before the next or at the end.
class TonePlayer {
 public:
  ~TonePlayer() { Wait(); }
  void Play() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sounding_) return;
    if (thread_.joinable()) thread_.join();
    sounding_ = true;
    thread_ = std::thread([this] {
      std::string reason;
      if (std::unique_ptr<PulseOutput> out = PulseOutput::Connect(kRate, 1, &reason)) {
        std::vector<float> tone = ToneSamples();
        if (out->Write(tone.data(), tone.size(), &reason)) out->Drain();
      }
      sounding_ = false;
    });
  }
  void Wait() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::mutex mutex_;
  std::thread thread_;
  std::atomic<bool> sounding_{false};
};

TonePlayer& Player() {
  static TonePlayer player;
  return player;
}

}  // namespace

void PlayWarningTone() { Player().Play(); }
void WaitForWarningTone() { Player().Wait(); }
