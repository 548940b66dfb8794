// The registry stand-in: keys and values kept in one export file per root key, replaced atomically.
#include "platform/os/Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileIo.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/Path.h"
#include "platform/rtl/Text.h"

using regfile::Key;
using regfile::Store;
using regfile::Value;

// The default handler prints each message to stderr. ReportOnce calls the handler only when it is
// set, so assigning an empty function silences reports.
std::function<void(const std::string&)> TRegistry::OnStoreProblem = [](const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
};
// Both of these start empty. LoadStore checks each one before calling it, so they do nothing until
// assigned.
std::function<void(const std::string&, const std::string&)> TRegistry::OnStoreSetAside;
std::function<void(const std::string&, const std::string&)> TRegistry::OnStoreUnusable;

// Takes the first absolute choice among XDG_CONFIG_HOME, HOME and the passwd home directory. For
// example, XDG_CONFIG_HOME="cfg" with HOME="/home/a" gives "/home/a/.config/tamiro". Callers treat
// an empty result as no store: LoadStore answers Missing and StoreWritable answers false.
std::string RegistryFolder() {
  // A relative XDG_CONFIG_HOME is to be ignored, like an unset one.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return JoinPath(config, "tamiro");
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return JoinPath(home, ".config/tamiro");
  // The passwd entry covers processes started without HOME in their environment.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
    return JoinPath(pw->pw_dir, ".config/tamiro");
  return "";
}

namespace {

// The name serves both as the file name and as the prefix the parser expects. The fallback after
// the switch sends an out-of-range enum value to the HKEY_CURRENT_USER store.
const char* RootName(RootKey root) {
  switch (root) {
    case RootKey::HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case RootKey::HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case RootKey::HKEY_USERS: return "HKEY_USERS";
  }
  return "HKEY_CURRENT_USER";
}

std::string StorePath(const std::string& folder, RootKey root) {
  // For example, folder "/x/.config/tamiro" with HKEY_USERS gives
  // "/x/.config/tamiro/HKEY_USERS.reg".
  return JoinPath(folder, std::string(RootName(root)) + ".reg");
}

// Each troubled file is reported once; it is known by where it is and what it holds. True when
// this was the first report of it.
bool ReportOnce(const std::string& path, const std::string& message) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  // The identity joins the path with FileStamp's text for it. A file at the same path with
  // different stamp text counts as new trouble and is reported again.
  const std::string identity = path + "|" + FileStamp::TextAt(path);
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Only the set is guarded by the mutex. The handler runs after the lock is released, so a
    // handler that reports again cannot deadlock here.
    if (!reported.insert(identity).second) return false;
  }
  if (auto report = TRegistry::OnStoreProblem) report(message);
  return true;
}

// Serialises the writers of one folder, across processes too.
class FolderLock {
 public:
  // Locks the directory descriptor itself and waits, retrying on EINTR, until other holders let
  // go. O_CLOEXEC keeps spawned programs from inheriting the lock. Held only tells whether the
  // folder could be opened.
  explicit FolderLock(const std::string& folder)
      : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0)
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  // Closing the descriptor releases the flock.
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Far above any real store, which holds a handful of values: only a file that is no store
// (a device's endless bytes, something else put in its place) is refused.
constexpr std::size_t kStoreSizeLimit = std::size_t{16} << 20;

// Missing means the store starts empty: no folder, no file, or the file was just set aside.
// Unreadable means a file is there that can be neither used nor replaced, and writers give up.
enum class LoadResult { Ok, Missing, Unreadable };

