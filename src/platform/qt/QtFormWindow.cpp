// The form's top-level window: fixed client size, frame position, close box and minimising.
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <functional>
#include <optional>

#include "platform/qt/QtConvert.h"
#include "platform/qt/QtPeers.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

namespace {

// The close box asks the form (which may refuse); minimising through the frame or the
// taskbar is the user's minimise, which the tray icon turns into hiding.
class FormWindow : public QWidget {
 public:
  explicit FormWindow(TForm& form)
      : QWidget(nullptr, kFormWindowFlags), form_(form) {
    setAttribute(Qt::WA_QuitOnClose, false);
  }
  // Where the focus goes when Qt moves it on by itself (the focused control was disabled or
  // hidden): the form's own keyboard order, as for Tab.
  std::function<bool(bool next)> onFocusNextPrev;
  // The desktop moved the window (the user dragged it, or the window manager placed it).
  std::function<void()> onMoved;

 protected:
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    // Only the window system's word: a move from code is told when the widget is shown.
    if (event->spontaneous() && onMoved) onMoved();
  }

  bool focusNextPrevChild(bool next) override {
    if (onFocusNextPrev && onFocusNextPrev(next)) return true;
    return QWidget::focusNextPrevChild(next);
  }

  void closeEvent(QCloseEvent* event) override {
    event->ignore();  // the form decides; when it closes, the message loop ends
    if (!closing_) {
      closing_ = true;
      form_.Close();
      closing_ = false;
    }
  }

  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    bool was = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
    bool now = windowState() & Qt::WindowMinimized;
    if (now && !was && Application) {
      // After the state change has settled: the answer may hide this very window. Whether the
      // user's minimize counts is the application's rule (UserMinimized).
      QTimer::singleShot(0, this, [] {
        if (Application) Application->UserMinimized();
      });
    } else if (!now && was && isVisible() && Application && Application->Minimized()) {
      Application->Restore();  // brought back from the taskbar
    }
  }

 private:
  TForm& form_;
  bool closing_ = false;
};

class FormPeer : public Peer {
 public:
  FormPeer(QtPeers& peers, TForm& form) : Peer(peers, form, new FormWindow(form)), form_(form) {
    auto* window = static_cast<FormWindow*>(widget_.data());
    window->onFocusNextPrev = [this](bool next) {
      QWidget* from = widget_->focusWidget();
      return peers_.TabFrom(from ? from : widget_.data(), next) && widget_->focusWidget() != from;
    };
    // Where the compositor alone places windows (Wayland), there is no place to report.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
      window->onMoved = [this] { ReportMove(); };
    QIcon icon = ToIcon(form.Icon);
    if (!icon.isNull()) widget_->setWindowIcon(icon);
  }

  void SetDesktopFrame(const QMargins& frame) { desktopFrame_ = frame; }

 protected:
  // Left and Top are the frame's; the client area is what the widgets live in. The window is
  // put where the form says and nowhere else, so folding and unfolding, which only resize the
  // form, never move it: not from where the user dragged it (the form knows that place,
  // ReportMove), nor while Qt has not yet learnt the frame's size.
  void PushGeometry() override {
    QSize client(std::max(0, form_.ClientWidth()), std::max(0, form_.ClientHeight()));
    QPoint frame(form_.Left(), form_.Top());
    if (desktopFrame_) {
      // By the client's corner inside the frame the window manager said it draws: the window
      // keeps its client where it is put (static gravity), whatever Qt knows of the frame, and
      // a resize carries the same corner, so it cannot shift the frame.
      QRect wanted(frame + QPoint(desktopFrame_->left(), desktopFrame_->top()), client);
      if (widget_->geometry() != wanted) {
        // Position and size in one request: no half-way place for the desktop to report back.
        widget_->setMinimumSize(widget_->minimumSize().boundedTo(client));
        widget_->setMaximumSize(widget_->maximumSize().expandedTo(client));
        widget_->setGeometry(wanted);
      }
    } else if (!widget_->testAttribute(Qt::WA_WState_Created)) {
      widget_->move(frame);  // the window manager keeps the frame's corner there
    } else if (QWindow* window = widget_->windowHandle(); window && window->framePosition() != frame) {
      window->setFramePosition(frame);
    }
    if (widget_->minimumSize() != client || widget_->maximumSize() != client) widget_->setFixedSize(client);
  }
  void PushVisible() override {}  // shown by the backend, hidden and restored with the application
  void PushColor() override {}
  void PushCaption() override {
    widget_->setWindowTitle(ToQ(form_.Caption()));
  }

 private:
  // The frame's corner where the desktop now shows the window, told to the form.
  void ReportMove() {
    QPoint frame = desktopFrame_ ? widget_->geometry().topLeft() - QPoint(desktopFrame_->left(), desktopFrame_->top())
                                 : widget_->frameGeometry().topLeft();
    User([&] { form_.UserMoved(frame.x(), frame.y()); });
  }

  TForm& form_;
  std::optional<QMargins> desktopFrame_;  // the borders the window manager draws, as it said
};

}  // namespace

std::unique_ptr<Peer> MakeFormPeer(QtPeers& peers, TForm& form) { return std::make_unique<FormPeer>(peers, form); }

void SetDesktopFrame(Peer* formPeer, const QMargins& frame) {
  if (auto* peer = dynamic_cast<FormPeer*>(formPeer)) peer->SetDesktopFrame(frame);
}
