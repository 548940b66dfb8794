// Building the widget tree of a form and the state every kind shares.
#include "platform/qt/QtPeers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <vector>

#include "platform/qt/QtConvert.h"
#include "platform/qt/QtStyle.h"
#include "platform/vcl/Accessibility.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

// Keeps one Peer per control of a form, each holding that control's widget, plus two maps: peers_
// from control to peer and controls_ from widget back to control. Build makes the form's peer,
// walks the control tree depth first, trying the factories in a fixed order for each child, then
// pushes every peer's state. Remove and Forget drop the map entries of widgets they delete. A
// filter on the application routes Tab and Shift+Tab through TabFrom, which finds the control
// under the focused widget and moves the focus along the form's own order.
Peer::Peer(QtPeers& peers, TControl& control, QWidget* widget)
    : peers_(peers), control_(control), widget_(widget), defaultFocus_(widget->focusPolicy()) {
  widget->setObjectName(ToQ(control.Name()));
}

void Peer::Push() {
  // widget_ is a QPointer, so it reads null once Qt has deleted the widget; nothing is pushed
  // then.
  if (!widget_) return;
  QSignalBlocker block(widget_);
  PushGeometry();
  widget_->setEnabled(control_.Enabled());
  PushColor();
  PushCaption();
  PushState();
  // Pushed with every change (the status bar's each second): told to assistive tools only
  // when it differs.
  if (QString name = ToQ(SpokenName(control_)); widget_->accessibleName() != name) widget_->setAccessibleName(name);
  PushVisible();
  // The policy saved at construction comes back whenever the control is a visible tab stop; a
  // widget that was NoFocus from the start stays so.
  bool tabStop = control_.TabStop && control_.Visible() && defaultFocus_ != Qt::NoFocus;
  widget_->setFocusPolicy(tabStop ? defaultFocus_ : Qt::NoFocus);
}

void Peer::PushGeometry() { widget_->setGeometry(control_.Left(), control_.Top(), control_.Width(), control_.Height()); }

void Peer::PushVisible() { widget_->setVisible(control_.Visible()); }

void Peer::PushColor() {
  if (auto color = ToColor(control_.FontColor())) {
    QPalette palette;  // only the text roles are set; the rest follows the parent
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
      palette.setColor(QPalette::Active, role, *color), palette.setColor(QPalette::Inactive, role, *color);
    widget_->setPalette(palette);
  } else {
    // An empty palette drops a text colour set by an earlier push, so the widget follows its
    // parent again.
    widget_->setPalette(QPalette());
  }
}

void Peer::User(const std::function<void()>& action) {
  // The action may delete the widget, for example when it closes the form; the guard then skips
  // the push.
  QPointer<QWidget> alive(widget_);
  action();
  if (alive) Push();
}

namespace {

// Tab and Shift+Tab in a form's window walk the form's keyboard order, before any widget
// (a date edit's fields, a list's rows) takes the key for itself.
class TabKeys : public QObject {
 public:
  explicit TabKeys(QtPeers& peers) : peers_(peers) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Application-wide filters also see events of objects that are not widgets.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return false;
    // Tab with Ctrl, Alt or Meta is left to the widget.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    // Shift+Tab may arrive as Key_Backtab or as Key_Tab with Shift; both count as backward.
    bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    // Returning true consumes the key, so the widget never sees it.
    return peers_.TabFrom(static_cast<QWidget*>(watched), forward);
  }

 private:
  QtPeers& peers_;
};

bool OnPages(const TControl& control) {
  // Climbs the whole parent chain, so a control anywhere under a page control gets the page font.
  for (const TControl* c = &control; c; c = c->Parent())
    if (dynamic_cast<const TPageControl*>(c)) return true;
  return false;
}

}  // namespace

QtPeers::QtPeers() : tabKeys_(std::make_unique<TabKeys>(*this)) {
  // Without a QApplication no filter is installed and Tab is left to Qt.
  if (qApp) qApp->installEventFilter(tabKeys_.get());
  InstallAccessibleKinds();
}

QtPeers::~QtPeers() {
  // Windows left over (a form never destroyed) go with their widgets.
  std::vector<QWidget*> windows;
  // Only form windows are collected; deleting a window takes its child widgets with it.
  for (auto& [control, peer] : peers_)
    if (dynamic_cast<const TForm*>(control) && peer->Widget()) windows.push_back(peer->Widget());
  peers_.clear();
  controls_.clear();
  for (QWidget* window : windows) delete window;
}

