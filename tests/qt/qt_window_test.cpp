// The real main window on the Qt front end: its size when folded and unfolded, where the
// widgets sit, the docked status bar, the tab order, clicks and the close box.
#include <QAccessible>
#include <QCheckBox>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include "QtFixture.h"

// Window tests on the real main form, reaching each control's Qt widget through the fixture.
class QtWindowTest : public QtTest {
 protected:
  // The geometry is relative to the parent widget. The control is assumed to have a widget.
  static QRect GeometryOf(const TControl& control) { return WidgetOf<QWidget>(control)->geometry(); }
};

TEST_F(QtWindowTest, FoldedAndUnfoldedClientSizesKeepTheStatusBarAtTheBottom) {
  TFrm_Tamiro& f = StartMainWindow();
  QWidget* window = WindowOf(f);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->objectName(), "Frm_Tamiro");
  // Equal minimum and maximum sizes leave the user nothing to resize.
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the frame is fixed";
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);

  const struct {
    int height;
    QSize client;
  } cases[] = {{292, {534, 256}}, {443, {534, 407}}, {292, {534, 256}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    // Btn_Sz toggles between the two heights, so it is clicked only when the form is not already
    // at the wanted one.
    if (f.Height() != c.height) QTest::mouseClick(WidgetOf<QPushButton>(*f.Btn_Sz), Qt::LeftButton);
    ASSERT_EQ(f.Height(), c.height);
    EXPECT_EQ(window->size(), c.client);
    // A 21-pixel bar docked at the bottom: y = 256 - 21 = 235 when folded, 407 - 21 = 386 when
    // unfolded.
    EXPECT_EQ(GeometryOf(*f.sBar), QRect(0, c.client.height() - 21, 534, 21));
  }
}

TEST_F(QtWindowTest, WidgetsSitAtTheirLayoutPlaces) {
  TFrm_Tamiro& f = StartMainWindow();
  const struct {
    const TControl* control;
    QRect place;  // in the parent's client area
  } cases[] = {
      {f.Btn_Sz, {40, 200, 65, 25}},        {f.Chk_Zd, {456, 205, 73, 17}},
      {f.xz, {6, 238, 451, 155}},           {f.xpGroupBox5, {8, 4, 518, 185}},
      {f.List_Tamiro, {10, 18, 433, 156}},  {f.Btn_Start, {449, 25, 60, 25}},
      {f.Memo_Log, {8, 8, 433, 89}},        {f.SpinEdit_H_Gj, {158, 46, 50, 21}},
      {f.DateTime_Time, {254, 18, 90, 20}}, {f.Btn_ExeUpdate, {460, 350, 60, 25}},
  };
  // Each control's widget carries the control's name, sits at its layout place, and has the parent
  // control's widget as its Qt parent.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control->Name());
    QWidget* widget = WidgetOf<QWidget>(*c.control);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->objectName(), Q(c.control->Name()));
    EXPECT_EQ(widget->geometry(), c.place);
    EXPECT_EQ(widget->parentWidget(), Ui().WidgetOf(*c.control->Parent()));
  }
  // The pages' controls live on the pages, which the tab widget shows one at a time.
  EXPECT_TRUE(WidgetOf<QWidget>(*f.xpTabSheet6)->isAncestorOf(WidgetOf<QWidget>(*f.Memo_Log)));
  auto* tabs = WidgetOf<QTabWidget>(*f.xz);
  ASSERT_EQ(tabs->count(), 7);
  EXPECT_EQ(tabs->tabText(0), QString::fromUtf8("闹钟设置"));
  EXPECT_EQ(tabs->tabText(6), QString::fromUtf8("关于"));
  auto* list = WidgetOf<QTreeView>(*f.List_Tamiro);
  // Four model columns; the fourth (index 3) is 300 wide.
  EXPECT_EQ(list->model()->columnCount(), 4);
  EXPECT_EQ(list->columnWidth(3), 300);
}

TEST_F(QtWindowTest, AfterStartUpTheWindowIsCentredAt200AndCaptionedWithTheVersion) {
  TFrm_Tamiro& f = StartMainWindow();
  QWidget* window = WindowOf(f);
  // Only the top is fixed at 200. The left is centred: a 1920 screen and a 540-wide form give
  // (1920 - 540) / 2 = 690.
  EXPECT_EQ(window->pos(), QPoint(f.Left(), 200));
  EXPECT_EQ(f.Left(), (Ui().ScreenWidth() - f.Width()) / 2);
  EXPECT_EQ(window->windowTitle(), Q(f.Caption()));
  EXPECT_FALSE(window->windowIcon().isNull());
}

