// Start with the desktop: the switch "开机自动运行" (the tray item and the check box, always in
// step), the autostart entry, and the kept session file: written after each change worth keeping,
// once per return to the event loop, and restored at the next start.
#include "session/Session.h"

#include <cstdint>
#include <cstring>

#include "app/Unit_Tamiro.h"
#include "app/Unit_Var.h"
#include "platform/os/AppId.h"
#include "platform/os/Registry.h"
#include "platform/os/VersionInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/Text.h"
#include "platform/rtl/TextFile.h"
#include "session/AutostartEntry.h"
#include "session/SessionFile.h"

namespace {

const char* const kAutostartValue = "Kjyx";  // "true" or "false"; missing is off

struct SessionState {
  StartKind kind = StartKind::ByUser;
  bool on = false;            // the switch as stored; both controls show it
  bool writePending = false;  // a write waits for the next return to the event loop
  bool restoring = false;     // the kept rows are going in; nothing to write back yet
  bool resumeStart = false;   // the kept schedule was started
  bool writeFailed = false;   // reported once until a write succeeds again
  int keptCheckedCount = 0;   // the ticked rows when the last change was noted
  std::uint64_t generation = 0;  // a write posted by an earlier run does nothing
};
SessionState state;

bool StoredSwitch() {
  TRegistry registry(RootKey::HKEY_USERS);
  if (!registry.OpenKey(kSettingsKey, OpenMode::ExistingOnly)) return false;
  return registry.ReadString(kAutostartValue) == "true";
}

void StoreSwitch(bool on) {
  TRegistry registry(RootKey::HKEY_USERS);
  registry.OpenKey(kSettingsKey, OpenMode::CreateIfMissing);
  registry.WriteString(kAutostartValue, on ? "true" : "false");
  registry.CloseKey();
}

}  // namespace

StartKind StartKindOf(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] && std::strcmp(argv[i], kAutostartArgument) == 0) return StartKind::AtLogin;
  return StartKind::ByUser;
}

void ResetSession(StartKind kind) {
  std::uint64_t generation = state.generation + 1;
  state = SessionState{};
  state.kind = kind;
  state.generation = generation;
}

std::string AutostartProgram() {
  std::string file = ProgramFile();
  if (file.empty() || Application->ProgramDir.empty()) return "";
  return Application->ProgramDir + file.substr(file.rfind('/') + 1);
}

void TFrm_Tamiro::HideAtLogin() {
  // Before anything shows: hidden to the tray, or minimised where the desktop has none.
  if (state.kind == StartKind::AtLogin) TrayIcon1->Minimize();
}

void TFrm_Tamiro::ShowAutostart(bool on) {
  Chk_Kjyx->SetChecked(on);
  numkj->SetChecked(on);
}

void TFrm_Tamiro::RestoreSession() {
  try {
    state.on = StoredSwitch();
  } catch (const Exception& error) {
    Application->ShowException(error);  // a value we cannot read counts as off
    state.on = false;
  }
  ShowAutostart(state.on);
  if (!state.on) return;

  const std::string path = SessionFilePath();
  KeptSession kept;
  try {
    kept = ReadSessionFile(path);
  } catch (const SessionUnreadable& error) {
    std::string text = "上次保存的闹钟列表无法恢复：\r\n" + path + "\r\n原因：" + error.what();
    if (!error.Missing) {
      std::string aside;
      text += SetFileAside(path, aside) ? "\r\n已改名保留为：\r\n" + aside : "\r\n（无法改名保留）";
    }
    text += "\r\n闹钟列表从空列表开始。";
    // Told once the window is up, as the settings store does.
    Application->GetBackend().Post([text, generation = state.generation] {
      if (!Application || generation != state.generation) return;
      Application->MessageBox(Application->MainForm, text, "闹钟列表无法恢复", MB_OK | MB_ICONWARNING);
    });
    KeepSession();  // a sound file from now on
    return;
  }
  state.restoring = true;
  for (const AlarmRecord& record : kept.Records) record.ToRow(*List_Tamiro->Add());
  state.restoring = false;
  state.keptCheckedCount = List_Tamiro->CheckedCount();
  state.resumeStart = kept.Started;
  AppendLogLine("已恢复上次的闹钟列表，共读入 " + IntToStr(static_cast<long long>(kept.Records.size())) + " 条记录．",
                LogVariant::CreateIfMissing);
}

void TFrm_Tamiro::ResumeSession() {
  if (!state.on) return;
  RecordCount = List_Tamiro->Count();  // the start-up set the count of an empty list
  if (state.resumeStart) {
    state.resumeStart = false;
    Btn_Start->Click();
  }
}

void TFrm_Tamiro::KeepSession() {
  if (!state.on || state.restoring || state.writePending) return;
  state.writePending = true;
  // One write for a whole burst of changes ("全选" over every row), at the next return to the loop.
  Application->GetBackend().Post([generation = state.generation] {
    if (generation != state.generation || !state.writePending || !Frm_Tamiro) return;
    Application->Guard([] { Frm_Tamiro->WriteSession(); });
  });
}

void TFrm_Tamiro::SessionRowChanged(TItemChange change) {
  // Only text and ticks are kept: a row merely selected changes nothing in the file.
  const int checked = List_Tamiro->CheckedCount();
  if (change == TItemChange::ctState && checked == state.keptCheckedCount) return;
  state.keptCheckedCount = checked;
  KeepSession();
}

void TFrm_Tamiro::WriteSession() {
  state.writePending = false;
  if (!state.on) return;
  try {
    WriteSessionFile(SessionFilePath(), SessionLines(*List_Tamiro, AlarmState == "Start"));
    state.writeFailed = false;
  } catch (const Exception&) {
    if (state.writeFailed) return;  // told already; the next write that works ends it
    state.writeFailed = true;
    throw;
  }
}

void TFrm_Tamiro::KeepSessionAtExit() {
  if (state.writePending) WriteSession();
}

void TFrm_Tamiro::SetAutostart(bool on) {
  const std::string entry = AutostartEntryPath();
  if (on) {
    std::string reason = WriteAutostartEntry(entry, AutostartProgram());
    if (!reason.empty()) {
      ShowAutostart(false);
      Application->MessageBox(this, "无法写入开机自动运行的启动项：\r\n" + entry + "\r\n原因：" + reason,
                              "开机自动运行", MB_OK | MB_ICONERROR);
      return;
    }
    try {
      StoreSwitch(true);
    } catch (...) {
      RemoveAutostartEntry(entry);
      ShowAutostart(false);
      throw;
    }
    state.on = true;
    state.keptCheckedCount = List_Tamiro->CheckedCount();
    ShowAutostart(true);
    AppendLogLine("已设置开机自动运行，下次登录时将恢复闹钟列表．", LogVariant::CreateIfMissing);
    WriteSession();
    return;
  }
  std::string reason = RemoveAutostartEntry(entry);
  if (!reason.empty()) {
    ShowAutostart(true);
    Application->MessageBox(this, "无法删除开机自动运行的启动项：\r\n" + entry + "\r\n原因：" + reason,
                            "开机自动运行", MB_OK | MB_ICONERROR);
    return;
  }
  state.on = false;
  state.writePending = false;
  ShowAutostart(false);
  DeleteFile(SessionFilePath());
  StoreSwitch(false);
  AppendLogLine("已取消开机自动运行．", LogVariant::CreateIfMissing);
}

void TFrm_Tamiro::Chk_KjyxChange(TObject*) { SetAutostart(Chk_Kjyx->Checked()); }
void TFrm_Tamiro::numkjClick(TObject*) { SetAutostart(!state.on); }
