// The audio player: length and position reports, pause, replacing and stopping
// an input, unplayable files and load failures, over the real engine on its
// silent output and over the virtual-clock engine.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "ProcessSnapshot.h"
#include "TestSupport.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SndfileEngine.h"
#include "platform/audio/XaudioPlayer.h"
#include "platform/headless/VirtualAudioEngine.h"
#include "platform/rtl/Exceptions.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One notification as the handlers received it.
struct Note {
  // True for a length report, whose value is in duration; false for a position report, whose value
  // is in at.
  bool isDuration = false;
  uint32_t duration = 0;
  Timecode at;
  // Taken when the handler runs, which is when the test drains the queue. It can therefore lag the
  // engine by up to one 5 ms polling sleep.
  Clock::time_point when;
  std::string Hms() const {
    char text[16];
    std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", at.Hours, at.Minutes, at.Seconds);
    return text;
  }
  // Hundredths become a decimal fraction, so {0, 1, 5, 50} gives 65.5.
  double Seconds() const { return at.Hours * 3600 + at.Minutes * 60 + at.Seconds + at.Fractions / 100.0; }
};

// Whole seconds split like a position, so 3725 gives "01:02:05".
std::string HmsOfDuration(uint32_t d) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", d / 3600, d % 3600 / 60, d % 60);
  return text;
}

// Posted work waits here until the test drains it, as in a message loop.
class UiQueue {
 public:
  // The closure keeps a pointer to this queue, so the queue has to outlive any player it is given
  // to. It may be called from the engine's thread, so every access goes through the mutex.
  std::function<void(std::function<void()>)> Poster() {
    return [this](std::function<void()> work) {
      std::lock_guard lock(mutex_);
      work_.push_back(std::move(work));
    };
  }
  size_t Pending() {
    std::lock_guard lock(mutex_);
    return work_.size();
  }
  // The work is swapped out under the lock and run outside it. Work that posts more therefore
  // lands in the next batch instead of waiting on the mutex it already holds.
  void Drain() {
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(work_);
    }
    for (auto& work : batch) work();
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> work_;
};

// Sound files of exact lengths, made in a folder of their own.
class SoundFiles {
 public:
  // folder_ is declared before dir_, so it is built first and its path is ready when dir_ is
  // initialised.
  SoundFiles() : folder_("tamiro-audio"), dir_(folder_.Path()) {}
  const fs::path& Dir() const { return dir_; }

  std::string Tone(const std::string& name, int format, int rate, int channels, int64_t frames) {
    std::string path = (dir_ / name).string();
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<float> samples(static_cast<size_t>(frames * channels));
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = 0.3f * static_cast<float>(std::sin(i / channels * 2 * 3.14159265 * 440 / rate));
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    return path;
  }
  std::string Wav(const std::string& name, int rate, int64_t frames) {
    return Tone(name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, 1, frames);
  }
  std::string Mp3(const std::string& name, int channels, int64_t frames) {
    return Tone(name, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, channels, frames);
  }
  // Named like a sound but holding none.
  std::string Garbage(const std::string& name) {
    std::string path = (dir_ / name).string();
    // The text starts the way a WAV header does but carries no valid chunks after it.
    std::ofstream(path) << "RIFF....WAVEfmt this is no sound at all\r\n";
    return path;
  }

 private:
  TempFolder folder_;
  fs::path dir_;
};

