// One offscreen QtBackend for the whole test binary, and the per-test fixture.
#include "QtFixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>

#include "TestSupport.h"
#include "platform/audio/XaudioPlayer.h"
#include "platform/headless/VirtualAudioEngine.h"

namespace {

QtBackend* backend = nullptr;

// Made when the tests run (not when they are only listed) and kept to the end: a process
// has one QApplication.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static char name[] = "tamiro_qt_tests";
    static char* argv[] = {name, nullptr};
    backend = new QtBackend(1, argv);
  }
  void TearDown() override {
    delete backend;
    backend = nullptr;
  }
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

QtBackend& QtTest::Ui() { return *backend; }

void QtTest::SetUp() {
  // A test that ended the message loop while none ran (a close) leaves Qt's quit flag up, and
  // every modal loop after it would return at once: one turn of the application's own loop
  // takes it down.
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
  home_.emplace("tamiro-qt-test");
  TXaudioPlayer::SetEngineLoader(std::make_shared<VirtualEngineLoader>());  // never a sound device
  process_ = std::make_unique<TamiroProcess>(Ui(), home_->ProgramDir());
}

void QtTest::TearDown() {
  // A box left open by a failing test would block the next one.
  while (QMessageBox* box = OpenBox()) box->done(QMessageBox::Ok);
  process_->EndWindow();
  for (auto& form : ownForms_) form->Destroy();
  ownForms_.clear();
  process_.reset();
  QCoreApplication::processEvents();
  home_.reset();
}

TFrm_Tamiro& QtTest::StartMainWindow() { return process_->StartWindow(); }

TFrm_Tamiro& QtTest::StartMainWindow(StartKind kind) {
  process_ = std::make_unique<TamiroProcess>(Ui(), home_->ProgramDir(), kind);
  return process_->StartWindow();
}

void QtTest::RunFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool QtTest::RunUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

QMessageBox* QtTest::OpenBox() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
  return nullptr;
}
