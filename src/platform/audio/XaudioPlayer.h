// The audio player component: open, play, pause and stop over a sound engine,
// with the position and length of the input reported on the user-interface thread.
//
// The engine is loaded at the first operation through the current EngineLoader
// (see AudioEngine.h for how the engine is packaged); while loading fails,
// every operation tries again and throws the loader's EXaudioException.
// Notifications reach the handlers only through Post, and never after the
// player is destroyed, even when they were posted before.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/vcl/Component.h"

class AudioEngine;
class EngineLoader;
class PlayerRelay;

class TXaudioPlayer : public TComponent {
 public:
  TXaudioPlayer(TComponent* owner, std::string name);
  ~TXaudioPlayer() override;

  // Handed to the loader, which names it when the library cannot be loaded; the built-in
  // engine is linked into the program and needs no file.
  std::string XaudioPath = "xaudio.dll";

  std::function<void(TObject* Sender, uint8_t Hours, uint8_t Minutes, uint8_t Seconds, uint8_t Fractions)>
      OnNotifyInputTimecode;
  std::function<void(TObject* Sender, uint32_t Duration)> OnNotifyStreamDuration;
  // A sound that is no regular file (a FIFO, a device, a folder): it is never opened for the
  // engine, which stays silent, and this says why, naming it, through Post.
  std::function<void(TObject* Sender, const std::string& Message)> OnNotifyRefusedInput;

  // Replaces any input open, playing or paused; an unplayable file is silent and not reported,
  // except one that is no regular file (OnNotifyRefusedInput).
  void Open(const std::string& path);
  // Starts a freshly opened input at its beginning, or resumes after Pause.
  void Play();
  // Halts at the current position.
  void Pause();
  // Playing ends; Play does nothing until the next Open.
  void Stop();

  // Runs a notification on the user-interface thread; callable from any thread.
  // Set it before the first operation; without it notifications are dropped.
  std::function<void(std::function<void()>)> Post;

  // The loader every player uses from its next load on; nullptr = the built-in engine.
  static void SetEngineLoader(std::shared_ptr<EngineLoader> loader);
  // The loader set last (nullptr: none), so a test can put it back.
  static std::shared_ptr<EngineLoader> CurrentEngineLoader();

 private:
  AudioEngine& Engine();

  std::shared_ptr<PlayerRelay> relay_;
  std::unique_ptr<AudioEngine> engine_;
};
