// The wake and the missed alarms on the real window, the real clocks and the real helper beside
// the test program: the helper's timer stands a minute before the next record and moves after a
// ring, is gone after Stop, and a program that stands still across a due second says so.
#include <QMessageBox>
#include <QTimer>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "QtFixture.h"
#include "app/Unit_Var.h"
#include "platform/os/WakeTimer.h"

namespace {

class QtWakeTest : public QtTest {
 protected:
  static TListItem* AddDaily(TFrm_Tamiro& f, TDateTime at, const char* event) {
    TListItem* row = f.List_Tamiro->Add();
    row->SetCaption(FormatDateTime("HH:NN:SS", at));
    row->SubItems.Assign({"每天都响", event, ""});
    row->SetChecked(true);
    ++RecordCount;
    return row;
  }
  static bool Logged(TFrm_Tamiro& f, const std::string& start) {
    for (const std::string& line : f.Memo_Log->Lines.Items())
      if (line.size() > 22 && line.compare(22, start.size(), start) == 0) return true;
    return false;
  }
  static pid_t HelperPid() {
    auto* wake = dynamic_cast<HelperWakeTimer*>(Ui().Wake());
    return wake ? wake->HelperPid() : -1;
  }
  // The helper's wake timer: its clock and the seconds left, or "" when it holds none.
  static std::string TimerOf(pid_t pid) {
    for (int fd = 3; fd < 16; ++fd) {
      std::ifstream in("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
      std::stringstream text;
      text << in.rdbuf();
      if (text.str().find("clockid:") != std::string::npos) return text.str();
    }
    return "";
  }
  static long long SecondsLeft(pid_t pid) {
    std::string info = TimerOf(pid);
    size_t at = info.find("it_value: (");
    return at == std::string::npos ? -1 : std::stoll(info.substr(at + 11));
  }
};

TEST_F(QtWakeTest, TheHelpersTimerStandsAMinuteBeforeTheNextRecordMovesAfterARingAndGoesAtStop) {
  if (geteuid() != 0) GTEST_SKIP() << "the helper in the build folder has no capability; root's helper may";
  TFrm_Tamiro& f = StartMainWindow();
  const TDateTime now = Now();
  AddDaily(f, now + 3 / 86400.0, "");
  AddDaily(f, now + 2 / 24.0, "");  // two hours on
  f.Btn_Start->Click();
  ASSERT_EQ(AlarmState, "Start");
  ASSERT_TRUE(Logged(f, "下次闹钟前将自动唤醒电脑（" + TimeStamp(WholeSeconds(now + 3 / 86400.0) - 60 / 86400.0) + "）．"))
      << f.Memo_Log->Lines.Items().back();
  const pid_t helper = HelperPid();
  ASSERT_GT(helper, 0);
  EXPECT_NE(TimerOf(helper).find("clockid: 8"), std::string::npos);

  ASSERT_TRUE(RunUntil([&] { return Logged(f, "闹钟响了"); }, 8000));
  RunFor(200);
  EXPECT_EQ(HelperPid(), helper) << "moved, not started anew";
  const long long left = SecondsLeft(helper);
  EXPECT_GT(left, 2 * 3600 - 60 - 120);
  EXPECT_LE(left, 2 * 3600 - 60);

  f.Btn_Stop->Click();
  EXPECT_EQ(HelperPid(), -1);
  EXPECT_EQ(TimerOf(helper), "") << "the helper and its timer are gone";
}

TEST_F(QtWakeTest, AProgramThatStoodStillAcrossADueSecondTellsOfItInTheBoxAndTheLog) {
  TFrm_Tamiro& f = StartMainWindow();
  const TDateTime due = WholeSeconds(Now() + 5 / 86400.0);
  AddDaily(f, due, "喝水");
  f.Btn_Start->Click();
  ASSERT_EQ(AlarmState, "Start");
  RunFor(1000);  // a tick or more before the stall, seconds before the due one
  // The user-interface thread stands still across the due second, as a stopped program would.
  std::this_thread::sleep_for(std::chrono::milliseconds(7000));

  std::string text, caption;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (QMessageBox* box = OpenBox()) {
      text = box->text().toStdString();
      caption = box->windowTitle().toStdString();
      box->done(QMessageBox::Ok);
    }
  });
  watcher.start(50);
  EXPECT_TRUE(RunUntil([&] { return !text.empty(); }, 5000));
  watcher.stop();
  EXPECT_EQ(caption, "错过闹钟");
  EXPECT_EQ(text, "电脑休眠或程序暂停期间错过了 1 个闹钟：\n" + TimeStamp(due) + "，该【喝水】了");
  EXPECT_TRUE(Logged(f, "错过闹钟：" + TimeStamp(due) + "，该【喝水】了．"));
  EXPECT_FALSE(Logged(f, "闹钟响了")) << "a passed second never rings late";
  f.Btn_Stop->Click();
}

}  // namespace
