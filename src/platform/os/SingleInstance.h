// The one-copy-at-a-time test: a window class name is claimed by holding a lock on a file.
#pragma once

#include <string>

// $XDG_RUNTIME_DIR. Without it, /tmp/tamiro-<uid>, made 0700, but only while it is a real
// folder (not a link) of this user's that nobody else may enter: a folder another user made
// there first, where they could hold the claim, is never used. The program then says so on
// stderr, once, and uses the per-user data folder ($XDG_DATA_HOME/tamiro, made 0700) when it
// is a folder of this user's that nobody else may write; else no folder at all (""), and no
// claim can be made or seen.
std::string InstanceLockFolder();

// For tests: the folder that holds "tamiro-<uid>" when there is no runtime folder; "/tmp".
std::string& InstanceLockTempRoot();

// True while another process, or another claim in this one, holds the name. Takes nothing.
bool WindowClassExists(const std::string& className);

// Holds "<className>.lock" in InstanceLockFolder() with an exclusive lock for as long as the
// object lives. The system drops the lock when the process ends, however it ends, so a crash
// never leaves a stale claim; programs started from here do not inherit it.
class WindowClassClaim {
 public:
  explicit WindowClassClaim(const std::string& className);
  ~WindowClassClaim();
  WindowClassClaim(const WindowClassClaim&) = delete;
  WindowClassClaim& operator=(const WindowClassClaim&) = delete;

  // False when someone else holds the name or the lock file could not be made.
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};
