// The Qt front end: application, clock, message loop, windows and the outside world.
#include "platform/qt/QtBackend.h"

#include <QApplication>
#include <QDateTime>
#include <QScreen>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QWidget>

#include <time.h>

#include "platform/audio/WarningTone.h"
#include "platform/os/AppId.h"
#include "platform/os/FileLayout.h"
#include "platform/os/VersionInfo.h"
#include "platform/os/WakeTimer.h"
#include "platform/os/PowerOff.h"
#include "platform/os/Shell.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtFrame.h"
#include "platform/qt/QtNotifier.h"
#include "platform/qt/QtPeers.h"
#include "platform/qt/QtStyle.h"
#include "platform/qt/QtTimers.h"
#include "platform/qt/QtTray.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ListView.h"

// Builds the argument list Qt gets: argv[0], then "-name" with the window class, then the caller's
// arguments. For argv {"tamiro", "-x"} it becomes {"tamiro", "-name", "TFrm_Tamiro", "-x"} and
// argc_ is 4. QApplication keeps argc and argv by reference, so both live in members that stay
// until app_ is gone.
QtBackend::QtBackend(int argc, char** argv) {
  // The class part of WM_CLASS is the application's name; "-name" gives the instance part.
  QCoreApplication::setApplicationName(QString::fromLatin1(kWindowClass));
  // A fixed program name stands in when argv is null or has no first entry.
  args_.push_back(argc > 0 && argv && argv[0] ? argv[0] : "Tamiro");
  args_.push_back("-name");
  args_.push_back(kWindowClass);
  for (int i = 1; i < argc; ++i) args_.push_back(argv[i]);
  // The pointers are taken only once args_ is complete, since a later push_back could move the
  // strings and leave their data pointers dangling.
  for (std::string& arg : args_) argv_.push_back(arg.data());
  argv_.push_back(nullptr);
  argc_ = static_cast<int>(args_.size());
  // The application is made while the Chinese locale is borrowed, so Qt's system locale is the
  // Chinese one while the process environment is given back afterwards.
  WithChineseSystemLocale([this] { app_ = std::make_unique<QApplication>(argc_, argv_.data()); });
  // Ties the window to its menu entry and icon where the desktop asks by entry id (Wayland).
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopEntryId));
  // Closing or hiding the last window therefore does not end the event loop.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  ApplyLook(*app_);
  InstallChineseTranslations();
  peers_ = std::make_unique<QtPeers>();
  timers_ = std::make_unique<QtTimers>();
  tray_ = std::make_unique<QtTray>();
  ConnectSessionManager();
}

// Everything that owns Qt objects goes before the application. wake_ is not reset here: as the
// last member it is destroyed after this body, so its helper is ended after the application is
// gone.
QtBackend::~QtBackend() {
  notifier_.reset();
  tray_.reset();
  timers_.reset();
  peers_.reset();
  app_.reset();
}

// A log-off or shut-down asks the main window the close question; a refusal cancels it.
void QtBackend::ConnectSessionManager() {
#ifndef QT_NO_SESSIONMANAGER
  // The log-off goes on unanswered when there is no open main form or the session manager allows
  // no interaction. Otherwise the form's close question decides, and the interaction turn is
  // released before a refusal cancels the log-off.
  QObject::connect(app_.get(), &QGuiApplication::commitDataRequest, app_.get(), [](QSessionManager& manager) {
    TForm* form = Application ? Application->MainForm : nullptr;
    if (!form || form->Closed()) return;
    if (!manager.allowsInteraction()) return;
    bool closed = form->Close();
    manager.release();
    if (!closed) manager.cancel();
  });
#endif
}

QWidget* QtBackend::WidgetOf(const TControl& control) const { return peers_->WidgetOf(control); }
QWidget* QtBackend::WindowOf(const TForm& form) const { return peers_->WindowOf(&form); }
QSystemTrayIcon* QtBackend::TrayIconOf(const TTrayIcon& tray) const { return tray_->IconOf(tray); }

QWidget* QtBackend::MainWindow() const { return Application ? peers_->WindowOf(Application->MainForm) : nullptr; }

TDateTime QtBackend::Now() { return SystemClockNow(); }

// CLOCK_BOOTTIME keeps counting through suspend. For 12 s and 345678901 ns it gives 12000 + 345 =
// 12345 ms; the rest below a millisecond is dropped.
int64_t QtBackend::BootTimeMs() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Only the object is made here, with the helper's path taken from the file layout; the helper
// process starts on the first Set with a moment.
WakeTimer* QtBackend::Wake() {
  if (!wake_)
    wake_ = std::make_unique<HelperWakeTimer>(
        std::vector<std::string>{DecideFileLayout(ProgramDir(), SystemFolderFacts()).WakeHelper});
  return wake_.get();
}

