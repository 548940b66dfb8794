// The process-wide snapshot of the tests and the window's home built on it.
#include "ProcessSnapshot.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "app/FilePlaces.h"
#include "platform/audio/XaudioPlayer.h"
#include "platform/os/PowerOff.h"
#include "platform/os/Registry.h"
#include "platform/os/Shell.h"
#include "platform/os/SingleInstance.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileReplace.h"
#include "update/UpdateCheck.h"
#include "update/UpdateSeams.h"

extern char** environ;

namespace {

// Splits each "NAME=value" entry at its first '='. Entries without '=' are skipped, and emplace
// keeps the first of two entries with the same name.
std::map<std::string, std::string> Environment() {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string text = *entry;
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos) variables.emplace(text.substr(0, equals), text.substr(equals + 1));
  }
  return variables;
}

// umask can only be read by setting it, so the mask is set to 0 and the old value put straight
// back.
mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

// Every member captures the current value in its initializer, so all of them are read at once,
// when the snapshot is constructed.
struct ProcessSnapshot::Saved {
  // The program's hooks for tests.
  ReplaceSeams replaceSeams = FileReplaceSeams();
  std::function<bool(const std::string&)> writableCheck = WritableCheck();
  std::shared_ptr<EngineLoader> engineLoader = TXaudioPlayer::CurrentEngineLoader();
  std::function<void(const std::string&)> storeProblem = TRegistry::OnStoreProblem;
  std::function<void(const std::string&, const std::string&)> storeSetAside = TRegistry::OnStoreSetAside;
  std::function<void(const std::string&, const std::string&)> storeUnusable = TRegistry::OnStoreUnusable;
  std::string shellOpenCommand = ShellOpenCommand();
  std::vector<std::string> powerOffCommand = PowerOffCommand();
  std::string instanceLockTempRoot = InstanceLockTempRoot();
  std::string updateServer = UpdateServerAddress();
  std::string updateCa = UpdateCaFile();
  std::string updateKey = UpdatePublicKey();
  std::string updateProgram = UpdateProgramFile();
  UpdateSizeLimits updateLimits = UpdateLimits();
  UpdateTimeLimits updateDeadlines = UpdateDeadlines();
  // Only a test program that defines the hook has one to save.
  std::function<void(const std::string&)> updaterVerified =
      &UpdaterVerifiedHook != nullptr ? UpdaterVerifiedHook : std::function<void(const std::string&)>{};
  // The date conventions tests change to try others.
  TFormatSettings formatSettings = FormatSettings();
  // The process itself.
  std::map<std::string, std::string> environment = Environment();
  std::filesystem::path currentFolder = std::filesystem::current_path();
  mode_t fileModeMask = CurrentUmask();
};

ProcessSnapshot::ProcessSnapshot() : saved_(std::make_unique<Saved>()) {}

// Writes each saved value back through the same accessors it was read from; those accessors return
// references that can be assigned.
ProcessSnapshot::~ProcessSnapshot() {
  Saved& s = *saved_;
  FileReplaceSeams() = s.replaceSeams;
  WritableCheck() = s.writableCheck;
  TXaudioPlayer::SetEngineLoader(s.engineLoader);
  TRegistry::OnStoreProblem = s.storeProblem;
  TRegistry::OnStoreSetAside = s.storeSetAside;
  TRegistry::OnStoreUnusable = s.storeUnusable;
  ShellOpenCommand() = s.shellOpenCommand;
  PowerOffCommand() = s.powerOffCommand;
  InstanceLockTempRoot() = s.instanceLockTempRoot;
  UpdateServerAddress() = s.updateServer;
  UpdateCaFile() = s.updateCa;
  UpdatePublicKey() = s.updateKey;
  UpdateProgramFile() = s.updateProgram;
  UpdateLimits() = s.updateLimits;
  UpdateDeadlines() = s.updateDeadlines;
  // Restores the hook only in a test program that defines it, the same check used when saving.
  if (&UpdaterVerifiedHook != nullptr) UpdaterVerifiedHook = s.updaterVerified;
  FormatSettings() = s.formatSettings;

  // Only what changed is set again: a variable set anew is a fresh copy the C library keeps.
  for (const auto& [name, value] : Environment())
    if (!s.environment.count(name)) unsetenv(name.c_str());
  // The environment is read again after the unsets. setenv is then called only for a saved
  // variable that is now missing or has a different value.
  const std::map<std::string, std::string> now = Environment();
  for (const auto& [name, value] : s.environment) {
    auto found = now.find(name);
    if (found == now.end() || found->second != value) setenv(name.c_str(), value.c_str(), 1);
  }
  // A failure to return to the saved folder is swallowed, since a throw from a destructor would
  // end the process.
  std::error_code ignored;
  std::filesystem::current_path(s.currentFolder, ignored);
  umask(s.fileModeMask);
}

// Creates prog, work, config and run under Root(), and points the XDG config, runtime and data
// variables into it. The data folder itself is not created here.
WindowHome::WindowHome(const std::string& prefix) : folder_(prefix) {
  for (const char* sub : {"/prog", "/work", "/config", "/run"}) std::filesystem::create_directories(Root() + sub);
  setenv("XDG_CONFIG_HOME", (Root() + "/config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (Root() + "/run").c_str(), 1);
  setenv("XDG_DATA_HOME", (Root() + "/data").c_str(), 1);
  // The working folder changes last, after WorkDir's folder has been created.
  std::filesystem::current_path(WorkDir());
}
