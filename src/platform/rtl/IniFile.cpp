// Ini text files, read through a parsed copy (IniText) that a stat of the file keeps honest.
#include "platform/rtl/IniFile.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileIo.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/Text.h"
#include "platform/rtl/TextFile.h"

struct TIniFile::Snapshot {
  IniText text;
  bool exists = false;
  bool unreadable = false;  // there but not readable: a write must not replace it blindly
  std::string refusal;      // a file that is no regular file, or too large: why, naming it
  FileStamp identity;
  bool suspect = false;  // read too soon after a change; see ReadTooSoonAfterChange
  // The copy is what this object itself wrote, and `identity` the file as it left it (after
  // an appended line, its length counted rather than read back). A write may trust it on
  // device, inode and length even while `suspect`: the bytes are known, and re-reading the
  // file before each key would make writing n keys cost n² (a read still checks the bytes,
  // as a change from outside may share the time of ours).
  bool ownWrite = false;
};

struct TIniFile::PassState {
  int depth = 0;
  bool checked = false;
  // The program's count of file changes when the copy was last checked or written: a change
  // made since (a delete, a replacement, another reader's write) has the pass look again.
  std::uint64_t seenChanges = 0;
};

TIniFile::TIniFile(std::string fileName, IniEncoding encoding)
    : fileName_(std::move(fileName)), encoding_(encoding), pass_(std::make_shared<PassState>()) {}

TIniFile::~TIniFile() { CloseAppend(); }

void ReleaseFreedMemory() { malloc_trim(0); }

void TIniFile::CloseAppend() const {
  if (appendFd_ >= 0) ::close(appendFd_);
  appendFd_ = -1;
}

TIniFile::ReadPass::ReadPass(const TIniFile& file) : state_(file.pass_) {
  ++state_->depth;
  state_->checked = false;
}

TIniFile::ReadPass::~ReadPass() { --state_->depth; }

const TIniFile::Snapshot& TIniFile::Load(Purpose purpose) const {
  if (pass_->depth > 0 && pass_->checked && cache_ && pass_->seenChanges == FileChangeCount()) return *cache_;
  const Snapshot& snapshot = LoadFromFile(purpose);
  pass_->checked = pass_->depth > 0;
  pass_->seenChanges = FileChangeCount();
  return snapshot;
}

// This object's own write leaves its copy true: a pass that trusted it before goes on trusting it.
void TIniFile::WroteOwnChange() const {
  NoteFileChanged();
  if (pass_->checked) pass_->seenChanges = FileChangeCount();
}

// A read of a file that must not be read says so, naming it.
const TIniFile::Snapshot& TIniFile::LoadForReading() const {
  const Snapshot& snapshot = Load(Purpose::Read);
  if (!snapshot.refusal.empty()) throw EInOutError(snapshot.refusal, ENXIO);
  return snapshot;
}

const TIniFile::Snapshot& TIniFile::LoadFromFile(Purpose purpose) const {
  struct stat st {};
  if (::stat(fileName_.c_str(), &st) != 0) {
    cache_ = std::make_shared<Snapshot>();
    return *cache_;
  }
  if (cache_ && cache_->exists) {
    const FileStamp now = FileStamp::Of(st);
    if (purpose == Purpose::Write && cache_->ownWrite && cache_->identity.SameFileAndSize(now)) return *cache_;
    if (!cache_->suspect && cache_->identity == now) return *cache_;
  }

  FileProblem problem;
  int fd = OpenRegularFile(fileName_, O_RDONLY | O_CLOEXEC, problem, 0, kTextFileSizeLimit);
  if (fd >= 0 && ::fstat(fd, &st) != 0) {
    problem = {FileRefusal::SystemError, errno, 0};
    ::close(fd);
    fd = -1;
  }
  std::string bytes;
  if (fd >= 0) {
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    const bool read = ReadRegularFile(fd, bytes, kTextFileSizeLimit, problem);
    ::close(fd);
    if (!read) fd = -1;
  }
  if (fd < 0) {
    // A file that vanished or cannot be read reads as missing, as it would elsewhere; one that
    // is no regular file, or too large to be a real one, is refused by name.
    cache_ = std::make_shared<Snapshot>();
    cache_->unreadable = !(problem.refusal == FileRefusal::SystemError && problem.error == ENOENT);
    if (problem.refusal != FileRefusal::SystemError)
      cache_->refusal = Format("无法读取文件＂%s＂：%s。", fileName_.c_str(), FileProblemText(problem).c_str());
    return *cache_;
  }

  if (!(cache_ && cache_->exists && cache_->text.Bytes() == bytes)) {
    auto fresh = std::make_shared<Snapshot>();
    try {
      fresh->text.Parse(std::move(bytes), encoding_);
    } catch (const EConvertError& error) {
      throw EConvertError(std::string(error.what()) + " in file \"" + fileName_ + "\"");  // which file, for the user
    }
    fresh->exists = true;
    cache_ = std::move(fresh);
  }
  cache_->identity = FileStamp::Of(st);
  cache_->suspect = ReadTooSoonAfterChange(st.st_ctim);
  cache_->ownWrite = false;
  return *cache_;
}

