// The ring's desktop notification on Qt, against a notification server of the test's own on a
// private session bus (dbus-run-session): what the server gets, its "停止铃声" silencing the
// ring, its closing, and a server that is missing, failing or silent changing nothing.
#include <signal.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <sndfile.h>
#include <vector>

#include "QtFixture.h"
#include "TestSupport.h"
#include "app/Unit_Var.h"
#include "platform/qt/QtNotifier.h"

namespace {

const char* const kSilentRing = "闹钟响了，没有设定提醒事件．";

// A private session bus with the fake server on it, ended by the server's process id: the bus
// goes with it, as dbus-run-session ends the bus when its command ends.
class FakeDesktop {
 public:
  explicit FakeDesktop(const QStringList& options) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("dbus-run-session"),
                   QStringList{"--", QStringLiteral(TAMIRO_FAKE_NOTIFICATION_SERVER)} + options);
  }
  ~FakeDesktop() {
    process_.closeWriteChannel();  // the server ends when its input closes
    if (serverPid_ > 0 && !process_.waitForFinished(5000)) ::kill(static_cast<pid_t>(serverPid_), SIGKILL);
    if (!process_.waitForFinished(5000)) {
      process_.kill();  // by the process id QProcess keeps
      process_.waitForFinished(5000);
    }
  }
  FakeDesktop(const FakeDesktop&) = delete;
  FakeDesktop& operator=(const FakeDesktop&) = delete;

  // Waits for the server to be on the bus; its address is then known.
  bool Ready() {
    QElapsedTimer clock;
    clock.start();
    while (!Lines().contains(QStringLiteral("ready"))) {
      if (clock.elapsed() > 10000 || process_.state() == QProcess::NotRunning) return false;
      process_.waitForReadyRead(100);
    }
    return true;
  }
  std::string Address() {
    for (const QString& line : Lines())
      if (line.startsWith("address ")) return line.mid(8).toStdString();
    return {};
  }
  // Every line the server wrote so far.
  const QStringList& Lines() {
    while (process_.canReadLine()) {
      const QString line = QString::fromUtf8(process_.readLine()).chopped(1);
      if (line.startsWith("pid ")) serverPid_ = line.mid(4).toLongLong();
      lines_ << line;
    }
    return lines_;
  }
  // The fields of the calls of that name, in order.
  QList<QStringList> Calls(const QString& name) {
    QList<QStringList> calls;
    for (const QString& line : Lines())
      if (line == name || line.startsWith(name + '\t')) calls << line.split('\t');
    return calls;
  }
  void Order(const QString& order) { process_.write((order + '\n').toUtf8()); }

 private:
  QProcess process_;
  qint64 serverPid_ = 0;
  QStringList lines_;
};

class QtNotificationTest : public QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    if (QStandardPaths::findExecutable("dbus-run-session").isEmpty()) GTEST_SKIP() << "no dbus-run-session";
  }
  // Starts a private bus with the server; the program finds it as the session's bus.
  FakeDesktop& Desktop(const QStringList& options) {
    bus_.reset();
    desktop_ = std::make_unique<FakeDesktop>(options);
    EXPECT_TRUE(desktop_->Ready()) << "the fake server did not come up";
    bus_ = std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", desktop_->Address());
    return *desktop_;
  }
  // The window away, and a record with that reminder armed to ring two seconds from now, its
  // sound long enough to last the test.
  TFrm_Tamiro& ArmAndHide(TFrm_Tamiro& f, const char* event) {
    const std::string sound = Root() + "/prog/ring.wav";
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    if (SNDFILE* file = sf_open(sound.c_str(), SFM_WRITE, &info)) {
      std::vector<short> samples(8000 * 60);
      sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
      sf_close(file);
    }
    f.Btn_Stop->Click();
    TListItem* row = f.List_Tamiro->Add();
    row->SetCaption(FormatDateTime("HH:NN:SS", Now() + 2 / 86400.0));
    row->SubItems.Assign({"每天都响", event, sound});
    row->SetChecked(true);
    ++RecordCount;
    f.Btn_Start->Click();
    if (!Application->Minimized()) f.mnuShowHide->Click();
    EXPECT_TRUE(Application->Minimized());
    return f;
  }
  void TearDown() override {
    desktop_.reset();
    bus_.reset();
    QtTest::TearDown();
  }

 private:
  std::unique_ptr<FakeDesktop> desktop_;
  std::unique_ptr<ScopedEnv> bus_;
};

