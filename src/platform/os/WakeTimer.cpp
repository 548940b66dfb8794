// The helper's side of the wake: started on a socket pair, asked one line at a time.
#include "platform/os/WakeTimer.h"

#include "platform/os/Shell.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <ctime>

namespace {

// How long the helper may take to answer one line; it needs a few microseconds.
constexpr int kAnswerTimeoutMs = 3000;

}  // namespace

int64_t UnixSecondsOfLocal(TDateTime moment) {
  int year, month, day, hour, minute, second, ms;
  DecodeDate(moment, year, month, day);
  DecodeTime(moment, hour, minute, second, ms);
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;  // the rules of that day decide
  return static_cast<int64_t>(std::mktime(&fields));
}

HelperWakeTimer::HelperWakeTimer(std::vector<std::string> command) : command_(std::move(command)) {}

HelperWakeTimer::~HelperWakeTimer() { End(); }

std::string HelperWakeTimer::Set(std::optional<TDateTime> moment) {
  if (!moment) {
    End();  // the helper's end takes the timer along
    return {};
  }
  if (pid_ < 0 && !Start()) return kNoHelper;
  int64_t seconds = UnixSecondsOfLocal(*moment);
  if (seconds <= 0) return kClockRefused;
  std::string answer = Ask(std::to_string(seconds));
  if (answer.rfind("ok ", 0) == 0) return {};
  if (answer == "error permission") return kNoPermission;
  if (answer == "error unsupported") return kUnsupported;
  if (answer == "error clock" || answer == "error bad-line") return kClockRefused;
  End();  // silent or gone: the next moment starts a fresh one
  return kNoAnswer;
}

// A socket pair rather than a pipe: writing to a helper that has gone fails with an error
// (MSG_NOSIGNAL) instead of a signal that would end the program.
bool HelperWakeTimer::Start() {
  if (command_.empty()) return false;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  std::vector<char*> args;
  for (auto& part : command_) args.push_back(part.data());
  args.push_back(nullptr);
  char* noEnvironment[] = {nullptr};

  posix_spawnattr_t attr;
  InitCleanSpawn(attr, 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, args[0], &actions, &attr, args.data(), noEnvironment);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(ends[1]);
  if (rc != 0) {
    close(ends[0]);
    return false;
  }
  pid_ = pid;
  socket_ = ends[0];
  return true;
}

std::string HelperWakeTimer::Ask(const std::string& line) {
  std::string out = line + "\n";
  for (size_t sent = 0; sent < out.size();) {
    ssize_t n = send(socket_, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    sent += static_cast<size_t>(n);
  }
  std::string answer;
  while (answer.size() < 64) {
    pollfd ready{socket_, POLLIN, 0};
    int polled = poll(&ready, 1, kAnswerTimeoutMs);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return {};
    char c;
    ssize_t got = read(socket_, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return {};
    if (c == '\n') return answer;
    answer += c;
  }
  return {};
}

void HelperWakeTimer::End() {
  if (socket_ >= 0) close(socket_);  // the helper reads the end of its input and goes
  socket_ = -1;
  if (pid_ < 0) return;
  // It goes at once; one that hangs is not waited for long.
  int status = 0;
  for (int tries = 0; tries < 100; ++tries) {
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_ || (done < 0 && errno != EINTR)) {
      pid_ = -1;
      return;
    }
    usleep(10000);
  }
  kill(pid_, SIGKILL);
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}