LoadResult LoadStore(const std::string& folder, RootKey root, Store& store, bool lockHeld) {
  // The store is cleared first, so every result other than Ok leaves it empty.
  store.keys.clear();
  if (folder.empty()) return LoadResult::Missing;
  const std::string path = StorePath(folder, root);
  std::string bytes;
  FileProblem problem;
  // Never waits on a FIFO nor reads a device: only a regular file within the bound.
  if (!ReadRegularFileAt(path, bytes, kStoreSizeLimit, problem)) {
    // ENOTDIR means some part of the path is not a folder. Like ENOENT, it is treated as a store
    // never written.
    if (problem.refusal == FileRefusal::SystemError && (problem.error == ENOENT || problem.error == ENOTDIR))
      return LoadResult::Missing;
    const std::string message =
        Format("设置存储文件 %s 无法读取（%s），设置暂时无法保存。", path.c_str(), FileProblemText(problem).c_str());
    if (ReportOnce(path, message))
      if (auto tell = TRegistry::OnStoreUnusable) tell(path, message);
    return LoadResult::Unreadable;
  }
  auto error = regfile::Parse(bytes, RootName(root), store);
  if (!error) return LoadResult::Ok;
  // Drops whatever the parser had filled in before it failed.
  store.keys.clear();
  if (!lockHeld) {
    // A writer may have replaced the file just now; look again while no one can.
    FolderLock lock(folder);
    return LoadStore(folder, root, store, true);
  }
  std::string aside;
  // On success, aside holds the new name and the store counts as Missing. The next save writes a
  // fresh file at the old path. That report is keyed by the aside name.
  if (SetFileAside(path, aside)) {
    ReportOnce(aside, Format("设置存储文件 %s 无法解读（第 %d 行：%s），已原样改名为 %s；设置从头开始，如同首次运行。",
                             path.c_str(), error->line, error->reason.c_str(), aside.c_str()));
    if (auto tell = TRegistry::OnStoreSetAside) tell(path, aside);
    return LoadResult::Missing;
  }
  const std::string message =
      Format("设置存储文件 %s 无法解读（第 %d 行：%s），也无法改名为 %s（%s）；该文件保持原样，设置暂时无法保存。",
             path.c_str(), error->line, error->reason.c_str(), aside.c_str(), std::strerror(errno));
  if (ReportOnce(path, message))
    if (auto tell = TRegistry::OnStoreUnusable) tell(path, message);
  return LoadResult::Unreadable;
}

bool MakeFolders(const std::string& folder) {
  // Makes each prefix that ends before a slash, then the whole path. For example, "/a/b" gives
  // mkdir "/a", then "/a/b". The search starts at 1 so the leading "/" is not made. Existing
  // folders are accepted, and 0700 applies only to new ones.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

// The folder and, when it exists, the file can be written.
bool StoreWritable(const std::string& folder, RootKey root, bool createFolder) {
  if (folder.empty()) return false;
  if (createFolder && !MakeFolders(folder)) return false;
  struct stat st {};
  // The folder must be a directory the user may add entries to and search, because saving renames
  // a new file into it.
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(folder.c_str(), W_OK | X_OK) != 0)
    return false;
  const std::string path = StorePath(folder, root);
  // An absent file counts as writable, since the first save creates it.
  return access(path.c_str(), F_OK) != 0 || access(path.c_str(), W_OK) == 0;
}

// The new text takes the old one's place in one rename (ReplaceFileWith), reaching the disk
// first, so a crash at any moment leaves either the old file or the new one and no temporary.
bool SaveStore(const std::string& path, RootKey root, const Store& store) {
  std::string bytes;
  try {
    bytes = regfile::Serialize(store, RootName(root));
    // ReplaceFileWith returns 0 on success; the file gets mode 0600.
    return ReplaceFileWith(path, bytes, SyncMode::SyncToDisk, 0600) == 0;
  } catch (...) {
    return false;  // text GBK cannot hold, or a test's stand-in for a crash
  }
}

