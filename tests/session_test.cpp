// Starting with the desktop: the switch "开机自动运行" on its two controls, the autostart entry,
// the kept list written after each change and restored (and started) at the next start.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "KilledSave.h"
#include "TamiroFixture.h"
#include "TestSupport.h"
#include "platform/os/Registry.h"
#include "platform/rtl/FileReplace.h"
#include "records/AlarmRecord.h"
#include "session/AutostartEntry.h"
#include "session/SessionFile.h"

namespace fs = std::filesystem;

namespace {

// The exact log texts that the checks below compare against. kOnLine is logged when the switch
// turns on, kOffLine when it turns off, and kWelcome is the first message of every start.
const char* const kOnLine = "已设置开机自动运行，下次登录时将恢复闹钟列表．";
const char* const kOffLine = "已取消开机自动运行．";
const char* const kWelcome = "(程序运行)欢迎使用Velora！";

// Helpers that act on the switch through its controls the way a user would, read back the stored
// switch and the kept file, and count how often the kept file is replaced.
class SessionTest : public TamiroTest {
 protected:
  // The kept list lives under Root(), so each check of its existence or bytes looks only at this
  // run's own tree.
  std::string SessionPath() const { return Root() + "/data/tamiro/session.List"; }
  std::string EntryPath() const { return Root() + "/config/autostart/com.example.Tamiro.desktop"; }

