// The system calls under every file the program reads or writes, made to ride out signals.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// open() retried on EINTR: the descriptor, or -1 with errno set.
int OpenRetrying(const char* path, int flags, mode_t mode = 0);

// Writes all bytes; false with errno set when the system refuses part of them.
bool WriteAll(int fd, std::string_view bytes);

// Appends everything left to read to `out`; false with errno set when reading fails, or with
// EFBIG once `out` would grow past `limit` bytes (a file is never read without bound).
bool ReadAll(int fd, std::string& out, std::size_t limit = std::numeric_limits<std::size_t>::max());

// ---- files others may touch ----
//
// Every file the program opens from a folder that others or other programs may touch (the
// settings store, the log, the schedule, record lists, sounds) is opened through
// OpenRegularFile: never blocking (a FIFO with nobody at the other end would hold the program
// for good), and refused unless it is a regular file, so a device such as /dev/zero or a
// folder is never read or written as if it were one. A link to a regular file is followed, as
// users keep their files behind links; the check is made on the file that was opened.

// What was wrong with a file, beside what the system itself reports.
enum class FileRefusal {
  None,
  SystemError,  // the system refused it: `error` holds the errno
  Directory,
  Fifo,
  Device,
  Socket,
  OtherKind,
  TooLarge,  // bigger than the bound its reader sets
};
struct FileProblem {
  FileRefusal refusal = FileRefusal::None;
  int error = 0;              // errno for SystemError
  std::size_t sizeLimit = 0;  // for TooLarge
};

inline constexpr std::size_t kNoSizeLimit = std::numeric_limits<std::size_t>::max();

// Whether a character device may stand in for the file. Only a line appended to the log takes
// one (/dev/null, /dev/full): a write of a line is bounded and a device's failure is the
// system's own I/O error. Nothing ever reads one: /dev/zero would never end.
enum class CharacterDevices { Refuse, AcceptForAppending };

// Opens the path with the flags (O_NONBLOCK and O_NOCTTY added, O_NONBLOCK taken off again once
// the file shows itself regular) and checks the opened file. A file already larger than
// sizeLimit is refused at once. Returns the descriptor, or -1 with `problem` saying why and
// errno set (EISDIR for a folder, ENXIO for another kind of file, EFBIG for one too large).
int OpenRegularFile(const std::string& path, int flags, FileProblem& problem, mode_t mode = 0,
                    std::size_t sizeLimit = kNoSizeLimit, CharacterDevices devices = CharacterDevices::Refuse);

// Reads all of a file opened by OpenRegularFile within its bound; false with `problem` set.
bool ReadRegularFile(int fd, std::string& out, std::size_t sizeLimit, FileProblem& problem);

// Why the file was refused, for a message that names it: "它是一个管道（FIFO），不是普通文件",
// "文件大于 16 MiB 的上限", or the system's own reason.
std::string FileProblemText(const FileProblem& problem);

// The whole file, bounded, through OpenRegularFile. Missing: false with problem SystemError and
// error ENOENT.
bool ReadRegularFileAt(const std::string& path, std::string& out, std::size_t sizeLimit, FileProblem& problem);

// Every change the program makes to a file through its own file functions (a replacement, an
// append, a removal) is counted, so a reader that trusts a parsed copy for a while knows that
// it must look at its file again.
void NoteFileChanged();
std::uint64_t FileChangeCount();

// ---- whether a file changed ----
//
// What a look at a file tells about it (which file, its length, its modification and change
// times). Two looks that differ in anything mean the file changed between them; the same stamp
// means it almost surely did not (see ReadTooSoonAfterChange for when times cannot tell).
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  static FileStamp Of(const struct stat& st);
  // Nothing when the file cannot be looked at (it is missing).
  static std::optional<FileStamp> At(const std::string& path);
  // The same file at the same length: all a file only this process appended to can be checked
  // by, as its times are not read back after each line.
  bool SameFileAndSize(const FileStamp& other) const;
  bool operator==(const FileStamp& other) const;
  // The stamp as text, for remembering a file among others; "" for a missing file.
  static std::string TextAt(const std::string& path);
};

// File times advance in steps of the kernel's coarse clock (whole seconds on some file
// systems), so a file changed twice within one step keeps one time. A copy read within that
// step of the file's last change (its `changed` time) cannot be trusted on the stamp alone.
bool ReadTooSoonAfterChange(const timespec& changed);