QWidget* QtPeers::Build(TForm& form) {
  // Building a form again returns its existing window.
  if (QWidget* existing = WindowOf(&form)) return existing;
  auto formPeer = MakeFormPeer(*this, form);
  QWidget* window = formPeer->ChildHost();
  window->setFont(WindowFont());
  controls_[formPeer->Widget()] = &form;
  peers_[&form] = std::move(formPeer);
  BuildChildren(form, window);
  // Pushes every peer, including those of forms built earlier.
  for (auto& [control, peer] : peers_) peer->Push();
  return peers_[&form]->Widget();
}

void QtPeers::BuildChildren(TWinControl& parent, QWidget* host) {
  for (TControl* child : parent.Controls()) {
    // The first factory that knows the kind wins; a child no factory knows gets no widget, and its
    // own children are skipped too.
    std::unique_ptr<Peer> peer = MakeListViewPeer(*this, *child, host);
    if (!peer) peer = MakeInputPeer(*this, *child, host);
    if (!peer) peer = MakeContainerPeer(*this, *child, host);
    if (!peer) peer = MakeBasicPeer(*this, *child, host);
    if (!peer) continue;
    peer->Widget()->setFont(OnPages(*child) ? PageFont() : WindowFont());
    controls_[peer->Widget()] = child;
    QWidget* childHost = peer->ChildHost();
    peers_[child] = std::move(peer);
    // A container's children are built into its ChildHost, which may differ from its Widget.
    if (auto* container = dynamic_cast<TWinControl*>(child)) BuildChildren(*container, childHost);
  }
}

void QtPeers::Remove(TForm& form) {
  QWidget* window = WindowOf(&form);
  delete window;  // takes every child widget with it
  for (auto it = peers_.begin(); it != peers_.end();) {
    const TControl* c = it->first;
    while (c->Parent()) c = c->Parent();
    it = (c == &form) ? peers_.erase(it) : std::next(it);
  }
  for (auto it = controls_.begin(); it != controls_.end();) {
    const TControl* c = it->second;
    while (c->Parent()) c = c->Parent();
    it = (c == &form) ? controls_.erase(it) : std::next(it);
  }
}

void QtPeers::Push(TControl& control) {
  if (Peer* peer = PeerOf(control)) peer->Push();
}

void QtPeers::Forget(const TControl& control) {
  auto it = peers_.find(&control);
  if (it == peers_.end()) return;
  if (QWidget* widget = it->second->Widget()) {
    controls_.erase(widget);  // the control is going; no later walk may reach it
    widget->blockSignals(true);  // nothing may reach the control on the way out
    delete widget;
  }
  peers_.erase(it);
}

Peer* QtPeers::PeerOf(const TControl& control) const {
  auto it = peers_.find(&control);
  return it == peers_.end() ? nullptr : it->second.get();
}

QWidget* QtPeers::WidgetOf(const TControl& control) const {
  Peer* peer = PeerOf(control);
  return peer ? peer->Widget() : nullptr;
}

TControl* QtPeers::ControlOf(const QWidget* widget) const {
  // Climbing parents maps inner widgets of a control's widget to that control; the walk stops at a
  // window.
  for (; widget; widget = widget->parentWidget()) {
    auto it = controls_.find(widget);
    if (it != controls_.end()) return it->second;
    if (widget->isWindow()) break;
  }
  return nullptr;
}

bool QtPeers::TabFrom(const QWidget* widget, bool forward) {
  TControl* control = ControlOf(widget);
  if (!control) return false;
  TControl* root = control;
  while (root->Parent()) root = root->Parent();
  auto* form = dynamic_cast<TForm*>(root);
  if (!form || widget->window() != WindowOf(form)) return false;  // a drop-down list, a calendar
  // When the form's own window has the focus, null is passed as the starting control.
  TControl* next = form->FindNextControl(control == form ? nullptr : control, forward);
  if (QWidget* target = next ? WidgetOf(*next) : nullptr)
    target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  // True even when no control or widget was found, so the key is consumed anyway.
  return true;
}

QWidget* QtPeers::WindowOf(const TForm* form) const { return form ? WidgetOf(*form) : nullptr; }
