// Program files opened once and checked through their descriptor.
#include "platform/os/ProgramFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/rtl/FileIo.h"
#include "platform/rtl/Path.h"

// Closes this object's descriptor first, then leaves the other at fd -1 and Missing, so its
// destructor closes nothing.
OpenedProgram& OpenedProgram::operator=(OpenedProgram&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    bytes_ = std::move(other.bytes_);
    state_ = other.state_;
    other.fd_ = -1;
    other.state_ = ProgramFileState::Missing;
  }
  return *this;
}

// A second Close, or the destructor after one, then does nothing.
void OpenedProgram::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

OpenedProgram OpenProgramFile(const std::string& path, std::size_t limit, uid_t user) {
  // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer, and is refused below.
  int fd = OpenRetrying(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  // O_NOFOLLOW fails a final link with ELOOP, which is reported as Link.
  if (fd < 0) {
    if (errno == ELOOP) return OpenedProgram(ProgramFileState::Link);
    if (errno == ENOENT || errno == ENOTDIR) return OpenedProgram(ProgramFileState::Missing);
    return OpenedProgram(ProgramFileState::Unreadable);
  }
  // Owns the descriptor until the file is taken.
  OpenedProgram opened(fd, {});
  struct stat st {};
  if (::fstat(fd, &st) != 0) return OpenedProgram(ProgramFileState::Unreadable);
  if (!S_ISREG(st.st_mode)) return OpenedProgram(ProgramFileState::NotRegular);
  // Root's files pass besides the user's: for user 1000, a file of user 1001 is OtherOwner.
  if (st.st_uid != user && st.st_uid != 0) return OpenedProgram(ProgramFileState::OtherOwner);
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return OpenedProgram(ProgramFileState::WritableByOthers);
  // The size is checked before reading; an EFBIG from the read that follows is reported as
  // TooLarge too.
  if (static_cast<unsigned long long>(st.st_size) > limit) return OpenedProgram(ProgramFileState::TooLarge);
  std::string bytes;
  if (!ReadAll(fd, bytes, limit))
    return OpenedProgram(errno == EFBIG ? ProgramFileState::TooLarge : ProgramFileState::Unreadable);
  return OpenedProgram(opened.Release(), std::move(bytes));
}

void MakeRunnable(int fd) {
  struct stat st {};
  // Owner execute already set means nothing to do; otherwise each read bit adds the execute bit
  // two places right: 0644 becomes 0755, 0600 becomes 0700.
  if (::fstat(fd, &st) != 0 || (st.st_mode & S_IXUSR) != 0) return;
  ::fchmod(fd, (st.st_mode & 07777) | ((st.st_mode & 0444) >> 2));
}

PrivateProgramCopy::PrivateProgramCopy(const std::string& parent, const std::string& name, std::string_view bytes,
                                       std::size_t limit) {
  const std::string pattern = JoinPath(parent, "tamiro-XXXXXX");
  // Set before mkdtemp so Path() still names the intended file when the folder cannot be made.
  path_ = JoinPath(pattern, name);
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) {
    error_ = errno;
    return;
  }
  folder_ = buffer.data();
  path_ = JoinPath(folder_, name);
  ::chmod(folder_.c_str(), 0700);  // mkdtemp's own mode, in case a umask took more
  // O_EXCL with O_NOFOLLOW refuses anything already at that name, a link included.
  int writer = OpenRetrying(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (writer < 0) {
    error_ = errno;
    // Only the folder was made, so the destructor must not unlink the file's name.
    folderOnly_ = true;
    return;
  }
  struct stat written {};
  // fchmod sets 0700 whatever the umask removed; the fstat records the device and inode to compare
  // after reopening.
  const bool filled = ::fchmod(writer, 0700) == 0 && WriteAll(writer, bytes) && ::fstat(writer, &written) == 0;
  if (!filled) error_ = errno;
  // The writer goes first: the kernel refuses to start a file that is open for writing.
  if (::close(writer) != 0 && filled) error_ = errno;
  if (error_ != 0) return;
  OpenedProgram opened = OpenProgramFile(path_, limit);
  struct stat read {};
  // Another file put at that name meanwhile fails the device and inode match, giving EPERM.
  if (opened.Taken() && ::fstat(opened.Fd(), &read) == 0 && read.st_dev == written.st_dev &&
      read.st_ino == written.st_ino)
    opened_ = std::move(opened);
  else
    error_ = EPERM;
}

PrivateProgramCopy::~PrivateProgramCopy() {
  opened_.Close();
  if (!folder_.empty() && !folderOnly_) ::unlink(path_.c_str());
  if (!folder_.empty()) ::rmdir(folder_.c_str());
}

// The fallback itself is returned unchecked.
std::string PrivateCopyParent(const std::string& fallback) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (runtime && *runtime == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
      (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
    return runtime;
  return fallback;
}
