// Desktop notifications of a ring while the window is away: when one is sent and with what,
// its "停止铃声" stopping the ring, and its closing when the ring stops or its box closes.

#include <functional>
#include <string>
#include <vector>

#include "TamiroFixture.h"
#include "platform/audio/XaudioPlayer.h"
#include "records/AlarmRecord.h"

namespace {

const char* const kSilentRing = "闹钟响了，没有设定提醒事件．";

// Where the window is when the ring comes.
enum class Where { HiddenToTray, MinimisedWithoutTray, ShownWithoutTray, ShownWithTray };
// What rings: a record with a reminder, a record without one, the hourly chime.
enum class Ring { Reminder, Silent, Chime };

class NotificationTest : public TamiroTest {
 protected:
  // A process at 08:59:50 with a long sound, set to ring at 09:00:00 (the record armed or the
  // chime switched on while the user can reach the buttons), then the window put where asked.
  void Prepare(Ring ring, Where where) {
    StartAt("2026-03-02 08:59:50");
    sound_ = WriteWav(ProgramDir() + "ring.wav", 60000);
    F().zdls->SetText(sound_);
    // The chime's switch is remembered from one start to the next.
    if (F().Chk_Zd->Checked() != (ring == Ring::Chime)) F().Chk_Zd->UserToggle();
    if (ring != Ring::Chime) {
      AddRow("09:00:00", RingMode::kEveryDay, ring == Ring::Reminder ? "开会" : "", sound_, true);
      F().Btn_Start->UserClick();
    }
    Put(where);
  }
  void Put(Where where) {
    if (where != Where::HiddenToTray && where != Where::ShownWithTray) Ui().HasTray = false;
    if (where == Where::HiddenToTray) F().mnuShowHide->Click();
    if (where == Where::MinimisedWithoutTray) Application->UserMinimized();
    ASSERT_EQ(Ui().WindowShown, where == Where::ShownWithoutTray || where == Where::ShownWithTray);
  }
  // Prepares the ring and moves the clock past it; a box is answered after 2 s.
  void RingAt9(Ring ring, Where where) {
    Prepare(ring, where);
    if (ring != Ring::Silent) Ui().AnswerBox(IDOK, 2000);
    AdvanceTo("2026-03-02 09:00:00.500");
  }
  bool Ringing() { return Sound().LastEngine() && Sound().LastEngine()->Playing(); }
  const HeadlessBackend::Notification& Only() {
    EXPECT_EQ(Ui().Notifications.size(), 1u);
    return Ui().Notifications.back();
  }
  std::string sound_;
};

TEST_F(NotificationTest, ARingWhileTheWindowIsAwaySendsOneNotificationWithTheBoxsWords) {
  const struct {
    Ring ring;
    const char* summary;
    const char* body;
    TNotifyUrgency urgency;
  } rings[] = {
      {Ring::Reminder, "闹铃", "时间到了,该【开会】了", nuCritical},
      {Ring::Silent, "闹铃", kSilentRing, nuCritical},
      {Ring::Chime, "整点报时", "现在是09点整", nuNormal},
  };
  const struct {
    Where where;
    bool notified;
  } places[] = {
      {Where::HiddenToTray, true},
      {Where::MinimisedWithoutTray, true},
      {Where::ShownWithoutTray, true},  // nothing to hide into: the desktop is the one place to look
      {Where::ShownWithTray, false},
  };
  for (const auto& place : places) {
    for (const auto& r : rings) {
      SCOPED_TRACE(testing::Message() << "where " << static_cast<int>(place.where) << ", " << r.summary << " "
                                      << r.body);
      RingAt9(r.ring, place.where);
      EXPECT_TRUE(Ringing());
      if (!place.notified) {
        EXPECT_TRUE(Ui().Notifications.empty());
        continue;
      }
      const auto& n = Only();
      EXPECT_EQ(n.AppName, "Velora");
      EXPECT_EQ(n.AppIcon, "com.example.Tamiro");
      EXPECT_EQ(n.DesktopEntry, "com.example.Tamiro");
      EXPECT_EQ(n.Summary, r.summary);
      EXPECT_EQ(n.Body, r.body);
      EXPECT_EQ(n.Urgency, r.urgency);
      EXPECT_EQ(n.Action, "停止铃声");
      EXPECT_EQ(n.SentAtMs, Ms("2026-03-02 09:00:00"));
    }
  }
}

// The box and the notification say the same and go together; the sound goes on after both,
// as it does after the box alone. A ring without a box keeps its notification.
TEST_F(NotificationTest, ClosingTheBoxTakesTheNotificationAwayButTheSoundGoesOn) {
  for (Ring ring : {Ring::Reminder, Ring::Chime, Ring::Silent}) {
    SCOPED_TRACE(static_cast<int>(ring));
    Prepare(ring, Where::HiddenToTray);
    bool shownWhileBoxOpen = false;
    Ui().OnUnscriptedBox = [&](const HeadlessBackend::Box& box) {
      shownWhileBoxOpen = Ui().Notifications.size() == 1 && !Ui().Notifications[0].Closed &&
                          Ui().Notifications[0].Body == box.Text && Ui().Notifications[0].Summary == box.Caption;
    };
    AdvanceTo("2026-03-02 09:00:03");
    EXPECT_TRUE(Ringing());
    ASSERT_EQ(Ui().Notifications.size(), 1u);
    if (ring == Ring::Silent) {
      EXPECT_FALSE(Ui().Notifications[0].Closed);
      EXPECT_TRUE(Ui().Boxes.empty());
    } else {
      EXPECT_TRUE(shownWhileBoxOpen);
      EXPECT_TRUE(Ui().Notifications[0].Closed);
    }
  }
}

// "停止铃声" in the notification is the button's stop: the sound and the blinking end, the
// button turns off, the notification goes; inside an open box too.
TEST_F(NotificationTest, TheNotificationsActionStopsTheRing) {
  for (Ring ring : {Ring::Silent, Ring::Chime}) {
    SCOPED_TRACE(static_cast<int>(ring));
    Prepare(ring, Where::HiddenToTray);
    bool stoppedInsideTheBox = false;
    Ui().OnUnscriptedBox = [&](const HeadlessBackend::Box&) {
      Advance(1000);
      stoppedInsideTheBox = Ringing() && Ui().ChooseNotificationAction() && !Ringing();
    };
    if (ring == Ring::Chime) {
      AdvanceTo("2026-03-02 09:00:02");
      EXPECT_TRUE(stoppedInsideTheBox);
    } else {
      AdvanceTo("2026-03-02 09:00:00.500");
      ASSERT_TRUE(Ringing());
      EXPECT_TRUE(Ui().ChooseNotificationAction());
    }
    EXPECT_FALSE(Ringing());
    EXPECT_FALSE(F().Btn_StopNl->Enabled());
    EXPECT_EQ(F().TrayIcon1->Icons(), F().iglIcons1);
    EXPECT_TRUE(Ui().Notifications.back().Closed);
    EXPECT_FALSE(Ui().ChooseNotificationAction()) << "nothing left to choose";
    EXPECT_TRUE(Application->Minimized()) << "the window stays where it was";
  }
}

// Every way a ring ends takes its notification away.
TEST_F(NotificationTest, EveryStopOfTheRingClosesTheNotification) {
  const struct {
    const char* name;
    std::function<void()> stop;
  } stops[] = {
      {"the 停止铃声 button", [this] { F().Btn_StopNl->UserClick(); }},
      {"a preview of the chime", [this] { F().zdplay->UserClick(); }},
      {"the sound's end", [this] { Advance(62000); }},
  };
  for (const auto& s : stops) {
    SCOPED_TRACE(s.name);
    RingAt9(Ring::Silent, Where::HiddenToTray);
    ASSERT_EQ(Ui().Notifications.size(), 1u);
    Advance(2000);
    EXPECT_FALSE(Ui().Notifications[0].Closed);
    if (std::string(s.name) != "the sound's end") {
      F().mnuShowHide->Click();  // back from the tray, where the user can press
      F().xz->UserSelectPage(1);
      Advance(100);
    }
    s.stop();
    EXPECT_TRUE(Ui().Notifications[0].Closed);
    EXPECT_EQ(Ui().Notifications.size(), 1u) << "showing the window sends nothing";
  }
}

TEST_F(NotificationTest, AServerWithoutActionsGetsTheTextsAlone) {
  Prepare(Ring::Silent, Where::HiddenToTray);
  Ui().ServerShowsActions = false;
  AdvanceTo("2026-03-02 09:00:00.500");
  EXPECT_EQ(Only().Action, "");
  EXPECT_EQ(Only().Body, kSilentRing);
  EXPECT_FALSE(Ui().ChooseNotificationAction());
  EXPECT_TRUE(Ringing());
}

// Without a notification server the ring is what it always was: sound, blinking, box, log.
TEST_F(NotificationTest, WithoutAServerNothingElseChanges) {
  for (bool server : {true, false}) {
    SCOPED_TRACE(server);
    Prepare(Ring::Reminder, Where::HiddenToTray);
    Ui().HasNotificationServer = server;
    Ui().AnswerBox(IDOK, 2000);
    AdvanceTo("2026-03-02 09:00:00.500");
    Advance(3000);
    EXPECT_EQ(Ui().Notifications.size(), server ? 1u : 0u);
    EXPECT_TRUE(Ringing());
    EXPECT_TRUE(F().Btn_StopNl->Enabled());
    EXPECT_EQ(F().TrayIcon1->Icons(), F().iglIcons);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"时间到了,该【开会】了"});
    EXPECT_EQ(LogMessages().back(), "闹钟响了，该开会了．");
    F().Btn_StopNl->Click();
    EXPECT_FALSE(Ringing());
  }
}

