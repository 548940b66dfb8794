// The online update check: compares the program file with the published release, brings the
// updater up to date, starts it once its signature holds for its release, and closes the window
// so that it can replace the program.
#include "update/UpdateCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include "app/FilePlaces.h"
#include "app/Unit_Tamiro.h"
#include "platform/os/HttpClient.h"
#include "platform/os/ProgramFile.h"
#include "platform/os/Signature.h"
#include "platform/os/VersionInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/Text.h"
#include "update/SignedUpdater.h"
#include "update/UpdateSeams.h"

namespace {

constexpr const char* kProgramPage = "/Soft/Update/Tamiro/Kdsh.htm";
constexpr const char* kUpdaterPage = "/Soft/Update/Tamiro/chis.htm";
constexpr const char* kUpdater = "/Soft/Update/Tamiro/Update.exe";

// The release key. Its secret half is kept by whoever makes releases, never in the sources;
// tools/tamiro_sign signs an updater with it.
constexpr const char* kReleasePublicKey = "XicQY+KjEI3zdgRedKEQfv+OATcH+Jpl5hQzDzQCbZM=";

// Set while a check runs: the tray item can start one while the button is disabled, and two
// checks would share the one client and could both start the updater.
bool checkRunning = false;

// GETs one resource of the server with the window kept alive, taking at most limit bytes. On
// failure tells the user and gives the button back; false then, and the check ends. When the
// program is closing the request is abandoned and nothing more is said.
bool Fetch(TFrm_Tamiro& form, const char* path, std::size_t limit, int deadlineMs, std::string& body) {
  form.IdAntiFreeze1->OnlyWhenIdle = false;
  form.IdHTTP1->CaFile = UpdateCaFile();
  form.IdHTTP1->MaxResponseSize = limit;
  form.IdHTTP1->RequestTimeout = deadlineMs;
  try {
    form.IdHTTP1->Get(UpdateServerAddress() + path, body);
    return true;
  } catch (const EIdException&) {
    if (Application->Terminated()) return false;
    Application->MessageBox(&form, "连接服务器失败.", Application->Title, MB_OK);
    form.Btn_ExeUpdate->SetEnabled(true);
    return false;
  }
}

// The file's last-write time in local time, to the whole second, written and read back the way
// the program reads its own date texts. nullopt when the file cannot be found.
std::optional<TDateTime> LocalFileTime(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  std::tm local{};
  if (!localtime_r(&st.st_mtime, &local)) return std::nullopt;
  TDateTime value = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                    EncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec);
  return StrToDateTime(FormatDateTime("yyyy/mm/dd HH:mm:ss", value));
}

// Whether the local file is older than the published time. A missing file is older than any,
// so a missing updater is fetched.
bool OlderThan(const std::string& path, TDateTime published) {
  std::optional<TDateTime> local = LocalFileTime(path);
  return !local || *local < published;
}

// Whether the release's signature holds for these bytes published under that date: the date
// is signed with them, so an old release's updater cannot pass for a newer one.
bool UpdaterVerifies(std::string_view bytes, TDateTime published, const std::string& signature) {
  int year, month, day, hour, minute, second, millisecond;
  DecodeDate(published, year, month, day);
  DecodeTime(published, hour, minute, second, millisecond);
  std::optional<std::string> date = ReleaseDateText(year, month, day, hour, minute, second);
  return date && SignatureVerifies(UpdaterSignedMessage(*date, bytes), signature, UpdatePublicKey());
}

// An updater that is not the release's own is never started: the user hears why and may try again.
void RefuseUpdater(TFrm_Tamiro& form) {
  Application->MessageBox(&form, "升级程序未通过校验，已取消升级．", Application->Title, MB_OK | MB_ICONERROR);
  form.Btn_ExeUpdate->SetEnabled(true);
}

// Starts the updater from the file that was opened and verified, by its descriptor, so no path
// is looked up between the check and the start; it is known by its name beside the program.
void StartVerified(OpenedProgram& opened, const std::string& checkedPath, const std::string& updater) {
  if (&UpdaterVerifiedHook != nullptr && UpdaterVerifiedHook) UpdaterVerifiedHook(checkedPath);
  MakeRunnable(opened.Fd());
  Application->GetBackend().StartProgramFile(opened.Fd(), updater);
}

// Keeps a verified download beside the program for the next check. Whatever lies there that
// the next check would not take (a link, a FIFO, an empty folder, another user's file, one
// others may write or nobody may run) goes first, so the new file is made afresh: never
// written through a link, its mode its own. The updater already runs: a failure here only
// means a download next time.
void KeepUpdater(const std::string& updater, std::string_view bytes) {
  struct stat st {};
  if (::lstat(updater.c_str(), &st) == 0 &&
      (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 ||
       (st.st_mode & S_IXUSR) == 0))
    S_ISDIR(st.st_mode) ? ::rmdir(updater.c_str()) : ::unlink(updater.c_str());  // a folder only when empty
  ReplaceFileWith(updater, bytes, SyncMode::SyncToDisk, 0755);
}

}  // namespace

