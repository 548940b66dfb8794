// The wake timer: the one moment at which a sleeping computer wakes for the next alarm.
//
// Setting such a timer needs the capability CAP_WAKE_ALARM, which the program never holds: the
// small helper tamiro-wake holds the timer (src/wake/tamiro_wake.c says what it accepts and
// what it gives up). The program writes it the moment on a pipe; it ends, its timer with it,
// when the pipe closes, so a program that ends or is killed leaves no wake behind.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"

class WakeTimer {
 public:
  virtual ~WakeTimer() = default;
  // Sets the one wake at the local moment, or removes it (nullopt). Returns empty when done,
  // else why not in a few words of the user's language.
  virtual std::string Set(std::optional<TDateTime> moment) = 0;
};

// The real one, through the helper. The helper is started at the first moment and ended when
// the wake is removed and when this object goes.
class HelperWakeTimer : public WakeTimer {
 public:
  // The command that starts the helper: its path (a test may put a wrapper such as setpriv in
  // front). It is started with no environment.
  explicit HelperWakeTimer(std::vector<std::string> command);
  ~HelperWakeTimer() override;
  HelperWakeTimer(const HelperWakeTimer&) = delete;
  HelperWakeTimer& operator=(const HelperWakeTimer&) = delete;

  std::string Set(std::optional<TDateTime> moment) override;
  // The running helper's process id, -1 when none runs.
  pid_t HelperPid() const { return pid_; }

  // The reasons told to the user.
  static constexpr const char* kNoHelper = "找不到唤醒助手程序";
  static constexpr const char* kNoPermission = "没有唤醒电脑的权限";
  static constexpr const char* kUnsupported = "电脑没有能唤醒它的时钟";
  static constexpr const char* kClockRefused = "时钟不接受唤醒时刻";
  static constexpr const char* kNoAnswer = "唤醒助手没有应答";

 private:
  bool Start();
  void End();
  // One request line out, one answer line back; empty when the helper did not answer.
  std::string Ask(const std::string& line);

  std::vector<std::string> command_;
  pid_t pid_ = -1;
  int socket_ = -1;
};

// Seconds since 1970-01-01 00:00:00 UTC of a local moment, by the time-zone rules.
int64_t UnixSecondsOfLocal(TDateTime moment);
