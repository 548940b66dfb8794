// Tray icon and pop-up menu.
#include "platform/qt/QtTray.h"

#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <vector>

#include "platform/qt/QtConvert.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/TrayIcon.h"

QtTray::QtTray() = default;
QtTray::~QtTray() = default;

// Each call brings the Qt icon in line with the component. The first call for a tray creates its
// entry and icon, because operator[] inserts an empty entry. Later calls set the picture, tooltip
// and visibility only when they differ from what the icon already has.
void QtTray::Changed(TTrayIcon& tray) {
  Entry& entry = entries_[&tray];
  if (!entry.icon) {
    entry.icon = std::make_unique<QSystemTrayIcon>();
    // No context menu of Qt's own: the right button's release opens the component's menu.
    QObject::connect(entry.icon.get(), &QSystemTrayIcon::activated, entry.icon.get(),
                     [&tray](QSystemTrayIcon::ActivationReason reason) {
                       // The activated signal carries no position, so the cursor position at the
                       // time the signal is handled stands for the point of the click.
                       QPoint at = QCursor::pos();
                       switch (reason) {
                         case QSystemTrayIcon::Trigger:
                         case QSystemTrayIcon::DoubleClick:  // the second release of a double click
                           tray.UserMouseUp(MouseButton::Left, at.x(), at.y());
                           break;
                         case QSystemTrayIcon::Context:
                           tray.UserMouseUp(MouseButton::Right, at.x(), at.y());
                           break;
                         case QSystemTrayIcon::MiddleClick:
                           tray.UserMouseUp(MouseButton::Middle, at.x(), at.y());
                           break;
                         default:
                           break;
                       }
                     });
  }
  QSystemTrayIcon* icon = entry.icon.get();
  // An entry's picture starts out empty, so the first call sets the icon. A null picture leaves
  // the previous icon in place.
  if (tray.ShownPicture() != entry.picture || icon->icon().isNull()) {
    entry.picture = tray.ShownPicture();
    if (entry.picture) icon->setIcon(ToIcon(*entry.picture));
  }
  QString hint = ToQ(tray.Hint());
  if (icon->toolTip() != hint) icon->setToolTip(hint);
  // A tray with no picture stays hidden even while the component is visible.
  bool shown = tray.Visible() && !icon->icon().isNull();
  if (icon->isVisible() != shown) icon->setVisible(shown);
}

void QtTray::Removed(TTrayIcon& tray) {
  auto it = entries_.find(&tray);
  // A tray that never reached Changed, or was already removed, is ignored.
  if (it == entries_.end()) return;
  it->second.icon->hide();
  // Not deleted while its own signal may be running (the menu's exit item ends up here).
  it->second.icon.release()->deleteLater();
  entries_.erase(it);
}

QSystemTrayIcon* QtTray::IconOf(const TTrayIcon& tray) const {
  auto it = entries_.find(&tray);
  // Null for a tray that was never changed or has been removed.
  return it == entries_.end() ? nullptr : it->second.icon.get();
}

// A new QMenu is built on every call and destroyed on return, so items always reflect the
// components' current captions and states.
void QtTray::Popup(TPopupMenu& menu, int x, int y) {
  QMenu shown;
  shown.setObjectName(ToQ(menu.Name()));
  // Each action is paired with its item so the choice returned by exec can be mapped back to an
  // item.
  std::vector<std::pair<QAction*, TMenuItem*>> actions;
  for (TMenuItem* item : menu.Items) {
    if (item->IsSeparator()) {
      shown.addSeparator();
      continue;
    }
    QAction* action = shown.addAction(ToQ(item->Caption()));
    action->setObjectName(ToQ(item->Name()));
    action->setEnabled(item->Enabled());
    action->setCheckable(item->Checkable);
    action->setChecked(item->Checked());
    actions.emplace_back(action, item);
  }
  // The menu opens to the left of the point. For example, with x = 500 and a hint width of 120,
  // the left edge is at 380.
  QPoint at(x - shown.sizeHint().width(), y);  // right edge at the point
  // exec blocks until the menu closes. It returns null when the menu is dismissed, which matches
  // no action below.
  QAction* chosen = shown.exec(at);
  for (auto& [action, item] : actions)
    if (action == chosen) item->UserClick();
}
