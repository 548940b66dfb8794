// Code that might wait for good, run where a missing rule fails the test instead of hanging
// the suite: in a child process that an alarm ends.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <functional>
#include <optional>
#include <string>

// What the child says, or nullopt when it hung (20 s, generous for a loaded machine) or died.
inline std::optional<std::string> RunBounded(const std::function<std::string()>& run) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    close(out[0]);
    alarm(20);
    std::string said;
    try {
      said = run();
    } catch (const std::exception& e) {
      said = std::string("threw: ") + e.what();
    }
    for (std::size_t done = 0; done < said.size();) {
      ssize_t n = write(out[1], said.data() + done, said.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) _exit(1);
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(out[1]);
  std::string said;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    said.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return said;
}
