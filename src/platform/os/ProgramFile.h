// A program file opened once, checked and read through that one descriptor, so what was checked
// is what gets started: nobody can swap the file between the check and the start.
//
// Implements: opening without following a link or blocking (a FIFO, a device), the checks that a
// file is one only its owner may change (a regular file of the user's or root's, writable by
// nobody else) and no larger than a bound, its bytes read from the open file; a new private copy
// (a fresh folder of mode 0700 and a file of mode 0700 made with O_EXCL, whatever the umask).
// Leaves out: starting it (Shell.h: StartProgramFile).
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>

// What the checks found; only Taken gives a file to start.
enum class ProgramFileState {
  Taken,
  Missing,           // no such file (or a folder on the way is missing)
  Link,              // a symbolic link, whatever it points to
  NotRegular,        // a folder, FIFO, device or socket
  OtherOwner,        // owned by neither the user nor root
  WritableByOthers,  // its group or anybody may write it
  TooLarge,          // over the bound
  Unreadable,        // the system refused to open or read it
};

// The open file and its bytes. Owns the descriptor (close-on-exec, read-only).
class OpenedProgram {
 public:
  OpenedProgram() = default;
  explicit OpenedProgram(ProgramFileState state) : state_(state) {}
  OpenedProgram(int fd, std::string bytes) : fd_(fd), bytes_(std::move(bytes)), state_(ProgramFileState::Taken) {}
  ~OpenedProgram() { Close(); }
  OpenedProgram(OpenedProgram&& other) noexcept { *this = std::move(other); }
  OpenedProgram& operator=(OpenedProgram&& other) noexcept;
  OpenedProgram(const OpenedProgram&) = delete;
  OpenedProgram& operator=(const OpenedProgram&) = delete;

  ProgramFileState State() const { return state_; }
  bool Taken() const { return state_ == ProgramFileState::Taken; }
  int Fd() const { return fd_; }
  const std::string& Bytes() const { return bytes_; }
  void Close();
  // Gives up the descriptor without closing it.
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
  std::string bytes_;
  ProgramFileState state_ = ProgramFileState::Missing;
};

// Opens the path (its last part never followed as a link, never waiting on a FIFO), checks the
// open file and reads at most `limit` bytes from it. `user` is whose files are trusted besides
// root's; tests name another user.
OpenedProgram OpenProgramFile(const std::string& path, std::size_t limit, uid_t user = ::geteuid());

// Gives the open file execute permission wherever it may be read, when it has none for its
// owner (a first download, a copy that lost it); through the descriptor, never a path.
void MakeRunnable(int fd);

// A private copy of a program: a fresh folder (mode 0700) inside `parent`, a file of mode 0700
// in it made with O_EXCL and filled with the bytes, then opened again read-only (a file open for
// writing cannot be started) and read back through OpenProgramFile's checks, the same file by
// its device and inode. Both names go when the copy is dropped; a started program keeps running.
class PrivateProgramCopy {
 public:
  PrivateProgramCopy(const std::string& parent, const std::string& name, std::string_view bytes, std::size_t limit);
  ~PrivateProgramCopy();
  PrivateProgramCopy(const PrivateProgramCopy&) = delete;
  PrivateProgramCopy& operator=(const PrivateProgramCopy&) = delete;
  // The read-back copy; not Taken when any step failed.
  OpenedProgram& Opened() { return opened_; }
  // The file's path (the one it was meant to have, when it could not be made).
  const std::string& Path() const { return path_; }
  // The system's reason when the copy could not be made or read back.
  int Error() const { return error_; }

 private:
  std::string folder_, path_;
  int error_ = 0;
  bool folderOnly_ = false;  // the file could not be made: only the folder is ours to remove
  OpenedProgram opened_;
};

// A folder of the user's to hold private copies: $XDG_RUNTIME_DIR when it is a folder owned by
// the user that nobody else may write, else `fallback`.
std::string PrivateCopyParent(const std::string& fallback);
