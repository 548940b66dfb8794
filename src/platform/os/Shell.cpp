// Detached program starts through posix_spawn, each reaped by a thread of its own.
#include "platform/os/Shell.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

std::string& ShellOpenCommand() {
  static std::string command = "xdg-open";
  return command;
}

namespace {

// Reaps the child when it ends, so it never lingers as a zombie.
void ReapLater(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the child stays a zombie until we exit, which harms nothing else.
  }
}

}  // namespace

void InitCleanSpawn(posix_spawnattr_t& attr, short extraFlags) {
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | extraFlags));
}

pid_t SpawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return -1;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The child starts clean: no blocked or ignored signals of ours, its own session so that
  // our terminal or process group going away does not take it along, nothing to read.
  posix_spawnattr_t attr;
  InitCleanSpawn(attr, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return -1;
  ReapLater(pid);
  return pid;
}

pid_t StartProgramFile(int fd, const std::string& path) {
  if (fd < 0) return -1;
  char head[2] = {};
  const bool script = ::pread(fd, head, sizeof head, 0) == 2 && head[0] == '#' && head[1] == '!';
  std::string name = path;
  char* argv[] = {name.data(), nullptr};

  // posix_spawn cannot start a descriptor, so this is fork and fexecve; between the two the
  // child makes only async-signal-safe calls (other threads of ours may hold any lock).
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::setsid();
    int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null >= 0 && null != STDIN_FILENO) ::dup2(null, STDIN_FILENO);
    // The kernel hands a script's interpreter "/dev/fd/N" to read; N must outlive the exec.
    if (script) ::fcntl(fd, F_SETFD, 0);
    ::fexecve(fd, argv, environ);
    ::_exit(127);
  }
  ReapLater(pid);
  return pid;
}

void ShellOpen(const std::string& address) { SpawnDetached({ShellOpenCommand(), address}); }

void StartProgram(const std::string& path) {
  std::string program = path;
  struct stat st {};
  if (program.find('/') == std::string::npos && stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    program = "./" + program;
  SpawnDetached({program});
}