// A player whose notifications are recorded when the test drains its queue.
class AudioPlayerTest : public ::testing::Test {
 protected:
  // The loader is set on the player class rather than on one player, so it stays until the
  // snapshot puts the previous one back.
  void UseLoader(std::shared_ptr<EngineLoader> loader) { TXaudioPlayer::SetEngineLoader(std::move(loader)); }
  void TearDown() override { player.reset(); }  // before the snapshot puts the loader back
  void MakePlayer() {
    player = std::make_unique<TXaudioPlayer>(nullptr, "XaudioPlayer1");
    player->Post = ui.Poster();
    player->OnNotifyStreamDuration = [this](TObject* sender, uint32_t d) {
      // Each handler checks that the player reports itself as the sender, then records the report
      // with the time it was drained.
      EXPECT_EQ(sender, player.get());
      notes.push_back({true, d, {}, Clock::now()});
    };
    player->OnNotifyInputTimecode = [this](TObject* sender, uint8_t h, uint8_t m, uint8_t s, uint8_t f) {
      EXPECT_EQ(sender, player.get());
      notes.push_back({false, 0, {h, m, s, f}, Clock::now()});
    };
  }
  // Drains every 5 ms, plus once more after the deadline so work posted during the last sleep is
  // counted too.
  void RunFor(Clock::duration d) {
    for (auto end = Clock::now() + d; Clock::now() < end;) {
      ui.Drain();
      std::this_thread::sleep_for(5ms);
    }
    ui.Drain();
  }
  // Runs until a position satisfies `seen`; false on timeout.
  bool RunUntil(const std::function<bool(const Note&)>& seen, Clock::duration timeout = 5s) {
    for (auto end = Clock::now() + timeout; Clock::now() < end;) {
      ui.Drain();
      // Scans every recorded note, including those from before this call, so a position that was
      // already seen returns true at once.
      for (const Note& n : notes)
        if (!n.isDuration && seen(n)) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  bool RunUntilPosition(const std::string& hms) {
    return RunUntil([&](const Note& n) { return n.Hms() == hms; });
  }
  std::vector<uint32_t> Durations() const {
    std::vector<uint32_t> out;
    for (const Note& n : notes)
      if (n.isDuration) out.push_back(n.duration);
    return out;
  }
  std::vector<Note> Positions() const {
    std::vector<Note> out;
    for (const Note& n : notes)
      if (!n.isDuration) out.push_back(n);
    return out;
  }

  // Members are destroyed in reverse order, so the player goes before ui, whose queue its Post
  // closure points to, and the snapshot goes last.
  ProcessSnapshot snapshot_;  // the engine loader a test chose goes back when it ends
  SoundFiles files;
  UiQueue ui;
  std::vector<Note> notes;
  std::unique_ptr<TXaudioPlayer> player;
};

// The real engine, kept off any sound device.
class RealAudioPlayerTest : public AudioPlayerTest {
 protected:
  void SetUp() override {
    // Silent output lets the real engine keep real time without opening a sound device.
    UseLoader(std::make_shared<BuiltinEngineLoader>(SndfileEngineOptions{SndfileEngineOptions::Output::Silent, {}}));
    MakePlayer();
  }
};

TEST_F(RealAudioPlayerTest, PlaysEachFormatToItsEndWithTheLastPositionReadingAsTheLength) {
  struct Case {
    const char* name;
    int format, rate, channels;
    int64_t frames;
  } cases[] = {
      {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 27563},  // 1.25 s: the length rounds down
      {"b.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 44100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notes.clear();
    std::string path = files.Tone(c.name, c.format, c.rate, c.channels, c.frames);
    // a.wav is 27563 / 22050 ≈ 1.25 s long, so whole is 1. b.mp3 is exactly 1 s long, so whole is
    // also 1.
    const double length = static_cast<double>(c.frames) / c.rate;
    const uint32_t whole = static_cast<uint32_t>(c.frames / c.rate);
    Clock::time_point started = Clock::now();
    player->Open(path);
    player->Play();
    // The end is the position of the very last frame.
    const int hundredths = static_cast<int>(c.frames % c.rate * 100 / c.rate);
    // Only seconds and hundredths are compared, which is enough for sounds shorter than a minute.
    ASSERT_TRUE(RunUntil([&](const Note& n) { return n.at.Seconds == whole && n.at.Fractions == hundredths; }));
    const size_t endCount = notes.size();
    RunFor(300ms);
    EXPECT_EQ(notes.size(), endCount) << "positions after the end";

    ASSERT_FALSE(notes.empty());
    EXPECT_TRUE(notes.front().isDuration);
    EXPECT_EQ(Durations(), std::vector<uint32_t>{whole});
    std::vector<Note> positions = Positions();
    // The test asks for at least five positions per second of sound; for a.wav that is 6, since
    // the cast drops the .25.
    ASSERT_GE(positions.size(), static_cast<size_t>(5 * length));
    for (size_t i = 1; i < positions.size(); ++i) EXPECT_LE(positions[i - 1].Seconds(), positions[i].Seconds());
    const Note& last = positions.back();
    EXPECT_EQ(last.Hms(), HmsOfDuration(whole));
    // The end is reported when the sound has had its time, not when decoding ran out.
    EXPECT_GE(last.when - started, std::chrono::duration<double>(length - 0.06));
  }
}

TEST_F(RealAudioPlayerTest, PauseHoldsThePositionAndPlayResumesFromIt) {
  player->Open(files.Mp3("one.mp3", 1, 44100));
  Clock::time_point started = Clock::now();
  player->Play();
  RunFor(400ms);
  player->Pause();
  RunFor(100ms);  // what was under way before the pause
  const Note beforePause = Positions().back();
  // Notes stay at this count if no report arrives during the pause, so the next note recorded is
  // the first one after Play.
  const size_t heldCount = notes.size();
  RunFor(500ms);
  EXPECT_EQ(notes.size(), heldCount) << "positions while paused";

  player->Play();
  ASSERT_TRUE(RunUntilPosition("00:00:01"));
  EXPECT_EQ(Durations(), std::vector<uint32_t>{1}) << "resuming opens nothing again";
  // notes[heldCount] is the first report after resuming. It has to fall at most 0.2 s after the
  // position held during the pause.
  const Note& resumed = notes[heldCount];
  EXPECT_GE(resumed.Seconds(), beforePause.Seconds());
  EXPECT_LE(resumed.Seconds(), beforePause.Seconds() + 0.2);
  // One second of sound plus the 0.6 s held.
  EXPECT_GE(Positions().back().when - started, 1500ms);
}

TEST_F(RealAudioPlayerTest, OpenReplacesAPlayingInputAtOnce) {
  // This input is 88200 frames at 44100 Hz, 2 s long. The replacement is 1 s long.
  player->Open(files.Wav("two.wav", 44100, 88200));
  player->Play();
  RunFor(300ms);
  player->Open(files.Mp3("one.mp3", 1, 44100));
  player->Play();
  ASSERT_TRUE(RunUntilPosition("00:00:01"));
  RunFor(200ms);

  EXPECT_EQ(Durations(), (std::vector<uint32_t>{2, 1}));
  // The search starts past the first note, the first input's length, so it finds the second
  // input's length. The note right after that is the new input's first position.
  auto second = std::find_if(notes.begin() + 1, notes.end(), [](const Note& n) { return n.isDuration; });
  ASSERT_NE(second + 1, notes.end());
  EXPECT_LE((second + 1)->Seconds(), 0.3) << "the new input starts at its beginning";
  // The 2 s input was replaced after about 300 ms, so none of its positions can read two seconds.
  for (const Note& n : notes) EXPECT_NE(n.Hms(), "00:00:02") << "the first input never reaches its end";
}

TEST_F(RealAudioPlayerTest, StopEndsPlayingAndPlayAloneDoesNotStartAgain) {
  player->Open(files.Wav("one.wav", 44100, 44100));
  player->Play();
  RunFor(300ms);
  player->Stop();
  // Play is called with no new Open after Stop, so any further report would mean playing started
  // again.
  player->Play();
  RunFor(100ms);
  const size_t stoppedCount = notes.size();
  RunFor(1s);
  EXPECT_EQ(notes.size(), stoppedCount);
  // After about 300 ms of play, every position reported must still be within its first second.
  for (const Note& n : Positions()) EXPECT_EQ(n.at.Seconds, 0);
}

TEST_F(RealAudioPlayerTest, UnplayableInputIsSilentAndReplacesWhatPlayed) {
  // Two files named like sounds but holding none, a path that does not exist, and a folder. None
  // of them may produce a length or a position.
  for (std::string path : {files.Garbage("noise.mp3"), files.Garbage("noise.wav"), (files.Dir() / "gone.mp3").string(),
                           files.Dir().string()}) {
    SCOPED_TRACE(path);
    player->Open(path);
    player->Play();
    RunFor(150ms);
    EXPECT_TRUE(notes.empty());
  }

  player->Open(files.Wav("one.wav", 44100, 44100));
  player->Play();
  RunFor(200ms);
  // An unplayable Open has to silence the input that was playing. Its single length, 1, stays the
  // only length ever reported.
  player->Open(files.Garbage("noise.mp3"));
  player->Play();
  RunFor(100ms);
  const size_t silencedCount = notes.size();
  RunFor(900ms);
  EXPECT_EQ(notes.size(), silencedCount);
  EXPECT_EQ(Durations(), std::vector<uint32_t>{1});
}

TEST_F(RealAudioPlayerTest, NotificationsPostedBeforeDestructionAreNotDelivered) {
  int delivered = 0;
  player->OnNotifyInputTimecode = [&](TObject*, uint8_t, uint8_t, uint8_t, uint8_t) { ++delivered; };
  player->OnNotifyStreamDuration = [&](TObject*, uint32_t) { ++delivered; };
  player->Open(files.Wav("one.wav", 44100, 44100));
  player->Play();
  // The thread sleeps without draining, so the reports pile up in the queue while the player still
  // exists.
  std::this_thread::sleep_for(300ms);
  player.reset();
  // More than one pending item shows there was something to withhold, so the zero count below
  // means something.
  ASSERT_GT(ui.Pending(), 1u);
  ui.Drain();
  EXPECT_EQ(delivered, 0);
}

// Where no sound server answers, the program's own loader plays silently with the same reports.
TEST_F(AudioPlayerTest, WithoutASoundServerTheSoundPlaysSilentlyToItsEnd) {
  Clock::time_point started;
  bool ended = false;
  {
    // The variable points at a socket path in the test's own folder, where nothing listens. It is
    // restored when this block ends.
    ScopedEnv noServer("PULSE_SERVER", "unix:" + (files.Dir() / "no-server").string());
    UseLoader(nullptr);
    MakePlayer();
    // 8000 frames at 8000 Hz is exactly one second. The check at the end allows 60 ms early.
    player->Open(files.Wav("one.wav", 8000, 8000));
    started = Clock::now();
    player->Play();
    ended = RunUntilPosition("00:00:01");
  }

  ASSERT_TRUE(ended);
  EXPECT_EQ(Durations(), std::vector<uint32_t>{1});
  EXPECT_GE(Positions().size(), 5u);
  EXPECT_GE(Positions().back().when - started, 940ms);
}

// The virtual-clock engine: load failures, and plays that need no real time.
class VirtualAudioPlayerTest : public AudioPlayerTest {
 protected:
  void SetUp() override {
    // The loader is kept as a member so each test can script its failures and drive its clock.
    UseLoader(loader);
    MakePlayer();
  }
  // Returns the text of a raised EXaudioException, or "" when the operation succeeds. Any other
  // exception passes through.
  std::string FailureOf(const std::function<void()>& operation) {
    try {
      operation();
    } catch (const EXaudioException& e) {
      return e.what();
    }
    return "";
  }
  std::shared_ptr<VirtualEngineLoader> loader = std::make_shared<VirtualEngineLoader>();
};

TEST_F(VirtualAudioPlayerTest, EachFailedStepRaisesItsText) {
  struct Case {
    LoadStep step;
    EngineVersion reported;
    const char* path;
    const char* text;
  } cases[] = {
      {LoadStep::LoadLibrary, {}, "xaudio.dll", "Cannot Load Xaudio DLL (xaudio.dll)"},
      {LoadStep::LoadLibrary, {}, "C:\\lib\\x.dll", "Cannot Load Xaudio DLL (C:\\lib\\x.dll)"},
      {LoadStep::ApiVersion, {2, 1}, "xaudio.dll", "Xaudio DLL API Mismatch\rExpected 3.8, Got 2.1"},
      {LoadStep::ApiVersion, {3, 10}, "xaudio.dll", "Xaudio DLL API Mismatch\rExpected 3.8, Got 3.10"},
      {LoadStep::CreatePlayer, {}, "xaudio.dll", "Cannot Start Xaudio Player"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Only the named step fails, and only once. An ApiVersion case reports the given version,
    // written as whole major and minor numbers, so {3, 10} appears as "3.10".
    loader->FailLoads(c.step, 1, c.reported);
    player->XaudioPath = c.path;
    EXPECT_EQ(FailureOf([&] { player->Play(); }), c.text);
  }
}

TEST_F(VirtualAudioPlayerTest, NothingLoadsBeforeTheFirstOperationAndEachOneRetriesUntilItWorks) {
  // Loads: the first Open fails (attempt 1), Play fails (2), and the second Open works (3). The
  // later Stop and Open reuse that engine, so the count stays 3. Each successful Open reports the
  // 1 s length, which gives {1, 1}.
  loader->FailLoads(LoadStep::LoadLibrary, 2);
  EXPECT_EQ(loader->LoadAttempts(), 0);
  std::string path = files.Wav("one.wav", 8000, 8000);
  EXPECT_EQ(FailureOf([&] { player->Open(path); }), "Cannot Load Xaudio DLL (xaudio.dll)");
  EXPECT_EQ(FailureOf([&] { player->Play(); }), "Cannot Load Xaudio DLL (xaudio.dll)");
  EXPECT_EQ(FailureOf([&] { player->Open(path); }), "");
  player->Stop();
  player->Open(path);
  EXPECT_EQ(loader->LoadAttempts(), 3) << "a loaded engine stays loaded";
  ui.Drain();
  EXPECT_EQ(Durations(), (std::vector<uint32_t>{1, 1}));
}

TEST_F(VirtualAudioPlayerTest, VirtualClockMovesPositionsDeterministically) {
  // Clock values are milliseconds of virtual time, and positions advance only when OnClock moves
  // them.
  loader->OnClock(0);
  player->Open(files.Wav("a.wav", 8000, 10000));  // 1.25 s
  player->Play();
  for (int64_t t = 100; t <= 2000; t += 100) {
    loader->OnClock(t);
    // Pause comes after the 500 ms tick has reported 0.50, so the ticks at 600, 700 and 800 report
    // nothing. Play at 800 resumes, and the tick at 900 reports 0.60.
    if (t == 500) player->Pause();
    if (t == 800) player->Play();
  }
  ui.Drain();
  std::vector<std::string> seen;
  for (const Note& n : notes) {
    char text[32];
    if (n.isDuration)
      std::snprintf(text, sizeof text, "length %u", n.duration);
    else
      std::snprintf(text, sizeof text, "%s.%.2d", n.Hms().c_str(), n.at.Fractions);
    seen.push_back(text);
  }
  // From 900 ms on, each tick adds 0.10 s up to 1.20 at 1500 ms. At 1600 ms the position stops at
  // the last frame, 10000 / 8000 = 1.25 s, and the later ticks add nothing.
  const std::vector<std::string> expected = {
      "length 1",    "00:00:00.10", "00:00:00.20", "00:00:00.30", "00:00:00.40", "00:00:00.50",  // paused 500..800
      "00:00:00.60", "00:00:00.70", "00:00:00.80", "00:00:00.90", "00:00:01.00", "00:00:01.10",
      "00:00:01.20", "00:00:01.25"};  // the end, then nothing
  EXPECT_EQ(seen, expected);
}

TEST_F(VirtualAudioPlayerTest, VirtualEngineIgnoresUnreadableFilesAndOtherLoadersClocks) {
  for (std::string path : {files.Garbage("noise.mp3"), (files.Dir() / "gone.wav").string()}) {
    SCOPED_TRACE(path);
    player->Open(path);
    player->Play();
    loader->OnClock(100);
    ui.Drain();
    EXPECT_TRUE(notes.empty());
    // An unreadable input leaves the engine idle, so the clock tick has nothing to move.
    EXPECT_FALSE(loader->LastEngine()->Playing());
  }

  VirtualEngineLoader other;
  player->Open(files.Wav("a.wav", 8000, 8000));
  player->Play();
  // A clock on a separate loader does not move the engines made by this test's loader.
  other.OnClock(500);
  ui.Drain();
  EXPECT_EQ(Positions().size(), 0u);
}

TEST(AudioTimecodeTest, SplitsFramesIntoHoursMinutesSecondsAndHundredths) {
  struct Case {
    int64_t frames;
    int rate;
    Timecode expected;
    uint32_t duration;
  } cases[] = {
      {3725LL * 44100 + 22050, 44100, {1, 2, 5, 50}, 3725},
      {65 * 8000 + 7999, 8000, {0, 1, 5, 99}, 65},
      {44099, 44100, {0, 0, 0, 99}, 0},
      {0, 44100, {0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    Timecode t = TimecodeOfFrames(c.frames, c.rate);
    EXPECT_EQ(t.Hours, c.expected.Hours);
    EXPECT_EQ(t.Minutes, c.expected.Minutes);
    EXPECT_EQ(t.Seconds, c.expected.Seconds);
    EXPECT_EQ(t.Fractions, c.expected.Fractions);
    // The length is whole seconds only, so 44099 frames at 44100 Hz report 0.
    EXPECT_EQ(DurationOfFrames(c.frames, c.rate), c.duration);
  }
}

}  // namespace