// A notification the user dismissed is gone: its action no longer counts and nothing closes it again.
TEST_F(NotificationTest, ADismissedNotificationIsLeftAlone) {
  RingAt9(Ring::Silent, Where::HiddenToTray);
  Ui().DismissNotification();
  EXPECT_FALSE(F().Notifier1->Showing());
  EXPECT_FALSE(Ui().ChooseNotificationAction());
  EXPECT_TRUE(Ringing());
  F().Btn_StopNl->Click();
  EXPECT_FALSE(Ui().Notifications[0].Closed);
}

// A second ring while the first is shown replaces it; the program's end takes the last away.
TEST_F(NotificationTest, ALaterRingReplacesTheNotificationAndTheEndClosesIt) {
  Prepare(Ring::Silent, Where::ShownWithTray);
  AddRow("09:00:02", RingMode::kEveryDay, "", sound_, true);
  F().Btn_Stop->UserClick();
  F().Btn_Start->UserClick();
  Put(Where::HiddenToTray);
  AdvanceTo("2026-03-02 09:00:03");
  ASSERT_EQ(Ui().Notifications.size(), 2u);
  EXPECT_FALSE(Ui().Notifications[1].Closed);
  EXPECT_TRUE(Ringing());
  Quit();
  EXPECT_TRUE(Ui().Notifications[1].Closed);
}

}  // namespace
