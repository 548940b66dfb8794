// Window class claims as flock()ed files in the user's runtime folder.
#include "platform/os/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/os/FileLayout.h"
#include "platform/rtl/Path.h"
#include "platform/rtl/Text.h"

namespace {

std::string LockPath(const std::string& folder, const std::string& className) {
  std::string name = className;
  for (char& c : name)
    if (c == '/') c = '_';
  return JoinPath(folder, name + ".lock");
}

// Why the folder cannot be trusted with the claim, or nullptr when it can: a real folder of
// this user's, closed to the others the mask names.
const char* Distrust(const std::string& folder, mode_t othersMayNot) {
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0) return "无法查看";
  if (S_ISLNK(st.st_mode)) return "是一个链接";
  if (!S_ISDIR(st.st_mode)) return "不是文件夹";
  if (st.st_uid != getuid()) return "属于另一个用户";
  if (st.st_mode & othersMayNot) return "其他用户可以进入或写入";
  return nullptr;
}

void SayOnce(const std::string& message) {
  static std::string said;
  if (said == message) return;
  said = message;
  std::fprintf(stderr, "Tamiro: %s\n", message.c_str());
}

}  // namespace

std::string& InstanceLockTempRoot() {
  static std::string root = "/tmp";
  return root;
}

std::string InstanceLockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return runtime;
  // The fallback lies in a folder everyone can write, so it must be a private folder of our
  // own, not one someone else put there for us.
  const std::string folder = JoinPath(InstanceLockTempRoot(), "tamiro-" + std::to_string(getuid()));
  mkdir(folder.c_str(), 0700);  // an existing one is judged as it is
  const char* why = Distrust(folder, 0077);
  if (!why) return folder;

  std::string own = PerUserDataFolder(SystemFolderFacts());
  while (own.size() > 1 && own.back() == '/') own.pop_back();
  MakePerUserFolder(own);
  if (!Distrust(own, 0022)) {
    SayOnce(Format("单实例锁文件夹 %s 不可信（%s），改用 %s。", folder.c_str(), why, own.c_str()));
    return own;
  }
  SayOnce(Format("单实例锁文件夹 %s 不可信（%s），%s 也不可用；本次运行不检查是否已有一个程序在运行。",
                 folder.c_str(), why, own.c_str()));
  return "";
}

bool WindowClassExists(const std::string& className) {
  const std::string folder = InstanceLockFolder();
  if (folder.empty()) return false;
  int fd = open(LockPath(folder, className).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;  // never claimed since the folder was made
  int rc;
  while ((rc = flock(fd, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR) {
  }
  const bool taken = rc != 0 && errno == EWOULDBLOCK;
  close(fd);  // also drops the shared lock if we got it
  return taken;
}

WindowClassClaim::WindowClassClaim(const std::string& className) {
  const std::string folder = InstanceLockFolder();
  if (folder.empty()) return;
  int fd = open(LockPath(folder, className).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return;
  int rc;
  while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    close(fd);
    return;
  }
  fd_ = fd;
}

WindowClassClaim::~WindowClassClaim() {
  if (fd_ >= 0) close(fd_);
}
