// Start with the desktop on Qt: the tray item "开机自动运行(&A)" and the check box show one switch,
// and a program started at login never shows its window as an ordinary one.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include "QtFixture.h"
#include "platform/qt/QtConvert.h"

namespace {

class QtSessionTest : public QtTest {
 protected:
  struct MenuItem {
    bool found = false, checkable = false, checked = false;
  };
  // Opens the tray menu, reads the item, and chooses it when asked (else dismisses the menu).
  MenuItem OpenMenu(TFrm_Tamiro& f, bool choose) {
    MenuItem seen;
    QTimer::singleShot(200, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (QAction* action : menu->actions()) {
        if (action->objectName() != "numkj") continue;
        seen = {true, action->isCheckable(), action->isChecked()};
        if (choose) menu->setActiveAction(action);
      }
      QKeyEvent key(QEvent::KeyPress, choose ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(menu, &key);
    });
    Ui().PopupMenu(*f.PopupMenu1, 400, 300);
    return seen;
  }
};

TEST_F(QtSessionTest, TheTrayItemAndTheCheckBoxShowOneSwitch) {
  TFrm_Tamiro& f = StartMainWindow();
  f.Btn_Sz->UserClick();
  f.xz->UserSelectPage(3);
  auto* box = WidgetOf<QCheckBox>(*f.Chk_Kjyx);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), QString::fromUtf8("开机自动运行"));
  EXPECT_FALSE(box->isChecked());

  MenuItem item = OpenMenu(f, true);  // on, from the tray
  ASSERT_TRUE(item.found);
  EXPECT_TRUE(item.checkable);
  EXPECT_FALSE(item.checked);
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(OpenMenu(f, false).checked);

  box->click();  // off, from the window
  EXPECT_FALSE(f.Chk_Kjyx->Checked());
  EXPECT_FALSE(OpenMenu(f, false).checked);
  box->click();
  EXPECT_TRUE(OpenMenu(f, false).checked);
}

// Every time the window is shown, whether it was shown as an ordinary window.
class ShowWatch : public QObject {
 public:
  int ordinaryShows = 0;
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(object);
    if (event->type() == QEvent::Show && widget && widget->isWindow() && !(widget->windowState() & Qt::WindowMinimized))
      ++ordinaryShows;
    return false;
  }
};

TEST_F(QtSessionTest, StartedAtLoginTheWindowIsNeverShownAsAnOrdinaryWindow) {
  ShowWatch watch;
  qApp->installEventFilter(&watch);
  TFrm_Tamiro& f = StartMainWindow(StartKind::AtLogin);
  RunFor(300);
  qApp->removeEventFilter(&watch);
  QWidget* window = WindowOf(f);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(watch.ordinaryShows, 0);
  EXPECT_TRUE(Application->Minimized());
  if (Ui().TrayAvailable())
    EXPECT_FALSE(window->isVisible()) << "hidden to the tray";
  else
    EXPECT_TRUE(!window->isVisible() || window->isMinimized()) << "minimised, with no tray to hide into";
  f.TrayIcon1->Restore();
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isMinimized());
}

}  // namespace
