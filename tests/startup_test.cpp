// The window's start-up, folding, About links, close question and farewell.
#include "TamiroFixture.h"

#include "platform/rtl/Text.h"

namespace {

class StartupTest : public TamiroTest {};

TEST_F(StartupTest, OpensFoldedCentredAndCaptionedWithTheVersion) {
  StartAt("2026-03-02 08:15:30");
  EXPECT_EQ(F().Caption(), "Velora  V 1.2.0.105 正式版");
  EXPECT_EQ(F().Label3->Caption(), "V 1.2.0.105 正式版");
  EXPECT_EQ(F().Height(), 292);
  EXPECT_EQ(F().ClientWidth(), 534);
  EXPECT_EQ(F().Left(), (1920 - F().Width()) / 2);
  EXPECT_EQ(F().Top(), 200);
  EXPECT_EQ(F().sBar->Panels(0)->Text(), "现在时间：2026-03-02 08:15:30");
  EXPECT_EQ(F().DateTime_Date->Date(), Moment("2026-03-02 00:00:00"));
  EXPECT_EQ(FormatDateTime("HH:NN:SS", F().DateTime_Time->Time()), "08:15:30");
  EXPECT_EQ(F().nzls->Text(), ProgramDir() + "nl.mp3");
  EXPECT_EQ(F().zdls->Text(), ProgramDir() + "zd.mp3");
  EXPECT_FALSE(F().numzz->Enabled());
  EXPECT_TRUE(F().numqd->Enabled());
  EXPECT_EQ(F().ShutdownMode, TFrm_Tamiro::smNone);
}

TEST_F(StartupTest, CentresEvenOnAScreenNarrowerThanTheWindow) {
  struct Case {
    int screen, left;
  } cases[] = {{1920, (1920 - 542) / 2}, {1023, 240}, {541, 0}, {539, -1}, {100, -221}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    SetScreenWidth(c.screen);
    RestartAt("2026-03-02 08:00:00");
    EXPECT_EQ(F().Left(), c.left) << "rounded toward zero";
  }
}

// The screens users meet, in logical pixels (a 1920 × 1080 screen at 2× is 960 × 540), less
// their panels. The window keeps its place where it fits; where it would pass the bottom of the
// work area it moves up just enough, never above the area's top, and folding back returns it.
TEST_F(StartupTest, TheWindowKeepsItsPlaceWhereItFitsAndMovesUpWhereItWouldLeaveTheScreen) {
  struct Case {
    const char* screen;
    TRect area;
    int placed;  // where the window was put before it is unfolded
    int folded, unfolded;
  } cases[] = {
      {"1920x1080 at 1x, panel below", {0, 0, 1920, 1040}, 200, 200, 200},
      {"1920x1080 at 2x, bar above", {0, 32, 960, 540}, 200, 200, 97},
      {"1366x768 at 1.25x, panel below", {0, 0, 1093, 582}, 200, 200, 139},
      {"1366x768 at 1x, panel below", {0, 0, 1366, 728}, 200, 200, 200},
      {"exactly the unfolded height below 200", {0, 0, 1024, 643}, 200, 200, 200},
      {"one pixel short", {0, 0, 1024, 642}, 200, 200, 199},
      {"800x480 with a bar above", {0, 24, 800, 480}, 200, 188, 37},
      {"lower than the window", {0, 30, 640, 400}, 200, 108, 30},
      {"a second screen below the first", {0, 1080, 1920, 2120}, 1300, 1300, 1300},
      {"moved low on a 1080 screen", {0, 0, 1920, 1040}, 700, 700, 597},
      {"put above the work area, where it fits", {0, 100, 960, 540}, 50, 50, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    SetScreenWidth(c.area.Width());
    SetWorkArea(c.area);
    RestartAt("2026-03-02 08:00:00");
    EXPECT_EQ(F().Left(), (c.area.Width() - F().Width()) / 2) << "centred as before";
    if (c.placed != 200) F().SetTop(c.placed);
    EXPECT_EQ(F().Top(), c.folded) << "folded";
    F().Btn_Sz->UserClick();
    ASSERT_EQ(F().Height(), 443);
    EXPECT_EQ(F().Top(), c.unfolded) << "unfolded";
    EXPECT_EQ(F().PlacedTop(), c.placed);
    F().Btn_Sz->UserClick();
    ASSERT_EQ(F().Height(), 292);
    EXPECT_EQ(F().Top(), c.folded) << "folded back";
  }
}

// A move sideways or a resize keeps the place the window was moved up from; a new top is a new place.
TEST_F(StartupTest, OnlyANewTopIsANewPlace) {
  SetWorkArea({0, 0, 960, 540});
  StartAt("2026-03-02 08:00:00");
  F().Btn_Sz->UserClick();
  ASSERT_EQ(F().Top(), 97);
  F().SetLeft(10);
  F().SetClientSize(534, 407);
  EXPECT_EQ(F().Top(), 97);
  EXPECT_EQ(F().PlacedTop(), 200);
  F().SetTop(20);
  EXPECT_EQ(F().Top(), 20);
  F().Btn_Sz->UserClick();
  EXPECT_EQ(F().Top(), 20) << "a new place that fits folded and unfolded";
  EXPECT_EQ(F().Left(), 10);
}

// The user drags the window (the backend reports where its frame now stands); folding and
// unfolding keep that place, where it fits, and move it up only as far as the screen asks.
TEST_F(StartupTest, ADraggedWindowKeepsItsPlaceThroughFoldingAndStillFitsTheScreen) {
  struct Case {
    const char* drag;
    int left, top;  // where the user put the frame, folded
    int unfolded;   // the top unfolded
    int folded;     // the top folded back
  } cases[] = {
      {"up and to the left", 10, 20, 20, 20},
      {"low, where only the folded window fits", 300, 700, 597, 700},
      {"to the very bottom of the area", 300, 748, 597, 748},
      {"partly below the area: fitted from the next resize on", 300, 900, 597, 748},
      {"above the area's top", 300, -50, -50, -50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drag);
    SetWorkArea({0, 0, 1920, 1040});
    RestartAt("2026-03-02 08:00:00");
    F().UserMoved(c.left, c.top);
    EXPECT_EQ(F().Left(), c.left);
    EXPECT_EQ(F().Top(), c.top) << "the frame stands where it was dragged";
    EXPECT_EQ(F().PlacedTop(), c.top);
    F().Btn_Sz->UserClick();
    ASSERT_EQ(F().Height(), 443);
    EXPECT_EQ(F().Top(), c.unfolded) << "unfolded";
    EXPECT_EQ(F().Left(), c.left);
    F().Btn_Sz->UserClick();
    ASSERT_EQ(F().Height(), 292);
    EXPECT_EQ(F().Top(), c.folded) << "folded back";
    EXPECT_EQ(F().Left(), c.left);
  }
}

// The desktop reports also the moves the form made itself (the window shown where it was
// put): such a report is no new place, so folding back still returns to the place before.
TEST_F(StartupTest, TheWindowShownWhereTheFormPutItIsNoNewPlace) {
  SetWorkArea({0, 0, 960, 540});
  StartAt("2026-03-02 08:00:00");
  F().Btn_Sz->UserClick();
  ASSERT_EQ(F().Top(), 97);
  F().UserMoved(F().Left(), 97);
  EXPECT_EQ(F().PlacedTop(), 200);
  F().Btn_Sz->UserClick();
  EXPECT_EQ(F().Top(), 200) << "folded back to its place";

  F().UserMoved(F().Left() + 5, 200);  // dragged sideways only
  EXPECT_EQ(F().PlacedTop(), 200);
  F().Btn_Sz->UserClick();
  EXPECT_EQ(F().Top(), 97);
  F().UserMoved(F().Left(), 60);  // dragged up while unfolded: a new place
  F().Btn_Sz->UserClick();
  EXPECT_EQ(F().Top(), 60);
  EXPECT_EQ(F().PlacedTop(), 60);
}

TEST_F(StartupTest, SettingsButtonUnfoldsThenFoldsAndResetsTheEditor) {
  StartAt("2026-03-02 08:00:00");
  F().sRadioButton1->UserClick();
  F().Btn_Sz->UserClick();
  EXPECT_EQ(F().Height(), 443);
  EXPECT_EQ(F().ClientHeight(), 407);
  EXPECT_TRUE(F().sRadioButton1->Checked()) << "unfolding leaves the editor untouched";
  F().Btn_Sz->UserClick();
  EXPECT_EQ(F().Height(), 292);
  EXPECT_TRUE(F().sRadioButton2->Checked()) << "folding resets the editor";

  F().SetHeight(300);
  F().Btn_Sz->UserClick();
  EXPECT_EQ(F().Height(), 292) << "any other height counts as unfolded";
}

TEST_F(StartupTest, ClosingAsksOnlyWhileTheAlarmRuns) {
  StartAt("2026-03-02 08:00:00");
  struct Case {
    const char* state;
    int answer;  // 0: no question expected
    bool closes;
  } cases[] = {{"", 0, true}, {"Stop", 0, true}, {"Start", IDNO, false}, {"Start", IDYES, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " " + std::to_string(c.answer));
    AlarmState = c.state;
    Ui().Boxes.clear();
    if (c.answer) Ui().AnswerBox(c.answer);
    EXPECT_EQ(F().Close(), c.closes);
    if (c.answer) {
      ASSERT_EQ(Ui().Boxes.size(), 1u);
      EXPECT_EQ(Ui().Boxes[0].Text, "现在闹钟为启动状态，确定要退出吗？");
      EXPECT_EQ(Ui().Boxes[0].Caption, "确定退出");
      EXPECT_EQ(Ui().Boxes[0].Flags, MB_YESNO | MB_ICONINFORMATION);
    } else {
      EXPECT_TRUE(Ui().Boxes.empty());
    }
  }
}

TEST_F(StartupTest, TypingIntoTheInformationMemosChangesNothing) {
  StartAt("2026-03-02 08:00:00");
  F().xz->UserSelectPage(5);
  for (TMemo* memo : {F().Memo_Log, F().Memo_Update}) {
    SCOPED_TRACE(memo->Name());
    for (char32_t key : {U'a', U'闹', U'\b', U'\r', U'\x16' /* Ctrl+V */}) EXPECT_FALSE(memo->UserKeyPress(key));
  }
}

TEST_F(StartupTest, AboutLinksOpenTheirAddresses) {
  StartAt("2026-03-02 08:00:00");
  F().xz->UserSelectPage(6);
  for (TLabel* link : {F().sWebLabel1, F().sWebLabel2, F().sWebLabel3, F().sWebLabel4}) link->UserClick();
  EXPECT_EQ(Ui().ShellOpens, (std::vector<std::string>{
                                 "http://www.example.com",
                                 "mailto:hw@example.com",
                                 "mailto:velora@example.org",
                                 "http://wpa.example.net/msgrd?V=1&Uin=10001&Site=Harwen&Menu=yes",
                             }));
}

TEST_F(StartupTest, WelcomeAndFarewellReachTheLogFile) {
  StartAt("2026-03-02 08:00:00");
  Advance(5000);
  Quit();
  std::string log = LogBytes();
  EXPECT_NE(log.find(Gbk("[2026-03-02 08:00:00] (程序运行)欢迎使用Velora！\r\n")), std::string::npos);
  EXPECT_NE(log.find(Gbk("[2026-03-02 08:00:05] (程序退出)谢谢使用Velora！\r\n")), std::string::npos);
}

}  // namespace