  // The user unfolds the window and turns to the page that holds the check box.
  void ShowSwitchPage() {
    // Btn_Sz is clicked only when the height is not 443, so a window already at that height is
    // left as it is before the page is chosen.
    if (F().Height() != 443) F().Btn_Sz->UserClick();
    F().xz->UserSelectPage(3);
  }
  void ToggleSwitch() {
    ShowSwitchPage();
    F().Chk_Kjyx->UserToggle();
  }
  // The stored switch, as the settings store holds it.
  std::string StoredSwitch() {
    // The key is opened read-only, so reading never creates it. The two markers let a check tell a
    // missing key from a key without Kjyx. The off-by-default check expects "<missing>", so the
    // key exists but holds no Kjyx value.
    TRegistry registry(RootKey::HKEY_USERS);
    if (!registry.OpenKeyReadOnly(".DEFAULT\\Software\\Korvelund\\Tamiro")) return "<no key>";
    return registry.ValueExists("Kjyx") ? registry.ReadString("Kjyx") : "<missing>";
  }
  void ExpectSwitchShown(bool on) {
    // The check box and the tray item must always agree, so every check of the switch looks at
    // both controls.
    EXPECT_EQ(F().Chk_Kjyx->Checked(), on);
    EXPECT_EQ(F().numkj->Checked(), on);
  }
  // The kept file as it would be for these rows: "保存"'s sections, then ours.
  static std::string KeptBytes(const std::vector<AlarmRecord>& records, bool started) {
    std::vector<std::string> lines;
    // Each row is numbered by its position from 0. The "rows out of order" case further down shows
    // that a file whose first section is [1] is refused.
    for (size_t i = 0; i < records.size(); ++i) records[i].AddListLines(lines, static_cast<int>(i));
    lines.push_back("[VeloraSession]");
    lines.push_back(started ? "AlarmStarted=true" : "AlarmStarted=false");
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return Gbk(text);
  }
  bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // Counts the replacements of the kept file from now on.
  int& CountSessionWrites() {
    // The counter is static so the lambda, which captures nothing, can still reach it after this
    // method returns. It is reset on each call, and the caller keeps the reference to see later
    // counts.
    static int writes;
    writes = 0;
    FileReplaceSeams().hook = [](ReplaceStep step, const std::string& temp) {
      // Only the step just before the rename is counted, and only for temp names that mention
      // session.List, so one count means one full replacement of the kept file and the settings
      // store is never counted.
      if (step == ReplaceStep::BeforeRename && temp.find("session.List") != std::string::npos) ++writes;
    };
    return writes;
  }
};

// With the switch never turned on, adding, starting and restarting leave no data folder and no
// autostart folder, Kjyx is never stored, and the list comes back empty and unstarted.
TEST_F(SessionTest, OffByDefaultAndNothingOfTheSwitchIsWritten) {
  StartAt("2026-03-02 08:00:00");
  ExpectSwitchShown(false);
  F().Btn_Sz->UserClick();
  AddRow("08:30:00", RingMode::kEveryDay, "", "", true);
  F().Btn_Start->UserClick();
  Ui().ProcessMessages();
  RestartAt("2026-03-02 08:01:00");
  // The data folder is absent as a whole, not merely the kept file.
  EXPECT_FALSE(fs::exists(Root() + "/data")) << "no kept list while the switch is off";
  EXPECT_FALSE(fs::exists(Root() + "/config/autostart"));
  EXPECT_EQ(StoredSwitch(), "<missing>");
  EXPECT_EQ(F().List_Tamiro->Count(), 0);
  EXPECT_EQ(AlarmState, "");
}

// The switch is turned on, rows are added and the alarm is started. The next StartAt begins
// without Quit, so only what the loop-return write left on disk can bring the list and its started
// state back.
TEST_F(SessionTest, TheListAndTheStartedScheduleComeBackAfterTheProcessIsKilled) {
  StartAt("2026-03-02 08:00:00");
  ToggleSwitch();
  ExpectSwitchShown(true);
  EXPECT_EQ(StoredSwitch(), "true");
  EXPECT_EQ(LogMessages().back(), kOnLine);
  // Turning the switch on writes the kept file at once, holding no rows and a started flag of
  // false.
  EXPECT_EQ(FileBytes(SessionPath()), KeptBytes({}, false)) << "written at once when switched on";
  EXPECT_NE(FileBytes(EntryPath()).find("Exec="), std::string::npos);

  // The user adds a daily record for 08:01:00 and one for the evening, ticks the first, starts.
  F().xz->UserSelectPage(1);
  // The sound path is read back from nzls after this call, so the expected rows use whatever text
  // the control ends up holding.
  F().nzls->SetText(WriteWav(WorkDir() + "/ring.wav", 500));
  F().xz->UserSelectPage(0);
  F().sRadioButton1->UserClick();
  F().DateTime_Time->SetTime(StrToTime("08:01:00"));
  F().Btn_Add->UserClick();
  F().DateTime_Time->SetTime(StrToTime("20:00:00"));
  F().Btn_Add->UserClick();
  // Only the first row is ticked, so the expected rows pair true with the first row and false with
  // the second.
  F().List_Tamiro->UserCheck(0, true);
  F().Btn_Start->UserClick();
  ASSERT_EQ(AlarmState, "Start");
  const std::string sound = F().nzls->Text();
  const std::vector<AlarmRecord> rows{{"08:01:00", RingMode::kEveryDay, "", sound, true},
                                      {"20:00:00", RingMode::kEveryDay, "", sound, false}};
  // Writes happen only on the return to the event loop, so until this call the file still holds
  // the empty list written at switch-on.
  Ui().ProcessMessages();  // the next return to the event loop
  EXPECT_EQ(FileBytes(SessionPath()), KeptBytes(rows, true));

  // Killed: no farewell, nothing flushed at the end. The desktop starts it again at login.
  SetStartKind(StartKind::AtLogin);
  StartAt("2026-03-02 08:00:30");
  ExpectSwitchShown(true);
  ASSERT_EQ(F().List_Tamiro->Count(), 2);
  EXPECT_EQ(RowCells(0), (std::vector<std::string>{"08:01:00", RingMode::kEveryDay, "", sound}));
  EXPECT_TRUE(F().List_Tamiro->Item(0)->Checked());
  EXPECT_FALSE(F().List_Tamiro->Item(1)->Checked());
  EXPECT_EQ(RecordCount, 2);
  EXPECT_EQ(AlarmState, "Start");
  EXPECT_FALSE(F().Btn_Start->Enabled());
  // An enabled numzz shows that the restore went through the same start path as Btn_Start.
  EXPECT_TRUE(F().numzz->Enabled()) << "started as the button starts it, the tray's stop item included";
  std::vector<std::string> log = LogMessages();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], kWelcome);
  EXPECT_EQ(log[1], "已恢复上次的闹钟列表，共读入 2 条记录．");
  EXPECT_EQ(log.back(), "闹钟已经启动．");
  EXPECT_FALSE(Ui().WindowShown) << "started by the desktop: hidden to the tray";
  EXPECT_FALSE(Ui().TaskbarButtonShown);

  // One second past the restored record's time, its ring message is the last log entry, so the
  // restored schedule really runs.
  AdvanceTo("2026-03-02 08:01:01");
  EXPECT_EQ(LogMessages().back(), "闹钟响了，没有设定提醒事件．") << "the restored record rings in its second";
}