TEST_F(QtWindowTest, HiddenAndNonTabStopControlsAreLeftOutOfTheTabOrder) {
  TFrm_Tamiro& f = StartMainWindow();
  QTest::mouseClick(WidgetOf<QPushButton>(*f.Btn_Sz), Qt::LeftButton);  // unfold
  // Both controls lack focus and are hidden, so the walk below must skip them.
  EXPECT_EQ(WidgetOf<QWidget>(*f.List_Box)->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(WidgetOf<QWidget>(*f.Memo_Save)->focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(WidgetOf<QWidget>(*f.List_Box)->isVisible());
  EXPECT_FALSE(WidgetOf<QWidget>(*f.Memo_Save)->isVisible());

  // Tab from "设置" walks the window's own controls by their tab order.
  std::vector<std::string> order;
  QWidget* w = WidgetOf<QWidget>(*f.Btn_Sz);
  // Each step follows the focus chain past widgets that Tab would also skip: no tab focus, not
  // visible within the window, or disabled. Six such steps give the expected order.
  for (int i = 0; i < 6; ++i) {
    do w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(WindowOf(f)) || !w->isEnabled());
    order.push_back(w->objectName().toStdString());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Btn_Add", "Btn_Cancel", "Btn_del", "Btn_Clear", "Chk_Zd", "Btn_ExeUpdate"}))
      << "Btn_StopNl is disabled at start";
}

TEST_F(QtWindowTest, ClicksReachTheHandlerAndStateSetFromCodeIsShownWithoutEvents) {
  TFrm_Tamiro& f = StartMainWindow();
  QTest::mouseClick(WidgetOf<QPushButton>(*f.Btn_Sz), Qt::LeftButton);
  EXPECT_EQ(f.Height(), 443) << "Btn_SzClick ran";

  int changes = 0;
  f.Chk_Qx->OnChange = [&](TObject*) { ++changes; };
  auto* box = WidgetOf<QCheckBox>(*f.Chk_Qx);
  // A state set from code reaches the widget without firing OnChange. Only the mouse click below
  // counts as a change, and it toggles the box back off.
  f.Chk_Qx->SetChecked(true);
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(changes, 0);
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(f.Chk_Qx->Checked());

  // A disabled button takes no click.
  auto* stop = WidgetOf<QPushButton>(*f.Btn_StopNl);
  EXPECT_FALSE(stop->isEnabled());
  // Enabling from code reaches the widget at once.
  f.Btn_StopNl->SetEnabled(true);
  EXPECT_TRUE(stop->isEnabled());
}

TEST_F(QtWindowTest, TheLogMemoTakesNoCharacterButMovesAndSelects) {
  TFrm_Tamiro& f = StartMainWindow();
  QTest::mouseClick(WidgetOf<QPushButton>(*f.Btn_Sz), Qt::LeftButton);
  // Page 5 holds the log memo. Unfolding first makes the page visible, so the widget can take
  // keys.
  f.xz->SetActivePageIndex(5);
  f.Memo_Log->Lines.Assign({"first line", "second line"});
  auto* memo = WidgetOf<QPlainTextEdit>(*f.Memo_Log);
  ASSERT_TRUE(memo->isVisible());
  const QString before = memo->toPlainText();
  const std::vector<std::string> lines = f.Memo_Log->Lines.Items();

  // Typing, Backspace, Return, paste and cut all leave both the widget text and the control's
  // Lines unchanged.
  memo->moveCursor(QTextCursor::Start);
  QTest::keyClicks(memo, "abc");
  QTest::keyClick(memo, Qt::Key_Backspace);
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(memo->toPlainText(), before);
  EXPECT_EQ(f.Memo_Log->Lines.Items(), lines);

  // Cursor movement and selection still work in the memo.
  QTest::keyClick(memo, Qt::Key_Down);
  EXPECT_EQ(memo->textCursor().blockNumber(), 1) << "arrows move as usual";
  QTest::keyClick(memo, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(memo->textCursor().selectedText(), "second line");
  // Delete produces no character, so it reaches the memo, and the control hears of it.
  memo->moveCursor(QTextCursor::Start);
  // Deleting at the start removes the "f" of "first line" from both the widget and Lines.
  QTest::keyClick(memo, Qt::Key_Delete);
  EXPECT_EQ(f.Memo_Log->Lines.Items(), (std::vector<std::string>{"irst line", "second line"}));
}

TEST_F(QtWindowTest, TheCloseBoxAsksTheFormWhichMayRefuse) {
  TFrm_Tamiro& f = StartMainWindow();
  int asked = 0;
  bool allow = false;
  f.OnCloseQuery = [&](TObject*, bool& canClose) {
    ++asked;
    canClose = allow;
  };
  QWidget* window = WindowOf(f);
  // A refused close keeps the form open and the window visible; once allowed, the same call closes
  // the form.
  window->close();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(f.Closed());
  EXPECT_TRUE(window->isVisible());
  allow = true;
  window->close();
  EXPECT_TRUE(f.Closed());
  Ui().Run();  // the close ended the loop already: Run returns at once
}

TEST_F(QtWindowTest, AssistiveToolsFindTheControlsByTheirCaptionsOrLabels) {
  TFrm_Tamiro& f = StartMainWindow();
  const struct {
    const TControl* control;
    const char* name;
  } cases[] = {
      {f.Btn_Sz, "设置"},         {f.Chk_Zd, "整点报时"},        {f.sRadioButton1, "每天都响"},
      {f.nzls, "请选择闹钟铃声"}, {f.zdls, "请选择整点报时铃声"}, {f.SpinEdit_H_Gj, "时"},
      {f.SpinEdit_S_Gj, "秒"},    {f.Memo_Log, "日志"},          {f.List_Tamiro, "记录列表"},
      {f.Btn_OpenNl, "浏览"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control->Name());
    // The accessible name is taken from each control's caption, or from the label beside it, as
    // listed above.
    EXPECT_EQ(WidgetOf<QWidget>(*c.control)->accessibleName(), QString::fromUtf8(c.name));
  }
}

TEST_F(QtWindowTest, AssistiveToolsNameTheApplicationByTheProgramsName) {
  StartMainWindow();
  QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(application->role(), QAccessible::Application);
  EXPECT_EQ(application->text(QAccessible::Name), QString::fromUtf8("Velora"));
  EXPECT_GE(application->childCount(), 1) << "its windows";
  // The application name doubles as the window class, so both must be the same value.
  EXPECT_EQ(QCoreApplication::applicationName(), QString::fromLatin1(QtBackend::kWindowClass))
      << "the window class the running copy is found by";
}
