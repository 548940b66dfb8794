// The sound stream on a real sound server: a private one on a null sink, started by the test
// and ended by its process id. Skipped where the server program is not installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "platform/audio/PulseOutput.h"
#include "platform/audio/WarningTone.h"

namespace {

namespace fs = std::filesystem;

class PulseOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access("/usr/bin/pulseaudio", X_OK) != 0 || access("/usr/bin/pactl", X_OK) != 0)
      GTEST_SKIP() << "no pulseaudio here";
    dir_ = MakeTempFolder("tamiro-pulse");
    fs::create_directories(dir_ + "/run");
    server_ = "unix:" + dir_ + "/native";
    std::vector<std::string> args = {"/usr/bin/pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                     "--use-pid-file=no", "--log-target=stderr",
                                     "-L", "module-null-sink sink_name=silent",
                                     "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + dir_ + "/native"};
    std::vector<std::string> env = {"HOME=" + dir_, "XDG_RUNTIME_DIR=" + dir_ + "/run",
                                    "XDG_CONFIG_HOME=" + dir_, "PULSE_RUNTIME_PATH=" + dir_ + "/run",
                                    "PULSE_STATE_PATH=" + dir_ + "/state"};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, (dir_ + "/server.log").c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    ASSERT_EQ(posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&files);

    serverEnv_.emplace("PULSE_SERVER", server_);
    for (int i = 0; i < 200 && Run("info").find("Server String") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (dir_.empty()) return;
    serverEnv_.reset();
    fs::remove_all(dir_);
  }

  // What pactl prints for the command, on the test's own server.
  std::string Run(const std::string& command) const {
    std::string out;
    if (FILE* pipe = popen(("/usr/bin/pactl -s " + server_ + " " + command + " 2>/dev/null").c_str(), "r")) {
      char buf[4096];
      for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
      pclose(pipe);
    }
    return out;
  }

  std::string dir_, server_;
  std::optional<ScopedEnv> serverEnv_;
  pid_t pid_ = 0;
};

// The mixer shows the program by its name, its desktop entry and that entry's icon.
TEST_F(PulseOutputTest, TheStreamSaysWhoPlaysAndTakesSamples) {
  std::string reason;
  std::unique_ptr<PulseOutput> out = PulseOutput::Connect(44100, 2, &reason);
  ASSERT_NE(out, nullptr) << reason;
  std::vector<float> silence(44100 / 2 * 2);  // half a second, more than the buffer holds
  ASSERT_TRUE(out->Write(silence.data(), silence.size() / 2, &reason)) << reason;
  int64_t latency = out->LatencyMicros();
  EXPECT_GT(latency, 0);
  EXPECT_LT(latency, 1000000);

  std::string inputs = Run("list sink-inputs");
  for (const char* property : {"application.name = \"Tamiro\"", "application.id = \"com.example.Tamiro\"",
                               "application.icon_name = \"com.example.Tamiro\"", "media.name = \"闹钟\""}) {
    SCOPED_TRACE(property);
    EXPECT_NE(inputs.find(property), std::string::npos) << inputs;
  }

  out->Flush();
  EXPECT_LT(out->LatencyMicros(), latency) << "a flush drops what waits in the buffer";
  out.reset();
  EXPECT_EQ(Run("list short sink-inputs"), "") << "the stream ends with its object";
}

TEST_F(PulseOutputTest, AServerThatIsGoneIsToldAsTheReason) {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = 0;
  std::string reason;
  EXPECT_EQ(PulseOutput::Connect(44100, 2, &reason), nullptr);
  EXPECT_EQ(reason, "Connection refused");
}

// What the server announces about its streams, from a listener started by the test.
class StreamEvents {
 public:
  StreamEvents(const std::string& server, const std::string& file) : file_(file) {
    std::vector<std::string> args = {"/usr/bin/pactl", "-s", server, "subscribe"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&files);
  }
  ~StreamEvents() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  StreamEvents(const StreamEvents&) = delete;
  StreamEvents& operator=(const StreamEvents&) = delete;
  // How many playback streams were made ("new") or ended ("remove") so far.
  int Count(const std::string& event) const {
    std::string text = ReadBytes(file_), line = "Event '" + event + "' on sink-input";
    int count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    return count;
  }
  pid_t Pid() const { return pid_; }

 private:
  std::string file_;
  pid_t pid_ = 0;
};

// A refused key's tone where the desktop has no bell: one short stream that ends by itself,
// not doubled by a second key while it sounds.
TEST_F(PulseOutputTest, TheWarningToneIsOneShortStreamThatEndsByItself) {
  StreamEvents events(server_, dir_ + "/events");
  ASSERT_GT(events.Pid(), 0);
  // Listening once the server lists it beside the pactl that asks.
  auto listening = [&] {
    std::string clients = Run("list short clients");
    int count = 0;
    for (size_t at = clients.find("pactl"); at != std::string::npos; at = clients.find("pactl", at + 1)) ++count;
    return count >= 2;
  };
  for (int i = 0; i < 400 && !listening(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_TRUE(listening());
  auto waitFor = [&](const std::string& event, int count) {
    for (int i = 0; i < 400 && events.Count(event) < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return events.Count(event);
  };

  PlayWarningTone();
  PlayWarningTone();  // while the first sounds
  WaitForWarningTone();
  EXPECT_EQ(waitFor("remove", 1), 1);
  EXPECT_EQ(events.Count("new"), 1) << ReadBytes(dir_ + "/events");
  EXPECT_EQ(Run("list short sink-inputs"), "") << "the stream ended with the tone";

  PlayWarningTone();  // the next key, once it is over
  WaitForWarningTone();
  EXPECT_EQ(waitFor("remove", 2), 2);
  EXPECT_EQ(events.Count("new"), 2);
}

}  // namespace
