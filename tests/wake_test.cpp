// Waking the computer for the next alarm and telling of alarms that could not ring, on the virtual
// clock: a sleep, a stopped program and a clock set by hand, and the wake's moves.
#include <algorithm>
#include <optional>

#include "TamiroFixture.h"
#include "platform/os/WakeTimer.h"
#include "records/AlarmRecord.h"

namespace {

// Information boxes in these cases are expected with an OK button and the information icon.
const int kInfo = MB_OK | MB_ICONINFORMATION;

class WakeTest : public TamiroTest {
 protected:
  void Arm() {
    // ASSERT_EQ in a void helper returns only from Arm, so the calling test carries on after a
    // failure.
    F().Btn_Start->UserClick();
    ASSERT_EQ(AlarmState, "Start");
  }
  std::vector<std::string> Messages(const std::string& prefix) const {
    std::vector<std::string> found;
    // rfind(m, 0) == 0 keeps only the lines that start with prefix.
    for (const std::string& m : LogMessages())
      if (m.rfind(prefix, 0) == 0) found.push_back(m);
    return found;
  }
  std::vector<std::string> Rings() const { return Messages("闹钟响了"); }
  std::vector<std::string> Missed() const { return Messages("错过闹钟"); }
  static std::vector<std::string> Stamps(const std::vector<std::optional<TDateTime>>& moments) {
    std::vector<std::string> stamps;
    // A cleared moment becomes "none", so requests to remove the wake appear in the list.
    for (const auto& m : moments) stamps.push_back(m ? TimeStamp(*m) : "none");
    return stamps;
  }
};

// How the clock moves across the records' seconds.
enum class Move { Sleep, Stall, SetClock };

TEST_F(WakeTest, RecordsPassedInASleepOrAStallAreToldNeverRungAndAClockSetLosesNothing) {
  const struct {
    const char* what;
    Move move;
    bool lost;
  } cases[] = {{"the computer sleeps", Move::Sleep, true},
               {"the program is stopped", Move::Stall, true},
               {"the clock is set forward", Move::SetClock, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts again at 07:55:00 with a once-only record at 08:00, a daily one at 08:03
    // and an unarmed daily one at 08:04.
    StartAt("2026-03-02 07:55:00");
    AddRow("2026-03-02 08:00:00", RingMode::kOnce, "开会", "", true);
    AddRow("08:03:00", RingMode::kEveryDay, "", "", true);
    AddRow("08:04:00", RingMode::kEveryDay, "不响", "", false);  // not armed
    Arm();
    // After one second the clock reads 07:55:01. Ten more minutes land at 08:05:01, past all three
    // records.
    Advance(1000);
    const int64_t tenMinutes = 600000;
    if (c.move == Move::Sleep) Ui().Sleep(tenMinutes);
    if (c.move == Move::Stall) Ui().Stall(tenMinutes);
    // Setting the clock to the same 08:05:01 is not a lost stretch, so nothing is reported missed.
    if (c.move == Move::SetClock) Ui().SetNow(Moment("2026-03-02 08:05:01"));
    // The OK answer is queued before the tick that opens the box.
    if (c.lost) Ui().AnswerBox(IDOK);
    Advance(1000);

    EXPECT_TRUE(Rings().empty());
    EXPECT_EQ(Sound().LastEngine(), nullptr) << "nothing played";
    // The count stays 2: the missed once-only record stays armed and checked, and the unarmed
    // record is never counted.
    EXPECT_EQ(ActiveCount, 2);
    EXPECT_TRUE(F().List_Tamiro->Item(0)->Checked());
    EXPECT_EQ(AlarmState, "Start");
    if (!c.lost) {
      EXPECT_TRUE(Missed().empty());
      EXPECT_TRUE(Ui().Boxes.empty());
      continue;
    }
    EXPECT_EQ(Missed(), (std::vector<std::string>{"错过闹钟：2026-03-02 08:00:00，该【开会】了．",
                                                  "错过闹钟：2026-03-02 08:03:00．"}));
    ASSERT_EQ(Ui().Boxes.size(), 1u);
    ExpectBox(0, "电脑休眠或程序暂停期间错过了 2 个闹钟：\n2026-03-02 08:00:00，该【开会】了\n2026-03-02 08:03:00",
              "错过闹钟", kInfo);
    // The ticks go on as before and tell nothing again.
    Advance(5000);
    // Later ticks open no second box and log no further missed lines.
    EXPECT_EQ(Ui().Boxes.size(), 1u);
    EXPECT_EQ(Missed().size(), 2u);
  }
}

TEST_F(WakeTest, ADailyRecordMissedOnSeveralDaysIsOneLineWithItsCount) {
  StartAt("2026-03-02 07:00:00");
  AddRow("07:15:00", RingMode::kEveryDay, "吃药", "", true);
  AddRow("2026-03-04 12:00:00", RingMode::kOnce, "", "", true);
  Arm();
  Advance(1000);
  // The sleep runs from 07:00:01 on the 2nd to 07:10 on the 5th, passing 07:15 on the 2nd, 3rd and
  // 4th. That gives one line naming the last of them, with a count of 3.
  Ui().Sleep(Ms("2026-03-05 07:10:00") - Ui().NowMs());
  Ui().AnswerBox(IDOK);
  Advance(1000);
  EXPECT_EQ(Missed(), (std::vector<std::string>{"错过闹钟：2026-03-04 07:15:00，该【吃药】了（共 3 次）．",
                                                "错过闹钟：2026-03-04 12:00:00．"}));
  ExpectBox(0,
            "电脑休眠或程序暂停期间错过了 2 个闹钟：\n2026-03-04 07:15:00，该【吃药】了（共 3 次）\n"
            "2026-03-04 12:00:00",
            "错过闹钟", kInfo);
  // It still rings on the next morning.
  Ui().AnswerBox(IDOK);
  // Tomorrow's 07:15 falls five minutes after waking and rings as usual.
  AdvanceTo("2026-03-05 07:15:00");
  EXPECT_EQ(Rings(), std::vector<std::string>{"闹钟响了，该吃药了．"});
}

TEST_F(WakeTest, TheBoxNamesTheFirstTenAndTheLogAll) {
  StartAt("2026-03-02 07:00:00");
  for (int minute = 10; minute < 22; ++minute)
    AddRow("07:" + std::to_string(minute) + ":00", RingMode::kEveryDay, "事" + std::to_string(minute), "", true);
  Arm();
  Advance(1000);
  Ui().Sleep(3600000);
  Ui().AnswerBox(IDOK);
  Advance(1000);
  EXPECT_EQ(Missed().size(), 12u);
  EXPECT_EQ(Missed().back(), "错过闹钟：2026-03-02 07:21:00，该【事21】了．");
  std::string text = "电脑休眠或程序暂停期间错过了 12 个闹钟：";
  // The box names only 07:10 to 07:19 and ends with a line of dots, while the log carries all
  // twelve.
  for (int minute = 10; minute < 20; ++minute)
    text += "\n2026-03-02 07:" + std::to_string(minute) + ":00，该【事" + std::to_string(minute) + "】了";
  ExpectBox(0, text + "\n……", "错过闹钟", kInfo);
}

TEST_F(WakeTest, AStretchLostWhileTheBoxIsOpenGoesToTheLogAlone) {
  StartAt("2026-03-02 07:55:00");
  AddRow("08:00:00", RingMode::kEveryDay, "甲", "", true);
  AddRow("08:20:00", RingMode::kEveryDay, "乙", "", true);
  Arm();
  Advance(1000);
  Ui().Sleep(600000);  // to 08:05:01
  bool slept = false;
  // Once the clock reaches 08:05:10, after the first box has opened, the listener puts the
  // computer to sleep again, past the 08:20 record.
  Ui().AddClockListener([&](int64_t nowMs) {
    if (!slept && nowMs >= Ms("2026-03-02 08:05:10")) {
      slept = true;
      Ui().Sleep(1200000);  // while the box is open, to 08:25:10
    }
  });
  Ui().AnswerBox(IDOK, 1300000);
  Advance(1000);
  EXPECT_TRUE(slept);
  EXPECT_EQ(Missed(), (std::vector<std::string>{"错过闹钟：2026-03-02 08:00:00，该【甲】了．",
                                                "错过闹钟：2026-03-02 08:20:00，该【乙】了．"}));
  // The second stretch's loss is logged only, so one box is all that opens.
  EXPECT_EQ(Ui().Boxes.size(), 1u);
  Advance(5000);
  EXPECT_EQ(Ui().Boxes.size(), 1u);
}

TEST_F(WakeTest, TheWakeComesAMinuteEarlyAndTheRecordRingsInItsSecond) {
  StartAt("2026-03-02 07:00:00");
  auto& wake = Ui().OfferWake();
  AddRow("08:00:00", RingMode::kEveryDay, "起床", "", true);
  Arm();
  // The wake sits one minute before the record.
  EXPECT_EQ(Stamps({wake.Moment}), std::vector<std::string>{"2026-03-02 07:59:00"});
  EXPECT_EQ(LogMessages().back(), "下次闹钟前将自动唤醒电脑（2026-03-02 07:59:00）．");
  // Asleep until the wake; up 30 s later, the tick runs again before the second comes.
  Ui().Sleep(Ms("2026-03-02 07:59:30") - Ui().NowMs());
  Ui().AnswerBox(IDOK);
  AdvanceTo("2026-03-02 08:00:00");
  EXPECT_EQ(Rings(), std::vector<std::string>{"闹钟响了，该起床了．"});
  EXPECT_TRUE(Missed().empty());
  ExpectBox(0, "时间到了,该【起床】了", "闹铃", kInfo);
  // After the ring the wake moves to one minute before tomorrow's 08:00.
  EXPECT_EQ(Stamps({wake.Moment}), std::vector<std::string>{"2026-03-03 07:59:00"});
}

TEST_F(WakeTest, TheWakeMovesWithRingsTheClockAndTheDayAndGoesAtStop) {
  StartAt("2026-03-02 07:00:00");
  auto& wake = Ui().OfferWake();
  AddRow("08:00:00", RingMode::kEveryDay, "", "", true);
  // The once-only 07:30 record comes first, so the first request is 07:29:00.
  AddRow("2026-03-02 07:30:00", RingMode::kOnce, "", "", true);
  Arm();
  Advance(5000);  // ticks that change nothing ask nothing
  // Going back a day makes 08:00 on the 1st the next record, and the wake moves to 07:59 that day.
  Ui().SetNow(Moment("2026-03-01 07:45:00"));  // back a day
  Advance(1000);
  // At 07:29:58 on the 2nd the once-only 07:30 is next again, which gives 07:29.
  Ui().SetNow(Moment("2026-03-02 07:29:58"));
  Advance(2000);  // the once-only record rings
  Ui().SetNow(Moment("2026-03-02 07:59:59"));
  Advance(1000);  // the daily one rings
  F().Btn_Stop->UserClick();
  Advance(5000);
  // There is one request for each change of the next record and a final clear at Stop; ticks where
  // nothing changes add none.
  EXPECT_EQ(Stamps(wake.Requests),
            (std::vector<std::string>{"2026-03-02 07:29:00", "2026-03-01 07:59:00", "2026-03-02 07:29:00",
                                      "2026-03-02 07:59:00", "2026-03-03 07:59:00", "none"}));
  EXPECT_EQ(wake.Moment, std::nullopt);
  EXPECT_EQ(Messages("下次闹钟前").size(), 1u) << "later moves are not logged";
}

TEST_F(WakeTest, ARecordComingWithinSevenDaysAtTheTurnOfTheDayGetsItsWake) {
  StartAt("2026-03-06 23:59:50");
  auto& wake = Ui().OfferWake();
  // At arming the record is seven days and five seconds away and gets no wake. Ten seconds later
  // the day has turned, it lies within seven days, and the wake is set a minute early at 23:58:55.
  AddRow("2026-03-13 23:59:55", RingMode::kOnce, "", "", true);
  Arm();
  // Either no request at all or a single clear is accepted.
  EXPECT_TRUE(wake.Requests.empty() || wake.Requests == std::vector<std::optional<TDateTime>>{std::nullopt});
  EXPECT_TRUE(Messages("下次闹钟前").empty()) << "nothing to wake for";
  EXPECT_TRUE(Messages("无法设定").empty());
  AdvanceTo("2026-03-07 00:00:01");
  EXPECT_EQ(Stamps({wake.Moment}), std::vector<std::string>{"2026-03-13 23:58:55"});
}

TEST_F(WakeTest, AWakeThatCannotBeSetIsToldOnceAndTheScheduleRingsAsBefore) {
  StartAt("2026-03-02 07:59:00");
  auto& wake = Ui().OfferWake();
  // Refusal makes the offered wake timer's Set answer with kNoPermission.
  wake.Refusal = HelperWakeTimer::kNoPermission;
  AddRow("08:00:00", RingMode::kEveryDay, "", "", true);
  Arm();
  EXPECT_EQ(LogMessages().back(), "无法设定唤醒电脑：没有唤醒电脑的权限，电脑休眠时闹钟不会响．");
  AdvanceTo("2026-03-02 08:00:05");
  EXPECT_EQ(Rings(), std::vector<std::string>{"闹钟响了，没有设定提醒事件．"});
  EXPECT_EQ(Messages("无法设定").size(), 1u);
  EXPECT_GE(wake.Requests.size(), 2u) << "the moved wake is asked for again, silently";
}

TEST_F(WakeTest, TheWakeGoesWithTheSelfStopAndTheProgramsEnd) {
  StartAt("2026-03-02 07:59:00");
  auto& wake = Ui().OfferWake();
  AddRow("2026-03-02 07:59:30", RingMode::kOnce, "", "", true);
  Arm();
  EXPECT_TRUE(wake.Moment.has_value());
  // This once-only record is the only armed one. After it rings the alarm stops itself and the
  // wake is cleared.
  AdvanceTo("2026-03-02 07:59:30");
  EXPECT_EQ(AlarmState, "Stop");
  EXPECT_EQ(wake.Moment, std::nullopt);

  AddRow("09:00:00", RingMode::kEveryDay, "", "", true);
  Arm();
  EXPECT_TRUE(wake.Moment.has_value());
  // Quitting clears the wake just as Stop does.
  Quit();
  EXPECT_EQ(wake.Moment, std::nullopt);
}

}  // namespace
