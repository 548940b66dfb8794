// Ini text files, read through a parsed copy that a stat of the file keeps honest.
#include "platform/rtl/IniFile.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileIo.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/Text.h"
#include "platform/rtl/TextFile.h"

namespace {

std::string_view TrimView(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

void AppendLower(std::string& out, std::string_view text) {
  for (char c : text) out += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Section and key together, lower-cased; no name read from a line holds a
// line feed, so the pair cannot be mistaken for another.
std::string EntryKey(std::string_view section, std::string_view key) {
  std::string result;
  result.reserve(section.size() + key.size() + 1);
  AppendLower(result, section);
  result += '\n';
  AppendLower(result, key);
  return result;
}

// A value as read: trimmed, one pair of enclosing quotes removed.
std::string_view ValueOf(std::string_view text) {
  std::string_view value = TrimView(text);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value;
}

// A name that reads back as itself from a "[name]" or "name=" line.
bool PlainName(std::string_view name) {
  return !name.empty() && TrimView(name) == name && name.find_first_of("[]=\r\n") == std::string_view::npos;
}

std::string LowerName(std::string_view name) {
  std::string result;
  result.reserve(name.size());
  AppendLower(result, name);
  return result;
}

}  // namespace

struct TIniFile::Snapshot {
  struct Section {
    std::string name;
    std::size_t headerLine;
    std::size_t lastKeyLine;  // the header line while the section has no keys
  };
  struct Entry {
    std::string value;
    std::size_t line;
  };

  bool exists = false;
  bool unreadable = false;  // there but not readable: a write must not replace it blindly
  std::string refusal;      // a file that is no regular file, or too large: why, naming it
  bool utf8 = false;        // read as UTF-8 (a record list from a Linux editor), not GBK
  FileStamp identity;
  bool suspect = false;  // read too soon after a change; see ReadTooSoonAfterChange
  // The copy is what this object itself wrote, and `identity` the file as it left it (after
  // an appended line, its length counted rather than read back). A write may trust it on
  // device, inode and length even while `suspect`: the bytes are known, and re-reading the
  // file before each key would make writing n keys cost n² (a read still checks the bytes,
  // as a change from outside may share the time of ours).
  bool ownWrite = false;
  std::string bytes;     // the file as read, to tell a real change from a repeated time
  std::vector<Section> sections;
  std::unordered_map<std::string, std::size_t> firstSection;  // lower name → index
  // Keys of the first section of each name only; the first line of a key wins.
  std::unordered_map<std::string, Entry> entries;
  std::size_t lineCount = 0;  // as SplitLines counts them

  void Parse(std::string raw, IniEncoding encoding = IniEncoding::Gbk);
  // The file's text in UTF-8, as Parse read it.
  std::string Text() const;
};

namespace {
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
}  // namespace

std::string TIniFile::Snapshot::Text() const {
  if (!utf8) return GbkToUtf8(bytes);
  return std::string(std::string_view(bytes).starts_with(kUtf8Mark) ? std::string_view(bytes).substr(kUtf8Mark.size())
                                                                    : std::string_view(bytes));
}

void TIniFile::Snapshot::Parse(std::string raw, IniEncoding encoding) {
  bytes = std::move(raw);
  // Decided for the whole file: one line that is not UTF-8 makes all of it GBK.
  utf8 = encoding == IniEncoding::Utf8OrGbk && IsUtf8WithNonAscii(bytes);
  const std::string text = Text();
  sections.clear();
  firstSection.clear();
  entries.clear();
  // One entry per line at most; sizing the tables once saves rehashing a big file.
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  entries.reserve(lines);
  firstSection.reserve(lines / 4 + 1);
  // Lines are counted exactly as SplitLines counts them, which WriteString relies on.
  std::size_t lineIndex = 0;
  bool inFirst = false;
  std::string sectionKey;
  for (std::size_t start = 0; start < text.size(); ++lineIndex) {
    std::size_t lf = text.find('\n', start);
    std::size_t end = lf == std::string::npos ? text.size() : lf;
    std::string_view line(text.data() + start, end - start);
    start = lf == std::string::npos ? text.size() : lf + 1;

    std::string_view trimmed = TrimView(line);
    std::size_t close = trimmed.find(']');
    if (!trimmed.empty() && trimmed.front() == '[' && close != std::string_view::npos) {
      std::string name(TrimView(trimmed.substr(1, close - 1)));
      sectionKey = LowerName(name);
      inFirst = firstSection.try_emplace(sectionKey, sections.size()).second;
      sections.push_back({std::move(name), lineIndex, lineIndex});
      continue;
    }
    std::size_t equals = trimmed.find('=');
    if (sections.empty() || equals == std::string_view::npos) continue;
    sections.back().lastKeyLine = lineIndex;
    if (!inFirst) continue;
    std::string_view value = ValueOf(trimmed.substr(equals + 1));
    entries.try_emplace(EntryKey(sectionKey, TrimView(trimmed.substr(0, equals))),
                        Entry{std::string(value), lineIndex});
  }
  lineCount = lineIndex;
}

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

void TIniFile::Forget() const {
  CloseAppend();
  cache_.reset();
  pass_->checked = false;
}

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

  if (!(cache_ && cache_->exists && cache_->bytes == bytes)) {
    auto fresh = std::make_shared<Snapshot>();
    try {
      fresh->Parse(std::move(bytes), encoding_);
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

std::vector<std::string> TIniFile::ReadSections() const {
  const Snapshot& snapshot = LoadForReading();
  std::vector<std::string> names;
  names.reserve(snapshot.sections.size());
  for (const Snapshot::Section& section : snapshot.sections) names.push_back(section.name);
  return names;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& Default) const {
  const Snapshot& snapshot = LoadForReading();
  auto it = snapshot.entries.find(EntryKey(section, key));
  return it == snapshot.entries.end() ? Default : it->second.value;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  const Snapshot& snapshot = Load(Purpose::Write);
  if (snapshot.unreadable) throw EIniFileException("Unable to write to " + fileName_);
  if (TryAppend(section, key, value)) {
    WroteOwnChange();
    return;
  }
  std::vector<std::string> lines;
  if (snapshot.exists) lines = SplitLines(snapshot.Text());
  std::string line = key + "=" + value;

  auto sectionIt = snapshot.firstSection.find(LowerName(section));
  if (sectionIt == snapshot.firstSection.end()) {
    lines.push_back("[" + section + "]");
    lines.push_back(std::move(line));
  } else if (auto entry = snapshot.entries.find(EntryKey(section, key));
             entry != snapshot.entries.end()) {
    lines[entry->second.line] = std::move(line);
  } else {
    std::size_t after = snapshot.sections[sectionIt->second].lastKeyLine;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after + 1), std::move(line));
  }

  std::string text;
  for (const std::string& l : lines) {
    text += l;
    text += "\r\n";
  }
  std::string bytes = Utf8ToGbk(text);
  CloseAppend();  // the file is replaced by another
  try {
    ReplaceFileBytes(fileName_, bytes, SyncMode::LeaveToSystem);
  } catch (const EFCreateError&) {
    throw EIniFileException("Unable to write to " + fileName_);
  }

  // What was written is what the next read would parse; keep it.
  auto fresh = std::make_shared<Snapshot>();
  fresh->Parse(std::move(bytes));
  struct stat st {};
  fresh->exists = ::stat(fileName_.c_str(), &st) == 0;
  fresh->identity = FileStamp::Of(st);
  fresh->suspect = ReadTooSoonAfterChange(st.st_ctim);
  fresh->ownWrite = fresh->exists;
  cache_ = std::move(fresh);
  WroteOwnChange();
}

// Writing the schedule adds key after key at the end of the file; rewriting the
// whole file for each would make arming many records slow in the square of
// their number. Such a line is appended instead, and the copy grows with it.
bool TIniFile::TryAppend(const std::string& section, const std::string& key, const std::string& value) {
  Snapshot& snapshot = *cache_;
  if (!PlainName(section) || !PlainName(key) || value.find_first_of("\r\n") != std::string::npos) return false;
  if (snapshot.utf8) return false;  // a GBK line must not join UTF-8 ones: the whole file is written anew
  if (!snapshot.bytes.empty() && snapshot.bytes.back() != '\n') return false;
  auto sectionIt = snapshot.firstSection.find(LowerName(section));
  const bool newSection = sectionIt == snapshot.firstSection.end();
  if (!newSection) {
    if (sectionIt->second + 1 != snapshot.sections.size()) return false;  // not the last section
    if (snapshot.sections.back().lastKeyLine + 1 != snapshot.lineCount) return false;  // lines after its keys
    if (snapshot.entries.count(EntryKey(section, key))) return false;  // a replacement
  }
  std::string text = (newSection ? "[" + section + "]\r\n" : std::string()) + key + "=" + value + "\r\n";
  std::string bytes = Utf8ToGbk(text);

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
    snapshot.identity.size = static_cast<off_t>(snapshot.bytes.size());
  }
  if (!WriteAll(appendFd_, bytes)) {
    CloseAppend();
    throw EIniFileException("Unable to write to " + fileName_);
  }

  snapshot.exists = true;
  snapshot.bytes += bytes;
  if (newSection) {
    snapshot.firstSection.emplace(LowerName(section), snapshot.sections.size());
    snapshot.sections.push_back({section, snapshot.lineCount, snapshot.lineCount});
    ++snapshot.lineCount;
  }
  snapshot.sections.back().lastKeyLine = snapshot.lineCount;
  snapshot.entries.emplace(EntryKey(section, key), Snapshot::Entry{std::string(ValueOf(value)), snapshot.lineCount});
  ++snapshot.lineCount;
  // The times of the file are not read back: a read checks the bytes once more.
  snapshot.identity.size += static_cast<off_t>(bytes.size());
  snapshot.suspect = true;
  snapshot.ownWrite = true;
  return true;
}