// Reads the file afresh under the folder lock, lets change edit it and writes it back; false
// when the store cannot be written or change declines.
bool Mutate(RootKey root, const std::function<bool(Store&)>& change) {
  // The order matters: check writability, lock, reload, change, save. Reloading under the lock
  // keeps changes other processes made since our Open. A Missing store reaches change as an empty
  // store.
  const std::string folder = RegistryFolder();
  if (!StoreWritable(folder, root, false)) return false;
  FolderLock lock(folder);
  if (!lock.Held()) return false;
  Store store;
  if (LoadStore(folder, root, store, true) == LoadResult::Unreadable) return false;
  // A declined change writes nothing.
  if (!change(store)) return false;
  return SaveStore(StorePath(folder, root), root, store);
}

}  // namespace

TRegistry::TRegistry(RootKey root) : Root(root) {}

TRegistry::~TRegistry() { CloseKey(); }

bool TRegistry::OpenKey(const std::string& key, OpenMode mode) { return Open(key, mode, false); }

bool TRegistry::OpenKeyReadOnly(const std::string& key) { return Open(key, OpenMode::ExistingOnly, true); }

bool TRegistry::Open(const std::string& key, OpenMode mode, bool readOnly) {
  std::string path = regfile::NormalizePath(key);
  // The previous key is closed first, so a failed open leaves no key open.
  CloseKey();
  const std::string folder = RegistryFolder();
  if (!readOnly && !StoreWritable(folder, Root, mode == OpenMode::CreateIfMissing)) return false;
  Store store;
  // For a read-only open, an unreadable store loads empty, so the key just looks missing.
  if (LoadStore(folder, Root, store, false) == LoadResult::Unreadable && !readOnly) return false;
  std::vector<Value> values;
  // A key can exist only through keys below it and have no entry of its own. Find then yields null
  // and the key opens with no values.
  if (store.Exists(path)) {
    if (const Key* k = store.Find(path)) values = k->values;
    // currentPath_ takes the spelling the store already has for this path.
    path = store.Spelling(path);
  } else {
    if (readOnly || mode == OpenMode::ExistingOnly) return false;
    // Exists is checked again under the lock, since another process may have made the key since
    // the load. The path and values are taken from the store as it is written.
    bool created = Mutate(Root, [&](Store& s) {
      if (!s.Exists(path)) s.keys.push_back(Key{s.Spelling(path), {}});
      path = s.Spelling(path);
      if (const Key* k = s.Find(path)) values = k->values;
      return true;
    });
    if (!created) return false;
  }
  // State changes only after every step has succeeded.
  open_ = true;
  readOnly_ = readOnly;
  currentPath_ = path;
  values_ = std::move(values);
  return true;
}

void TRegistry::CloseKey() {
  open_ = false;
  readOnly_ = false;
  currentPath_.clear();
  values_.clear();
}

bool TRegistry::KeyExists(const std::string& key) {
  Store store;
  // The load result is ignored: a missing or unreadable store reads as empty, so the answer is
  // false.
  LoadStore(RegistryFolder(), Root, store, false);
  return store.Exists(regfile::NormalizePath(key));
}

bool TRegistry::DeleteKey(const std::string& key) {
  const std::string path = regfile::NormalizePath(key);
  if (path.empty()) return false;  // the root itself stays
  bool removed = false;
  bool written = Mutate(Root, [&](Store& s) {
    // Removes the key and every key below it. The lambda declines when nothing matched, so the
    // file is not rewritten. This object's open key and its snapshot are left as they are.
    removed = std::erase_if(s.keys, [&](const Key& k) { return regfile::IsAtOrBelow(k.path, path); }) > 0;
    return removed;
  });
  return written && removed;
}

const Value* TRegistry::Find(const std::string& name) const {
  if (!open_) return nullptr;
  // Looks only in the snapshot taken at open or at the last write, never in the file. It returns
  // the first name that matches without regard to case.
  for (const auto& v : values_)
    if (SameText(v.name, name)) return &v;
  return nullptr;
}

bool TRegistry::ValueExists(const std::string& name) { return Find(name) != nullptr; }