// Quit must write a change that never reached the event loop. Otherwise the tick would be lost and
// the next start would restore an unticked row.
TEST_F(SessionTest, TheProgramsOwnExitKeepsTheLastChange) {
  StartAt("2026-03-02 08:00:00");
  ToggleSwitch();
  AddRow("09:00:00", RingMode::kWeekdays, "开会", "a.mp3", false);
  F().List_Tamiro->UserCheck(0, true);  // no return to the loop before the exit
  Quit();
  // The row was added unticked but is expected ticked, and the started flag is false because
  // Btn_Start was never clicked.
  EXPECT_EQ(FileBytes(SessionPath()), KeptBytes({{"09:00:00", RingMode::kWeekdays, "开会", "a.mp3", true}}, false));
  StartAt("2026-03-02 08:05:00");
  EXPECT_EQ(F().List_Tamiro->Count(), 1);
  EXPECT_EQ(AlarmState, "") << "kept unstarted, so not started";
  EXPECT_TRUE(Ui().WindowShown) << "started by the user: the window shows";
}

// In each step an action writes nothing at once and exactly s.writes times on the next loop
// return. Only a selection writes nothing, and after delete and clear the file holds an empty
// unstarted list.
TEST_F(SessionTest, EachKindOfChangeIsWrittenAndASelectionIsNot) {
  StartAt("2026-03-02 08:00:00");
  ToggleSwitch();
  F().xz->UserSelectPage(0);
  F().sRadioButton1->UserClick();  // every day, so the picked time is never past
  // Counting starts after the switch is on, so the write made at switch-on is not counted.
  int& writes = CountSessionWrites();
  const struct {
    const char* change;
    std::function<void()> act;
    int writes;
  } steps[] = {
      {"add", [&] { F().Btn_Add->UserClick(); }, 1},
      {"add another", [&] { F().Btn_Add->UserClick(); }, 1},
      {"select a row", [&] { F().List_Tamiro->UserSelect(1); }, 0},
      {"tick", [&] { F().List_Tamiro->UserCheck(1, true); }, 1},
      {"start", [&] { F().Btn_Start->UserClick(); }, 1},
      {"stop from the tray", [&] { F().numzz->UserClick(); }, 1},
      {"untick", [&] { F().List_Tamiro->UserCheck(1, false); }, 1},
      {"delete", [&] { F().Btn_del->UserClick(); }, 1},
      {"clear", [&] { F().Btn_Clear->UserClick(); }, 1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.change);
    // The counter is reset so each step is judged on its own writes.
    writes = 0;
    s.act();
    EXPECT_EQ(writes, 0) << "not before the return to the loop";
    Ui().ProcessMessages();
    EXPECT_EQ(writes, s.writes);
  }
  EXPECT_EQ(FileBytes(SessionPath()), KeptBytes({}, false));
}

// Ticking all 100000 rows with Chk_Qx changes every row, yet exactly one write follows on the next
// loop return and none on a second return with nothing changed.
TEST_F(SessionTest, SelectAllOverAHundredThousandRowsIsWrittenOnce) {
  StartAt("2026-03-02 08:00:00");
  ToggleSwitch();
  for (int i = 0; i < 100000; ++i) AddRow("08:30:00", RingMode::kEveryDay, "", "s.mp3");
  // The write caused by the adds is flushed first so it is not counted.
  Ui().ProcessMessages();
  int& writes = CountSessionWrites();
  F().Chk_Qx->UserToggle();
  ASSERT_EQ(F().List_Tamiro->CheckedCount(), 100000);
  EXPECT_EQ(writes, 0);
  Ui().ProcessMessages();
  EXPECT_EQ(writes, 1);
  Ui().ProcessMessages();
  EXPECT_EQ(writes, 1);
  KeptSession kept = ReadSessionFile(SessionPath());
  ASSERT_EQ(kept.Records.size(), 100000u);
  // The last record is ticked, which shows the single write came after every row had been checked.
  EXPECT_TRUE(kept.Records.back().Checked);
}