TEST_F(QtNotificationTest, TheServerGetsTheRingAndItsActionOrTheButtonStopsIt) {
  TFrm_Tamiro& f = StartMainWindow();
  for (bool actions : {true, false}) {
    SCOPED_TRACE(actions ? "a server with actions" : "a server without actions");
    FakeDesktop& desktop = Desktop(actions ? QStringList{} : QStringList{"--no-actions"});
    ArmAndHide(f, "");
    ASSERT_TRUE(RunUntil([&] { return !desktop.Calls("Notify").empty(); }, 8000));
    const QStringList n = desktop.Calls("Notify").front();
    ASSERT_EQ(n.size(), 12);
    const QString id = n[1];
    EXPECT_EQ(n[2], "Velora");
    EXPECT_EQ(n[3], "0") << "nothing to replace";
    EXPECT_EQ(n[4], "com.example.Tamiro");
    EXPECT_EQ(n[5], "闹铃");
    EXPECT_EQ(n[6], kSilentRing);
    EXPECT_EQ(n[7], actions ? QString("%1|停止铃声").arg(QtNotifier::kActionKey) : QString());
    EXPECT_EQ(n[8], "com.example.Tamiro");
    EXPECT_EQ(n[9], "2");
    EXPECT_EQ(n[10], "uchar") << "the urgency is a byte";
    EXPECT_EQ(n[11], "-1");
    ASSERT_TRUE(f.Btn_StopNl->Enabled());
    if (actions)
      desktop.Order(QString("invoke %1 %2").arg(id, QtNotifier::kActionKey));
    else
      f.Btn_StopNl->Click();
    EXPECT_TRUE(RunUntil([&] { return !f.Btn_StopNl->Enabled(); }, 5000)) << "the ring stops";
    EXPECT_EQ(f.TrayIcon1->Icons(), f.iglIcons1);
    EXPECT_TRUE(RunUntil([&] { return !desktop.Calls("Close").empty(); }, 5000));
    EXPECT_EQ(desktop.Calls("Close").front().value(1), id);
    EXPECT_EQ(desktop.Calls("Notify").size(), 1);
    EXPECT_EQ(OpenBox(), nullptr);
  }
}

// The reminder reaches a server that reads markup as plain text, and leaves with its box.
TEST_F(QtNotificationTest, AReminderIsSentAsTextAndGoesWhenItsBoxCloses) {
  TFrm_Tamiro& f = StartMainWindow();
  FakeDesktop& desktop = Desktop({});
  ArmAndHide(f, "<b>开会</b> & 午饭");
  bool boxClosed = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    QMessageBox* box = OpenBox();
    if (!box || desktop.Calls("Notify").empty()) return;
    boxClosed = true;
    box->done(QMessageBox::Ok);
  });
  watcher.start(50);
  ASSERT_TRUE(RunUntil([&] { return boxClosed; }, 8000));
  watcher.stop();
  const QStringList n = desktop.Calls("Notify").front();
  EXPECT_EQ(n.value(6), "时间到了,该【&lt;b&gt;开会&lt;/b&gt; &amp; 午饭】了");
  EXPECT_TRUE(RunUntil([&] { return !desktop.Calls("Close").empty(); }, 5000));
  EXPECT_EQ(desktop.Calls("Close").front().value(1), n.value(1));
  EXPECT_TRUE(f.Btn_StopNl->Enabled()) << "the sound goes on after the box";
  f.Btn_StopNl->Click();
}

// Without a server that answers, the ring is what it always was, and the window never waits.
TEST_F(QtNotificationTest, AMissingFailingOrSilentServerChangesNothing) {
  TFrm_Tamiro& f = StartMainWindow();
  for (const char* option : {"--absent", "--fail", "--silent"}) {
    SCOPED_TRACE(option);
    FakeDesktop& desktop = Desktop({option});
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      longestGap = std::max(longestGap, sinceTick.restart());
    });
    sinceTick.start();
    ticker.start(50);
    ArmAndHide(f, "");
    ASSERT_TRUE(RunUntil([&] { return f.Btn_StopNl->Enabled(); }, 8000));
    RunFor(QtNotifier::kReplyTimeoutMs + 1000);  // past the time an answer is waited for
    ticker.stop();
    // A call that waited would hold the loop for about the whole bound; a busy machine stalls
    // a 50 ms timer far less than half of it.
    EXPECT_LT(longestGap, QtNotifier::kReplyTimeoutMs / 2) << "the loop waited for the server";
    EXPECT_TRUE(f.Btn_StopNl->Enabled());
    EXPECT_EQ(f.TrayIcon1->Icons(), f.iglIcons);
    EXPECT_EQ(OpenBox(), nullptr) << "nothing to tell the user";
    EXPECT_TRUE(desktop.Calls("Notify").empty()) << "no answer to the capabilities, nothing sent";
    f.Btn_StopNl->Click();
    EXPECT_FALSE(f.Btn_StopNl->Enabled());
    RunFor(300);
    EXPECT_TRUE(desktop.Calls("Close").empty()) << "nothing was shown, so nothing to close";
    if (std::string(option) == "--absent") {
      EXPECT_TRUE(desktop.Lines().filter("GetCapabilities").empty());
    }
  }
}

}  // namespace