std::string& UpdateServerAddress() {
  static std::string address = "https://update.example.com";
  return address;
}

std::string& UpdateCaFile() {
  static std::string path;
  return path;
}

std::string& UpdatePublicKey() {
  static std::string key = kReleasePublicKey;
  return key;
}

UpdateSizeLimits& UpdateLimits() {
  static UpdateSizeLimits limits;
  return limits;
}

UpdateTimeLimits& UpdateDeadlines() {
  static UpdateTimeLimits limits;
  return limits;
}

int UpdaterDeadlineMs() {
  const UpdateTimeLimits& times = UpdateDeadlines();
  const std::size_t rate = times.UpdaterBytesPerSecond > 0 ? times.UpdaterBytesPerSecond : 1;
  const unsigned long long ms = static_cast<unsigned long long>(times.UpdaterBaseMs) +
                                static_cast<unsigned long long>(UpdateLimits().Updater) * 1000 / rate;
  return ms > 24ull * 3600 * 1000 ? 24 * 3600 * 1000 : static_cast<int>(ms);
}

std::string& UpdateProgramFile() {
  static std::string path;
  return path;
}

std::string UpdateProgramPath() { return UpdateProgramFile().empty() ? ProgramFile() : UpdateProgramFile(); }

std::string UpdateSectionName() {
  std::string path = UpdateProgramPath();
  return path.substr(path.rfind('/') + 1);
}

void TFrm_Tamiro::Btn_ExeUpdateClick(TObject*) {
  if (checkRunning) return;
  checkRunning = true;
  struct EndOfCheck {
    ~EndOfCheck() { checkRunning = false; }
  } endOfCheck;

  const std::string dir = WriteDir();
  Btn_ExeUpdate->SetEnabled(false);

  // Each reply is saved only once it has arrived completely, so a failure leaves the old file.
  std::string page;
  if (!Fetch(*this, kProgramPage, UpdateLimits().Page, UpdateDeadlines().PageMs, page)) return;
  ReplaceFileBytes(dir + "/Update/Update.ini", page, SyncMode::SyncToDisk);
  TIniFile programPage(dir + "/Update/Update.ini");
  TDateTime published = StrToDateTime(programPage.ReadString(UpdateSectionName(), "DateTime"));

  if (!OlderThan(UpdateProgramPath(), published)) {
    Application->MessageBox(this, "你使用已经是最新版的Velora,无需升级", "已经是最新版", MB_OK | MB_ICONINFORMATION);
    Btn_ExeUpdate->SetEnabled(true);
    return;
  }
  if (Application->MessageBox(this, "网络上有新版本的Velora，是否升级？", "发现新版", MB_YESNO | MB_ICONINFORMATION) !=
      IDYES) {
    Btn_ExeUpdate->SetEnabled(true);
    return;
  }

  std::string updaterPage;
  if (!Fetch(*this, kUpdaterPage, UpdateLimits().Page, UpdateDeadlines().PageMs, updaterPage)) return;
  ReplaceFileBytes(dir + "chis.ini", updaterPage, SyncMode::SyncToDisk);
  TIniFile updaterIni(dir + "chis.ini");
  TDateTime updaterPublished = StrToDateTime(updaterIni.ReadString("chis", "Update_DateTime"));
  const std::string signature = updaterIni.ReadString("chis", "Update_Signature");

  // An updater published before the running program is an old release's, whatever it carries.
  std::optional<TDateTime> programTime = LocalFileTime(UpdateProgramPath());
  if (programTime && !(*programTime < updaterPublished)) return RefuseUpdater(*this);

  // Whoever answers for the server, or put a file beside the program, must not get it run: the
  // updater's bytes must carry the release's signature for its date, and what was verified is
  // the open file that is started. One on disk that fails is no dead end: the published one is
  // fetched as if there were none.
  const std::string updater = dir + "Update.exe";
  if (!OlderThan(updater, updaterPublished)) {
    OpenedProgram onDisk = OpenProgramFile(updater, UpdateLimits().Updater);
    if (onDisk.Taken() && UpdaterVerifies(onDisk.Bytes(), updaterPublished, signature)) {
      StartVerified(onDisk, updater, updater);
      Close();
      return;
    }
  }

  // A download is verified in a private file of ours and started from there, so nobody can
  // swap it; only then does it take the place of the file beside the program.
  std::string program;
  if (!Fetch(*this, kUpdater, UpdateLimits().Updater, UpdaterDeadlineMs(), program)) return;
  PrivateProgramCopy copy(PrivateCopyParent(dir), "Update.exe", program, UpdateLimits().Updater);
  if (!copy.Opened().Taken())
    throw EFCreateError(Format("Cannot create file \"%s\". %s", copy.Path().c_str(), std::strerror(copy.Error())));
  if (!UpdaterVerifies(copy.Opened().Bytes(), updaterPublished, signature)) return RefuseUpdater(*this);
  StartVerified(copy.Opened(), copy.Path(), updater);
  KeepUpdater(updater, program);
  Close();
}