// Turning the switch off from the check box at once deletes the entry and the kept file and stores
// "false" rather than leaving Kjyx missing. A later change writes nothing, and the next start
// shows only the welcome message and no box.
TEST_F(SessionTest, TurningItOffRemovesTheEntryAndTheListAndTheNextStartIsAsBefore) {
  StartAt("2026-03-02 08:00:00");
  F().numkj->UserClick();  // from the tray
  ExpectSwitchShown(true);
  AddRow("08:30:00", RingMode::kEveryDay, "", "", true);
  F().Btn_Start->UserClick();
  Ui().ProcessMessages();
  ASSERT_TRUE(fs::exists(EntryPath()));
  ASSERT_TRUE(fs::exists(SessionPath()));

  ToggleSwitch();  // off, from the check box
  ExpectSwitchShown(false);
  EXPECT_EQ(LogMessages().back(), kOffLine);
  EXPECT_FALSE(fs::exists(EntryPath()));
  EXPECT_FALSE(fs::exists(SessionPath()));
  EXPECT_EQ(StoredSwitch(), "false");
  // Stopping the alarm is a change that would be written if the switch were on, so it shows that
  // nothing is written once the switch is off.
  F().Btn_Stop->UserClick();
  Ui().ProcessMessages();
  EXPECT_FALSE(fs::exists(SessionPath())) << "nothing is kept any more";

  RestartAt("2026-03-02 08:01:00");
  ExpectSwitchShown(false);
  EXPECT_EQ(F().List_Tamiro->Count(), 0);
  EXPECT_EQ(AlarmState, "");
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{kWelcome}));
  EXPECT_TRUE(Ui().Boxes.empty());
}

// A hand-written kept file holds two once-only records that are already past and a started flag of
// true. The restore starts them both, and by 09:00 the schedule has neither rung nor stopped
// itself.
TEST_F(SessionTest, AKeptStartedScheduleOfPastOnceOnlyRecordsStartsAndNeverRings) {
  StartAt("2026-03-02 08:00:00");
  F().numkj->UserClick();
  // Quit writes the kept file itself, so the hand-made bytes are written only after it.
  Quit();
  const std::vector<AlarmRecord> past{{"2026-03-01 09:00:00", RingMode::kOnce, "昨天", "", true},
                                      {"2026-03-02 07:59:00", RingMode::kOnce, "", "", true}};
  WriteBytes(SessionPath(), KeptBytes(past, true));
  StartAt("2026-03-02 08:00:00");
  ASSERT_EQ(F().List_Tamiro->Count(), 2);
  EXPECT_TRUE(F().List_Tamiro->Item(0)->Checked());
  EXPECT_TRUE(F().List_Tamiro->Item(1)->Checked());
  EXPECT_EQ(AlarmState, "Start");
  EXPECT_EQ(ActiveCount, 2);
  AdvanceTo("2026-03-02 09:00:00");
  EXPECT_EQ(AlarmState, "Start") << "a past moment never comes, so the schedule never stops itself";
  EXPECT_EQ(LogMessages().back(), "闹钟已经启动．");
  EXPECT_TRUE(F().List_Tamiro->Item(0)->Checked());
}

