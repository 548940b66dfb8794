// The snapshot every fixture holds: whatever a test changes for the whole process is as it was
// once the snapshot ends, so no test hands a hook, a variable or a folder to the next.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "ProcessSnapshot.h"
#include "TestSupport.h"
#include "app/FilePlaces.h"
#include "platform/audio/XaudioPlayer.h"
#include "platform/headless/VirtualAudioEngine.h"
#include "platform/os/PowerOff.h"
#include "platform/os/Registry.h"
#include "platform/os/Shell.h"
#include "platform/os/SingleInstance.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileReplace.h"
#include "update/UpdateCheck.h"
#include "update/UpdateSeams.h"

namespace {

namespace fs = std::filesystem;

// What the process holds for one setting, as text, so a change and its undoing can be compared.
std::string EnvText(const char* name) {
  const char* value = std::getenv(name);
  // A leading "=" tells a variable set to empty apart from an unset one: unset gives "(unset)",
  // empty gives "=".
  return value ? std::string("=") + value : "(unset)";
}
mode_t Umask() {
  // The mask can only be read by setting it, so it is set to 0 and then put straight back.
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

TEST(ProcessSnapshotTest, EverySettingATestChangesIsPutBack) {
  const TempFolder folder("tamiro-snapshot");
  struct Case {
    const char* name;
    std::function<std::string()> state;  // the setting as it stands, as text
    std::function<void()> change;
  };
  const Case cases[] = {
      {"file replacement seams",
       [] { return std::to_string(bool(FileReplaceSeams().hook)) + std::to_string(FileReplaceSeams().namelessFiles); },
       [] {
         FileReplaceSeams().hook = [](ReplaceStep, const std::string&) {};
         // Flipping the flag makes a difference whatever its value was before.
         FileReplaceSeams().namelessFiles = !FileReplaceSeams().namelessFiles;
       }},
      {"writable check", [] { return std::to_string(bool(WritableCheck())); },
       [] { WritableCheck() = [](const std::string&) { return false; }; }},
      {"sound engine loader",
       [] { return std::to_string(reinterpret_cast<std::uintptr_t>(TXaudioPlayer::CurrentEngineLoader().get())); },
       [] { TXaudioPlayer::SetEngineLoader(std::make_shared<VirtualEngineLoader>()); }},
      {"settings store reports",
       [] {
         return std::to_string(bool(TRegistry::OnStoreProblem)) + std::to_string(bool(TRegistry::OnStoreSetAside)) +
                std::to_string(bool(TRegistry::OnStoreUnusable));
       },
       [] {
         TRegistry::OnStoreProblem = [](const std::string&) {};
         TRegistry::OnStoreSetAside = [](const std::string&, const std::string&) {};
         TRegistry::OnStoreUnusable = [](const std::string&, const std::string&) {};
       }},
      {"shell open command", [] { return ShellOpenCommand(); }, [] { ShellOpenCommand() = "/bin/false"; }},
      {"power-off command", [] { return PowerOffCommand().empty() ? "" : PowerOffCommand().front(); },
       [] { PowerOffCommand() = {"/bin/false"}; }},
      {"lock folder root", [] { return InstanceLockTempRoot(); }, [] { InstanceLockTempRoot() = "/nowhere"; }},
      {"update check",
       [] {
         // All the update settings are joined into one text, so leaving any single field
         // unrestored fails the comparison.
         return UpdateServerAddress() + "|" + UpdateCaFile() + "|" + UpdatePublicKey() + "|" + UpdateProgramFile() + "|" +
                std::to_string(UpdateLimits().Page) + "|" + std::to_string(UpdateLimits().Updater) + "|" +
                std::to_string(UpdateDeadlines().PageMs) + "|" + std::to_string(UpdateDeadlines().UpdaterBaseMs) + "|" +
                std::to_string(UpdateDeadlines().UpdaterBytesPerSecond);
       },
       [] {
         UpdateServerAddress() = "https://127.0.0.1:1";
         UpdateCaFile() = "/ca.pem";
         UpdatePublicKey() = "key";
         UpdateProgramFile() = "/program";
         UpdateLimits() = {1, 2};
         UpdateDeadlines() = {3, 4, 5};
       }},
      {"date conventions", [] { return FormatSettings().ShortDateFormat + FormatSettings().LongDayNames[0]; },
       [] {
         FormatSettings().ShortDateFormat = "d/M/yyyy";
         FormatSettings().LongDayNames[0] = "Sunday";
       }},
      {"environment", [] { return EnvText("XDG_CONFIG_HOME") + EnvText("HOME") + EnvText("TAMIRO_SNAPSHOT_NEW"); },
       [] {
         setenv("XDG_CONFIG_HOME", "/elsewhere", 1);
         // Removing HOME and adding a variable that was never set show that the snapshot both
         // brings back a removed variable and drops an added one.
         unsetenv("HOME");
         setenv("TAMIRO_SNAPSHOT_NEW", "1", 1);
       }},
      {"current folder", [] { return fs::current_path().string(); },
       [&folder] { fs::current_path(folder.Path()); }},
      {"umask", [] { return std::to_string(Umask()); }, [] { umask(Umask() == 0 ? 077 : 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken before the snapshot exists, so the final comparison checks the snapshot's destructor
    // and nothing else.
    const std::string before = c.state();
    {
      ProcessSnapshot snapshot;
      c.change();
      // Without this, a change that did nothing would make the final check pass without testing
      // anything; the ASSERT ends the test at the first such case.
      ASSERT_NE(c.state(), before) << "the change must change something";
    }
    EXPECT_EQ(c.state(), before);
  }
}

// Only the test program that defines the updater's hook has it; the snapshot puts it back there.
TEST(ProcessSnapshotTest, TheUpdatersHookIsPutBackWhereItIsDefined) {
  // The address is null only when no part of this test program defines the hook, and the test is
  // skipped there.
  if (&UpdaterVerifiedHook == nullptr) GTEST_SKIP() << "this test program defines no updater hook";
  // Starting from an empty hook, the check after the scope shows it returned to empty rather than
  // keeping the lambda set inside.
  ASSERT_FALSE(UpdaterVerifiedHook);
  {
    ProcessSnapshot snapshot;
    UpdaterVerifiedHook = [](const std::string&) {};
  }
  EXPECT_FALSE(UpdaterVerifiedHook);
}

}  // namespace
