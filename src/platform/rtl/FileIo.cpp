// The system calls under every file the program reads or writes.
#include "platform/rtl/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/rtl/Text.h"

namespace {
// Counted with relaxed order because readers only compare two counts for a difference and order no
// other memory by it.
std::atomic<std::uint64_t> fileChanges{0};
}  // namespace

void NoteFileChanged() { fileChanges.fetch_add(1, std::memory_order_relaxed); }
std::uint64_t FileChangeCount() { return fileChanges.load(std::memory_order_relaxed); }

int OpenRetrying(const char* path, int flags, mode_t mode) {
  int fd;
  do fd = ::open(path, flags, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// write() may take fewer bytes than offered, so the loop drops what was written and offers the
// rest until nothing is left.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool ReadAll(int fd, std::string& out, std::size_t limit) {
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // The check is against the room left before appending, so a chunk that would overflow is never
    // appended. Example: limit 100, out at 90, a read of 20 gives 20 > 10 and EFBIG. A file of
    // exactly `limit` bytes still reads, as the final read returns 0.
    if (static_cast<std::size_t>(n) > limit - out.size()) {
      errno = EFBIG;
      return false;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

namespace {

// A regular file passes first; a character device passes only when appending allows it, a test
// made before the Device case below would refuse it.
FileRefusal RefusalOf(mode_t kind, CharacterDevices devices) {
  if (S_ISREG(kind)) return FileRefusal::None;
  if (S_ISCHR(kind) && devices == CharacterDevices::AcceptForAppending) return FileRefusal::None;
  if (S_ISDIR(kind)) return FileRefusal::Directory;
  if (S_ISFIFO(kind)) return FileRefusal::Fifo;
  if (S_ISCHR(kind) || S_ISBLK(kind)) return FileRefusal::Device;
  if (S_ISSOCK(kind)) return FileRefusal::Socket;
  return FileRefusal::OtherKind;
}

// Sets both `problem` and errno and returns -1, so every caller can return its result directly as
// the failed descriptor.
int Refuse(FileProblem& problem, FileRefusal refusal, int error, std::size_t sizeLimit = 0) {
  problem = {refusal, error, sizeLimit};
  errno = error;
  return -1;
}

// A folder reports EISDIR; every other refused kind reports ENXIO.
int RefuseKind(FileProblem& problem, FileRefusal refusal) {
  return Refuse(problem, refusal, refusal == FileRefusal::Directory ? EISDIR : ENXIO);
}

}  // namespace

int OpenRegularFile(const std::string& path, int flags, FileProblem& problem, mode_t mode, std::size_t sizeLimit,
                    CharacterDevices devices) {
  problem = {};
  // Looked at first, so a device is not even opened; the opened file is what counts.
  struct stat st {};
  // A failed stat (a missing file) is no refusal: open below may create it with O_CREAT, or report
  // the system's own error.
  if (::stat(path.c_str(), &st) == 0) {
    const FileRefusal refusal = RefusalOf(st.st_mode, devices);
    if (refusal != FileRefusal::None) return RefuseKind(problem, refusal);
  }
  // O_NONBLOCK keeps the open of a FIFO with no writer from waiting; O_NOCTTY keeps a terminal
  // from becoming the controlling one.
  int fd = OpenRetrying(path.c_str(), flags | O_NONBLOCK | O_NOCTTY, mode);
  if (fd < 0) return Refuse(problem, FileRefusal::SystemError, errno);
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    return Refuse(problem, FileRefusal::SystemError, error);
  }
  // Checked again on the descriptor, as the path may name another file than it did at the stat
  // above.
  if (FileRefusal refusal = RefusalOf(st.st_mode, devices); refusal != FileRefusal::None) {
    ::close(fd);
    return RefuseKind(problem, refusal);
  }
  // Only a regular file's size is held to the bound; an accepted character device has no size to
  // check.
  if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > sizeLimit) {
    ::close(fd);
    return Refuse(problem, FileRefusal::TooLarge, EFBIG, sizeLimit);
  }
  // Blocking mode comes back so later reads and writes on the regular file wait as usual.
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

bool ReadRegularFile(int fd, std::string& out, std::size_t sizeLimit, FileProblem& problem) {
  problem = {};
  if (ReadAll(fd, out, sizeLimit)) return true;
  const int error = errno;
  // An EFBIG from ReadAll becomes TooLarge with the bound kept for the message; any other errno is
  // a SystemError.
  if (error == EFBIG) Refuse(problem, FileRefusal::TooLarge, EFBIG, sizeLimit);
  else Refuse(problem, FileRefusal::SystemError, error);
  return false;
}

bool ReadRegularFileAt(const std::string& path, std::string& out, std::size_t sizeLimit, FileProblem& problem) {
  const int fd = OpenRegularFile(path, O_RDONLY | O_CLOEXEC, problem, 0, sizeLimit);
  if (fd < 0) return false;
  out.clear();
  const bool read = ReadRegularFile(fd, out, sizeLimit, problem);
  ::close(fd);
  // close() may overwrite errno, so it is set again from the problem recorded by the read.
  if (!read) errno = problem.error;
  return read;
}

std::string FileProblemText(const FileProblem& problem) {
  switch (problem.refusal) {
    case FileRefusal::None: return "";
    case FileRefusal::SystemError: return std::strerror(problem.error);
    case FileRefusal::Directory: return "它是一个文件夹，不是普通文件";
    case FileRefusal::Fifo: return "它是一个管道（FIFO），不是普通文件";
    case FileRefusal::Device: return "它是一个设备，不是普通文件";
    case FileRefusal::Socket: return "它是一个套接字，不是普通文件";
    case FileRefusal::OtherKind: return "它不是普通文件";
    case FileRefusal::TooLarge:
      // A bound in whole MiB is shown in MiB: 16777216 gives "16 MiB", while 1000 is shown as 1000
      // bytes.
      if (problem.sizeLimit % (1024 * 1024) == 0)
        return Format("文件大于 %zu MiB 的上限", problem.sizeLimit / (1024 * 1024));
      return Format("文件大于 %zu 字节的上限", problem.sizeLimit);
  }
  return "";
}

FileStamp FileStamp::Of(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }

std::optional<FileStamp> FileStamp::At(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return Of(st);
}

bool FileStamp::SameFileAndSize(const FileStamp& other) const {
  return device == other.device && inode == other.inode && size == other.size;
}

// Adds both times to the identity check, to the nanosecond.
bool FileStamp::operator==(const FileStamp& other) const {
  return SameFileAndSize(other) && modified.tv_sec == other.modified.tv_sec &&
         modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
         changed.tv_nsec == other.changed.tv_nsec;
}

std::string FileStamp::TextAt(const std::string& path) {
  const std::optional<FileStamp> stamp = At(path);
  if (!stamp) return "";
  // Nanoseconds are padded to nine digits, so 5 ns shows as ".000000005" and no two different
  // times give one text.
  return Format("%ju|%ju|%jd|%jd.%09ld|%jd.%09ld", static_cast<uintmax_t>(stamp->device),
                static_cast<uintmax_t>(stamp->inode), static_cast<intmax_t>(stamp->size),
                static_cast<intmax_t>(stamp->modified.tv_sec), stamp->modified.tv_nsec,
                static_cast<intmax_t>(stamp->changed.tv_sec), stamp->changed.tv_nsec);
}

namespace {
long long Nanoseconds(const timespec& t) { return t.tv_sec * 1000000000LL + t.tv_nsec; }
}  // namespace

bool ReadTooSoonAfterChange(const timespec& changed) {
  timespec now{};
  timespec resolution{};
  clock_gettime(CLOCK_REALTIME, &now);
  clock_getres(CLOCK_REALTIME_COARSE, &resolution);
  // A change time with no nanoseconds is treated as whole-second resolution, so the step is a
  // second. Otherwise the step is the coarse clock's resolution, at least 1 ms: a 4 ms resolution
  // gives a window of 8 ms.
  long long step = changed.tv_nsec == 0 ? 1000000000LL : std::max(Nanoseconds(resolution), 1000000LL);
  long long sinceChange = Nanoseconds(now) - Nanoseconds(changed);
  // A time far in the future cannot collide with a change made now.
  return sinceChange < 2 * step && sinceChange > -1000000000LL;
}