// The kept started flag is true but no row is ticked. The restore shows the same box as Btn_Start
// does and stays unstarted, yet the row itself is still loaded.
TEST_F(SessionTest, AKeptListOfNoTickedRowIsRefusedAsTheButtonRefusesIt) {
  StartAt("2026-03-02 08:00:00");
  F().numkj->UserClick();
  Quit();
  WriteBytes(SessionPath(), KeptBytes({{"08:30:00", RingMode::kEveryDay, "", "", false}}, true));
  // This queues the answer for a box that appears during the start itself.
  AnswerBoxAtStart(IDOK);
  StartAt("2026-03-02 08:00:00");
  ExpectBox(0, "请至少选中一条记录！", "选择", MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(AlarmState, "");
  EXPECT_EQ(F().List_Tamiro->Count(), 1);
}

// Each unusable file is reported in one box after the first loop return, naming its reason.
// Set-aside files are renamed to the first free .corrupt-N, and a missing file has no rename part.
// Afterwards a readable empty list is written.
TEST_F(SessionTest, AKeptFileThatCannotBeUsedIsToldOnceSetAsideAndTheListStartsEmpty) {
  const struct {
    const char* kind;
    std::function<void(const std::string& path)> make;
    const char* reason;
    bool setAside;
  } cases[] = {
      {"not GBK", [](const std::string& p) { WriteBytes(p, "[0]\r\nFNxfs=\xff\xff\r\n"); }, "文件不是 GBK 编码的文本",
       true},
      {"cut short", [](const std::string& p) { WriteBytes(p, "[0]\r\nFDatetime=08:00:00\r\n"); }, "文件内容不完整", true},
      {"a bad flag", [](const std::string& p) { WriteBytes(p, "[VeloraSession]\r\nAlarmStarted=yes\r\n"); },
       "文件内容不完整", true},
      {"rows out of order",
       [](const std::string& p) { WriteBytes(p, "[1]\r\nFNxfs=周末\r\n[VeloraSession]\r\nAlarmStarted=false\r\n"); },
       "文件中的记录不是本程序保存的样子", true},
      {"missing", [](const std::string&) {}, "文件不存在", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    StartAt("2026-03-02 08:00:00");
    // Only the first case has to turn the switch on; later starts read the stored "true".
    if (StoredSwitch() != "true") F().numkj->UserClick();
    Quit();
    // Leftovers from the previous case are cleared and a .corrupt-1 is planted, so the rename must
    // skip to -2 and must never overwrite an earlier file.
    fs::remove(SessionPath());
    fs::remove(SessionPath() + ".corrupt-2");
    WriteBytes(SessionPath() + ".corrupt-1", "an earlier one");
    c.make(SessionPath());
    const std::string bad = FileBytes(SessionPath());
    AnswerBoxAtStart(IDOK);
    StartAt("2026-03-02 08:00:00");
    EXPECT_EQ(F().List_Tamiro->Count(), 0);
    // The box is deferred until the window is up, so none is shown before ProcessMessages.
    EXPECT_TRUE(Ui().Boxes.empty()) << "told once the window is up";
    Ui().ProcessMessages();
    std::string text = "上次保存的闹钟列表无法恢复：\r\n" + SessionPath() + "\r\n原因：" + c.reason;
    if (c.setAside) text += "\r\n已改名保留为：\r\n" + SessionPath() + ".corrupt-2";
    text += "\r\n闹钟列表从空列表开始。";
    ExpectBox(0, text, "闹钟列表无法恢复", MB_OK | MB_ICONWARNING);
    EXPECT_EQ(Ui().Boxes.size(), 1u);
    if (c.setAside) {
      EXPECT_EQ(FileBytes(SessionPath() + ".corrupt-2"), bad);
    }
    EXPECT_EQ(FileBytes(SessionPath() + ".corrupt-1"), "an earlier one") << "never over another";
    // After the box, the kept file is rewritten as an empty unstarted list, so the next start
    // finds a readable file.
    EXPECT_EQ(FileBytes(SessionPath()), KeptBytes({}, false)) << "a sound file again";
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{kWelcome}));
    Quit();
  }
}