std::vector<std::string> TIniFile::ReadSections() const { return LoadForReading().text.SectionNames(); }

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& Default) const {
  const std::string* value = LoadForReading().text.Find(section, key);
  return value ? *value : Default;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  const Snapshot& snapshot = Load(Purpose::Write);
  if (snapshot.unreadable) throw EIniFileException("Unable to write to " + fileName_);
  if (TryAppend(section, key, value)) {
    WroteOwnChange();
    return;
  }
  std::string bytes = snapshot.text.BytesWith(section, key, value);
  CloseAppend();  // the file is replaced by another
  try {
    ReplaceFileBytes(fileName_, bytes, SyncMode::LeaveToSystem);
  } catch (const EFCreateError&) {
    throw EIniFileException("Unable to write to " + fileName_);
  }

  // What was written is what the next read would parse; keep it.
  auto fresh = std::make_shared<Snapshot>();
  fresh->text.Parse(std::move(bytes));
  struct stat st {};
  fresh->exists = ::stat(fileName_.c_str(), &st) == 0;
  fresh->identity = FileStamp::Of(st);
  fresh->suspect = ReadTooSoonAfterChange(st.st_ctim);
  fresh->ownWrite = fresh->exists;
  cache_ = std::move(fresh);
  WroteOwnChange();
}

// A key that only adds to the end of the file (the schedule, key after key) is appended
// through the kept descriptor rather than the whole file written anew.
bool TIniFile::TryAppend(const std::string& section, const std::string& key, const std::string& value) {
  Snapshot& snapshot = *cache_;
  const std::optional<std::string> bytes = snapshot.text.AppendedBytes(section, key, value);
  if (!bytes) return false;

  // The kept descriptor serves while it is open on the file the copy was checked against.
  const bool kept = appendFd_ >= 0 && snapshot.exists && snapshot.identity.device == appendDevice_ &&
                    snapshot.identity.inode == appendInode_;
  if (!kept) {
    CloseAppend();
    FileProblem problem;
    appendFd_ = OpenRegularFile(fileName_, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, problem, 0644);
    struct stat opened {};
    if (appendFd_ >= 0 && ::fstat(appendFd_, &opened) != 0) CloseAppend();
    if (appendFd_ < 0) throw EIniFileException("Unable to write to " + fileName_);
    appendDevice_ = opened.st_dev;
    appendInode_ = opened.st_ino;
    snapshot.identity = FileStamp::Of(opened);
    // The length the copy knows: should another writer have added to the file meanwhile,
    // the next write finds another length and reads the file again.
    snapshot.identity.size = static_cast<off_t>(snapshot.text.Bytes().size());
  }
  if (!WriteAll(appendFd_, *bytes)) {
    CloseAppend();
    throw EIniFileException("Unable to write to " + fileName_);
  }

  snapshot.exists = true;
  snapshot.text.Appended(section, key, value, *bytes);
  // The times of the file are not read back: a read checks the bytes once more.
  snapshot.identity.size += static_cast<off_t>(bytes->size());
  snapshot.suspect = true;
  snapshot.ownWrite = true;
  return true;
}