RegDataType TRegistry::GetDataType(const std::string& name) {
  const Value* v = Find(name);
  if (!v) return RegDataType::Unknown;
  switch (v->kind) {
    case regfile::kString: return RegDataType::String;
    case regfile::kExpandString: return RegDataType::ExpandString;
    case regfile::kBinary: return RegDataType::Binary;
    // A dword without exactly 4 bytes counts as Unknown. ReadInteger then refuses it, and
    // ReadBinaryData returns its bytes.
    case regfile::kDword: return v->data.size() == 4 ? RegDataType::Integer : RegDataType::Unknown;
  }
  return RegDataType::Unknown;
}

std::string TRegistry::ReadString(const std::string& name) {
  const Value* v = Find(name);
  if (!v) return "";
  if (v->kind != regfile::kString && v->kind != regfile::kExpandString)
    throw ERegistryException(Format("Invalid data type for '%s'", name.c_str()));
  return v->text;
}

int TRegistry::ReadInteger(const std::string& name) {
  const Value* v = Find(name);
  if (!v) throw ERegistryException(Format("Failed to get data for '%s'", name.c_str()));
  if (GetDataType(name) != RegDataType::Integer)
    throw ERegistryException(Format("Invalid data type for '%s'", name.c_str()));
  uint32_t number = 0;
  // Bytes are little-endian. For example, {2a,00,00,00} gives 42, and {ff,ff,ff,ff} gives
  // 0xffffffff, cast to -1.
  for (int i = 3; i >= 0; --i) number = number << 8 | v->data[i];
  return static_cast<int>(number);
}

std::vector<unsigned char> TRegistry::ReadBinaryData(const std::string& name) {
  const Value* v = Find(name);
  if (!v) return {};
  // Unknown is accepted, so carried-along hex(n) values and odd dwords come back as raw bytes.
  if (GetDataType(name) != RegDataType::Binary && GetDataType(name) != RegDataType::Unknown)
    throw ERegistryException(Format("Invalid data type for '%s'", name.c_str()));
  return v->data;
}

void TRegistry::Write(std::vector<Value> values) {
  // An empty batch returns without touching the file or throwing.
  if (values.empty()) return;
  std::vector<Value> after;
  bool ok = open_ && !readOnly_ && Mutate(Root, [&](Store& s) {
    if (!s.Exists(currentPath_)) return false;  // removed since it was opened
    Key* k = s.Find(currentPath_);
    // A key that exists only through keys below it gets its own entry here.
    if (!k) k = &s.keys.emplace_back(Key{currentPath_, {}});
    for (const Value& value : values) k->Set(value);
    after = k->values;
    return true;
  });
  if (!ok) throw ERegistryException(Format("Failed to set data for '%s'", values.front().name.c_str()));
  // values_ is replaced only after the save succeeds, so a failed write leaves this object as it
  // was.
  values_ = std::move(after);
}

void TRegistry::Write(Value value) {
  std::vector<Value> values;
  values.push_back(std::move(value));
  Write(std::move(values));
}

void TRegistry::WriteStrings(const std::vector<std::pair<std::string, std::string>>& values) {
  std::vector<Value> batch;
  for (const auto& [name, text] : values) batch.push_back(Value{name, regfile::kString, text, {}});
  Write(std::move(batch));
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  Write(Value{name, regfile::kString, value, {}});
}

void TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
  Write(Value{name, regfile::kExpandString, value, {}});
}

void TRegistry::WriteInteger(const std::string& name, int value) {
  // The int's bits are stored low byte first. For example, 42 becomes 2a 00 00 00, and -1 becomes
  // ff ff ff ff.
  auto number = static_cast<uint32_t>(value);
  Write(Value{name, regfile::kDword, "", {static_cast<unsigned char>(number), static_cast<unsigned char>(number >> 8),
                                          static_cast<unsigned char>(number >> 16), static_cast<unsigned char>(number >> 24)}});
}

void TRegistry::WriteBinaryData(const std::string& name, const std::vector<unsigned char>& value) {
  Write(Value{name, regfile::kBinary, "", value});
}