// A plain file sits where the autostart folder would be. Writing the entry fails with the system's
// reason, and both controls, the stored switch, the kept file and the log all stay as they were
// with the switch off.
TEST_F(SessionTest, AnEntryThatCannotBeWrittenIsToldAndTheSwitchStaysOff) {
  StartAt("2026-03-02 08:00:00");
  WriteBytes(Root() + "/config/autostart", "a file where the folder should be");
  Ui().AnswerBox(IDOK);
  ToggleSwitch();
  ExpectBox(0, "无法写入开机自动运行的启动项：\r\n" + EntryPath() + "\r\n原因：Not a directory", "开机自动运行",
            MB_OK | MB_ICONERROR);
  ExpectSwitchShown(false);
  EXPECT_EQ(StoredSwitch(), "<missing>");
  EXPECT_FALSE(fs::exists(Root() + "/data/tamiro/session.List"));
  EXPECT_FALSE(Contains(LogMessages(), kOnLine));
}

// A failing write of the kept file is reported once and later failures stay silent. After a write
// succeeds, the next failure is reported again.
TEST_F(SessionTest, AKeptListThatCannotBeWrittenIsToldOnceUntilAWriteWorksAgain) {
  StartAt("2026-03-02 08:00:00");
  F().numkj->UserClick();
  fs::remove_all(Root() + "/data");
  // A file in place of the data folder makes creating the kept file fail.
  WriteBytes(Root() + "/data", "a file where the folder should be");
  Ui().AnswerBox(IDOK);
  AddRow("08:30:00", RingMode::kEveryDay);
  Ui().ProcessMessages();
  ASSERT_EQ(Ui().Boxes.size(), 1u);
  ExpectErrorReport(Ui().Boxes[0], "Cannot create file \"" + SessionPath() + "\". Not a directory");
  AddRow("09:30:00", RingMode::kEveryDay);
  Ui().ProcessMessages();
  EXPECT_EQ(Ui().Boxes.size(), 1u) << "told once";
  // With the blocker gone, the next write succeeds and holds all three rows, because every write
  // carries the whole list.
  fs::remove(Root() + "/data");
  AddRow("10:30:00", RingMode::kEveryDay);
  Ui().ProcessMessages();
  EXPECT_EQ(ReadSessionFile(SessionPath()).Records.size(), 3u) << "nothing lost";
  fs::remove_all(Root() + "/data");
  WriteBytes(Root() + "/data", "broken again");
  Ui().AnswerBox(IDOK);
  // A tick is a change, so it brings on a write that now fails again.
  F().List_Tamiro->UserCheck(0, true);
  Ui().ProcessMessages();
  EXPECT_EQ(Ui().Boxes.size(), 2u) << "broken again after it worked: that is news";
  fs::remove(Root() + "/data");
}

// The steps switch between the tray item and the check box. After each step both controls and the
// existence of the entry must match.
TEST_F(SessionTest, TheTrayItemAndTheCheckBoxStayInStep) {
  StartAt("2026-03-02 08:00:00");
  EXPECT_TRUE(F().numkj->Checkable);
  const struct {
    const char* by;
    std::function<void()> act;
    bool on;
  } steps[] = {
      {"tray on", [&] { F().numkj->UserClick(); }, true},
      {"box off", [&] { ToggleSwitch(); }, false},
      {"box on", [&] { ToggleSwitch(); }, true},
      {"tray off", [&] { F().numkj->UserClick(); }, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.by);
    s.act();
    ExpectSwitchShown(s.on);
    EXPECT_EQ(fs::exists(EntryPath()), s.on);
  }
  // The last step left the switch off, so this click turns it on, and the restart must show it on
  // from the stored value.
  F().numkj->UserClick();
  RestartAt("2026-03-02 08:01:00");
  ExpectSwitchShown(true);  // shown from the stored switch at the next start
}

TEST_F(SessionTest, StartedByTheDesktopTheWindowStaysHidden) {
  const struct {
    StartKind kind;
    bool tray;
    bool shown, minimized;
  } cases[] = {
      {StartKind::ByUser, true, true, false},
      {StartKind::AtLogin, true, false, true},
      {StartKind::AtLogin, false, false, true},  // an ordinary minimised window where there is no tray
  };
  for (const auto& c : cases) {
    // Kind and tray are folded into one number for the trace label.
    SCOPED_TRACE(static_cast<int>(c.kind) * 10 + c.tray);
    SetStartKind(c.kind);
    SetTrayAvailable(c.tray);
    StartAt("2026-03-02 08:00:00");
    EXPECT_EQ(Ui().WindowShown, c.shown);
    EXPECT_EQ(Application->Minimized(), c.minimized);
    if (c.minimized) {
      // Called directly with a null sender, as the tray's show or hide item would call it.
      F().mnuShowHideClick(nullptr);
      EXPECT_TRUE(Ui().WindowShown) << "the tray brings it back";
    }
    Quit();
  }
}