void QtBackend::FormCreated(TForm& form) {
  // Asked before the window is built, so the window manager answers while it is.
  DesktopFrameQuestion frame(kFormWindowFlags);
  peers_->Build(form);
  // Applied only when the window manager answered: the frame width is the left plus right extents,
  // 4 + 4 = 8 for example.
  if (std::optional<QMargins> extents = frame.Extents()) {
    SetDesktopFrame(peers_->PeerOf(form), *extents);
    form.SetFrameWidth(extents->left() + extents->right());
  }
}

void QtBackend::ShowForm(TForm& form) {
  QWidget* window = peers_->WindowOf(&form);
  // A form shown while the application is minimised stays hidden.
  if (window && (!Application || !Application->Minimized())) window->show();
}

void QtBackend::FormDestroying(TForm& form) { peers_->Remove(form); }

void QtBackend::ControlChanged(TControl& control) { peers_->Push(control); }
void QtBackend::ControlDestroyed(TControl& control) { peers_->Forget(control); }

void QtBackend::ListRowChanged(TListView& list, TListRowChange change, int row) {
  PushListRow(peers_->PeerOf(list), change, row);
}

void QtBackend::FocusControl(TControl& control) {
  if (QWidget* widget = peers_->WidgetOf(control)) widget->setFocus(Qt::OtherFocusReason);
}

void QtBackend::TimerChanged(TTimer& timer) { timers_->Changed(timer); }
void QtBackend::TimerDestroyed(TTimer& timer) { timers_->Destroyed(timer); }

int QtBackend::MessageBox(const MessageBoxRequest& request) {
  return ShowMessageBox(request, peers_->WindowOf(request.Owner));
}

bool QtBackend::ExecuteFileDialog(TFileDialog& dialog) { return RunFileDialog(dialog, MainWindow()); }

void QtBackend::Run() {
  // A Quit before Run has already set the flag, and exit() does nothing without a running loop, so
  // exec is skipped rather than entered for good; the flag is cleared so a later Run works.
  if (!quitRequested_) app_->exec();
  quitRequested_ = false;
}

void QtBackend::Quit() {
  quitRequested_ = true;
  QCoreApplication::exit(0);
}

void QtBackend::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtBackend::Post(std::function<void()> work) {
  // Queued on the application object, so the work runs later in the event loop of the
  // application's thread, not inside this call.
  QMetaObject::invokeMethod(app_.get(), std::move(work), Qt::QueuedConnection);
}

int QtBackend::ScreenWidth() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().width() : 0;
}

TRect QtBackend::WorkArea() {
  QWidget* window = MainWindow();
  QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return {};
  QRect area = screen->availableGeometry();
  // Qt's right() is left + width - 1, so the edges are built from width and height instead: an
  // area at 0,0 sized 1920 by 1040 gives {0, 0, 1920, 1040}.
  return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

// Qt's Wayland plugin has no bell: there the beep is a tone of the program's own.
void QtBackend::Beep() {
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
    PlayWarningTone();
  else
    QApplication::beep();
}

void QtBackend::MinimizeApp(bool hideTaskbarButton) {
  QWidget* window = MainWindow();
  if (!window) return;
  if (hideTaskbarButton)
    window->hide();  // the taskbar button goes with the window
  else
    window->showMinimized();
}

void QtBackend::RestoreApp() {
  QWidget* window = MainWindow();
  if (!window) return;
  // Restored, raised, then activated, so the window is back at normal size and on top before it
  // asks for focus.
  window->showNormal();
  window->raise();
  window->activateWindow();
}

bool QtBackend::TrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void QtBackend::TrayChanged(TTrayIcon& tray) { tray_->Changed(tray); }
void QtBackend::TrayRemoved(TTrayIcon& tray) { tray_->Removed(tray); }

void QtBackend::BringActiveWindowToFront() {
  if (QWidget* active = QApplication::activeWindow()) {
    active->raise();
    active->activateWindow();
  }
}

void QtBackend::PopupMenu(TPopupMenu& menu, int x, int y) { QtTray::Popup(menu, x, y); }

void QtBackend::ShellOpen(const std::string& address) { ::ShellOpen(address); }
void QtBackend::StartProgramFile(int fd, const std::string& path) { ::StartProgramFile(fd, path); }
void QtBackend::PowerOff() { RequestPowerOff(); }

// The bus is reached only when a ring first needs the desktop, so start-up never waits for it.
void QtBackend::Notify(TNotifier& notifier) {
  if (!notifier_) notifier_ = std::make_unique<QtNotifier>();
  notifier_->Notify(notifier);
}

void QtBackend::CloseNotification(TNotifier& notifier) {
  // Does nothing before the first Notify, as the notifier does not exist yet.
  if (notifier_) notifier_->Close(notifier);
}