// The opened file also carries a session section, yet only its two rows appear and the log reports
// two records.
TEST_F(SessionTest, ReadingAKeptFileReadsItsRecordsOnly) {
  StartAt("2026-03-02 08:00:00");
  const std::vector<AlarmRecord> rows{{"08:30:00", RingMode::kEveryDay, "喝水", "a.mp3", true},
                                      {"09:00:00", RingMode::kWeekend, "", "", false}};
  WriteBytes(WorkDir() + "/kept.List", KeptBytes(rows, true));
  Ui().AnswerFileDialog(WorkDir() + "/kept.List");
  F().Btn_List_Open->UserClick();
  ASSERT_EQ(F().List_Tamiro->Count(), 2);
  EXPECT_EQ(RowCells(1), (std::vector<std::string>{"09:00:00", RingMode::kWeekend, "", ""}));
  EXPECT_EQ(LogMessages().back(), "已成功读取数据至记录列表,共读入 2 条记录");
}

// In both layouts, the entry's Exec value is the program folder plus the running executable's
// name, quoted only when the path holds a space, followed by --autostart, and
// desktop-file-validate must accept the entry.
TEST_F(SessionTest, TheEntryNamesThisCopyAndPassesTheValidator) {
  // The entry must name the executable that is actually running, so its file name is taken from
  // /proc/self/exe.
  const std::string self = fs::read_symlink("/proc/self/exe").filename();
  const struct {
    const char* layout;
    std::string programDir;
  } layouts[] = {
      {"installed", Root() + "/usr/bin/"},
      {"portable", Root() + "/my alarm/"},
  };
  for (const auto& l : layouts) {
    SCOPED_TRACE(l.layout);
    SetProgramDir(l.programDir);
    fs::create_directories(l.programDir);
    StartAt("2026-03-02 08:00:00");
    F().numkj->UserClick();
    std::string text = FileBytes(EntryPath());
    // The offset of 6 skips the six characters of "\nExec=". The next find then cuts the value off
    // at its newline.
    std::string exec = text.substr(text.find("\nExec=") + 6);
    exec = exec.substr(0, exec.find('\n'));
    const std::string program = l.programDir + self;
    // The portable folder "my alarm" holds a space, so its expected Exec value is quoted, while
    // the installed one is not.
    EXPECT_EQ(exec, (program.find(' ') == std::string::npos ? program : "\"" + program + "\"") + " --autostart");
    // The validator's output goes to stderr, and a status of 0 requires the tool to run and exit
    // 0.
    int status = std::system(("desktop-file-validate '" + EntryPath() + "' >&2").c_str());
    EXPECT_EQ(status, 0);
    // The switch is turned back off so the next layout's click turns it on and writes a fresh
    // entry.
    F().numkj->UserClick();
    Quit();
  }
}

// Paths with every character the desktop-entry rules treat specially.
TEST(AutostartEntry, ExecCarriesAnyProgramPath) {
  // A space forces quotes. Inside quotes, a double quote, $ and ` each get a backslash, and then
  // every backslash is doubled, so a double quote becomes two backslashes and the quote, and one
  // backslash becomes four. A % is doubled whether quoted or not, and a newline cannot be written,
  // giving an empty result.
  const struct {
    std::string program, exec;
  } cases[] = {
      {"/usr/bin/tamiro", "/usr/bin/tamiro"},
      {"/home/u/闹钟/tamiro", "/home/u/闹钟/tamiro"},
      {"/home/u/my alarm/tamiro", "\"/home/u/my alarm/tamiro\""},
      {"/opt/a\"b/$x`y/tamiro", "\"/opt/a\\\\\"b/\\\\$x\\\\`y/tamiro\""},
      {"/opt/back\\slash/t", "\"/opt/back\\\\\\\\slash/t\""},
      {"/opt/100%/t", "/opt/100%%/t"},
      {"/opt/line\nbreak/t", ""},
  };
  std::string folder = MakeTempFolder("tamiro-entry");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(DesktopExecProgram(c.program), c.exec);
    // An empty Exec value means the entry text is empty, the write returns an error text and no
    // file is created.
    if (c.exec.empty()) {
      EXPECT_EQ(AutostartEntryText(c.program), "");
      EXPECT_NE(WriteAutostartEntry(folder + "/bad.desktop", c.program), "");
      EXPECT_FALSE(fs::exists(folder + "/bad.desktop"));
      continue;
    }
    std::string path = folder + "/com.example.Tamiro.desktop";
    // An empty string from the write means it succeeded.
    ASSERT_EQ(WriteAutostartEntry(path, c.program), "");
    EXPECT_EQ(std::system(("desktop-file-validate '" + path + "' >&2").c_str()), 0);
  }
  fs::remove_all(folder);
}

// A kill at any moment of a write leaves the old file or the new one, never a part.
TEST_F(SessionTest, AKilledWriteLeavesTheOldFileOrTheNew) {
  StartAt("2026-03-02 08:00:00");
  F().numkj->UserClick();
  for (int i = 0; i < 2000; ++i) AddRow("08:30:00", RingMode::kEveryDay, "提醒" + std::to_string(i), "s.mp3");
  Ui().ProcessMessages();
  const std::string old = FileBytes(SessionPath());
  // Ticking all rows changes only the memory; with no loop return, the disk still holds old, and
  // fresh is what a completed write must produce.
  F().Chk_Qx->UserToggle();
  const std::string fresh = KeptBytes([&] {
    std::vector<AlarmRecord> rows;
    for (int i = 0; i < 2000; ++i) rows.push_back({"08:30:00", RingMode::kEveryDay, "提醒" + std::to_string(i), "s.mp3", true});
    return rows;
  }(), false);
  for (bool nameless : {true, false}) {
    for (ReplaceStep step : {ReplaceStep::Writing, ReplaceStep::BeforeRename}) {
      // The trace label is the step's number plus 10 when nameless is on.
      SCOPED_TRACE(static_cast<int>(step) + 10 * nameless);
      FileReplaceSeams().namelessFiles = nameless;
      KilledSave killed = SaveKilledAt(step, [&] { F().WriteSession(); });
      ASSERT_TRUE(killed.diedAtStep);
      EXPECT_EQ(FileBytes(SessionPath()), old);
    }
  }
  // The seams are reset so the forked writers run without the kill hook.
  FileReplaceSeams() = ReplaceSeams{};

  // And killed by the system at moments nobody chose, while it writes again and again.
  std::mt19937 random(20261213);
  for (int round = 0; round < 12; ++round) {
    pid_t child = fork();
    // The child holds a copy of the all-ticked list and writes it forever, so it stops only when
    // it is killed. Each write it completes yields fresh.
    if (child == 0) {
      for (;;) F().WriteSession();
    }
    // The child is killed after a random wait of 0 to 30000 microseconds.
    usleep(std::uniform_int_distribution<int>(0, 30000)(random));
    kill(child, SIGKILL);
    // The child is reaped before the file is read, so it cannot write again during the check.
    waitpid(child, nullptr, 0);
    std::string now = FileBytes(SessionPath());
    EXPECT_TRUE(now == old || now == fresh) << "round " << round << ": " << now.size() << " bytes";
  }
  // The parent's own pending write on the loop return must leave fresh, whatever the children left
  // behind.
  Ui().ProcessMessages();
  EXPECT_EQ(FileBytes(SessionPath()), fresh);
  // The check requires that no file name in the folder starts with ".session" once the rounds are
  // over.
  for (const auto& entry : fs::directory_iterator(Root() + "/data/tamiro"))
    EXPECT_EQ(entry.path().filename().string().rfind(".session", 0), std::string::npos) << "left behind";
}

}  // namespace
