// The main window with the keyboard alone and through an assistive tool's interface: Tab
// walks the layout's order, Space and Enter act, and every action the widgets take from an
// assistive tool reaches the controls as the user's own.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "QtFixture.h"

namespace {

// The control whose widget holds the focus now.
std::string Focused(const TForm& form) {
  // Climbs from the focus widget through its parents, so a focused inner field (such as a spin
  // edit's QLineEdit) reports the control that owns it; the first ancestor whose object name finds
  // a TControl in the form wins.
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (auto* control = dynamic_cast<TControl*>(const_cast<TForm&>(form).FindComponent(w->objectName().toStdString())))
      return control->Name();
  // Empty when nothing has the focus or no ancestor names a control of the form.
  return "";
}

// May be null; the tests that use the result assert it is non-null first where they go on to call
// through it.
QAccessibleInterface* Accessible(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

}  // namespace

class QtKeyboardTest : public QtTest {
 protected:
  // Starts the main window and waits until it is active, since key clicks and setFocus only move
  // the focus inside an active window.
  TFrm_Tamiro& Started() {
    TFrm_Tamiro& f = StartMainWindow();
    QWidget* window = WindowOf(f);
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    return f;
  }
  // Presses Tab (or Shift+Tab) n times from the focused control; the names it stops at.
  static std::vector<std::string> Tabs(const TForm& form, int n, bool forward = true) {
    // Each press goes to whatever widget holds the focus after the previous press, so the list
    // follows the real chain rather than restarting from one widget.
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
      QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab);
      names.push_back(Focused(form));
    }
    return names;
  }
};

// Folded, nine presses from Btn_Sz come back to Btn_Sz, so the folded chain is a cycle of exactly
// nine controls.
TEST_F(QtKeyboardTest, TabWalksTheLayoutsOrderFoldedAndUnfolded) {
  TFrm_Tamiro& f = Started();
  WidgetOf<QWidget>(*f.Btn_Sz)->setFocus();
  EXPECT_EQ(Tabs(f, 9), (std::vector<std::string>{"Btn_del", "Btn_Clear", "Chk_Zd", "Btn_Start", "Btn_List_Save",
                                                  "Btn_List_Open", "List_Tamiro", "Chk_Qx", "Btn_Sz"}));

  // Space on the focused Btn_Sz unfolds the window; the height check confirms the key acted before
  // the longer chain is walked.
  QTest::keyClick(WidgetOf<QWidget>(*f.Btn_Sz), Qt::Key_Space);  // unfold from the keyboard
  ASSERT_EQ(f.Height(), 443);
  // Page 3 holds the date and spin fields, so only with it selected do they join the chain.
  f.xz->UserSelectPage(3);
  const std::vector<std::string> unfolded{
      "Btn_Add",          "Btn_Cancel",       "Btn_del",       "Btn_Clear",     "Chk_Zd",        "Btn_ExeUpdate",
      "xz",               "Btn_Gj",           "RadioButton1",  "DateTime_Date_Gj", "DateTime_Time_Gj", "RadioButton2",
      "SpinEdit_H_Gj",    "SpinEdit_M_Gj",    "SpinEdit_S_Gj", "Chk_Kjyx",      "Btn_Start",     "Btn_List_Save", "Btn_List_Open",
      "List_Tamiro",      "Chk_Qx",           "Btn_Sz"};
  // The list ends at Btn_Sz, where the walk began, so its 22 presses prove one whole cycle.
  EXPECT_EQ(Tabs(f, static_cast<int>(unfolded.size())), unfolded) << "into the date and spin fields and out again";
  // Reversed without its last entry, Btn_Sz, gives Chk_Qx back to Btn_Add (21 names); appending
  // Btn_Sz makes 22 Shift+Tab presses that wrap round to the start.
  std::vector<std::string> back(unfolded.rbegin() + 1, unfolded.rend());
  back.push_back("Btn_Sz");
  EXPECT_EQ(Tabs(f, static_cast<int>(back.size()), false), back);
}

TEST_F(QtKeyboardTest, SpaceTogglesAndEnterPressesAsTheUser) {
  TFrm_Tamiro& f = Started();
  // Unfolds first so the radio buttons and the pages' controls are shown and can take keys.
  f.Btn_Sz->UserClick();
  int changes = 0, clicks = 0;
  f.sRadioButton1->OnChange = [&](TObject*) { ++changes; };
  f.Chk_Qx->OnChange = [&](TObject*) { ++changes; };
  f.Btn_Clear->OnClick = [&](TObject*) { ++clicks; };
  f.sWebLabel2->OnClick = [&](TObject*) { ++clicks; };

  QTest::keyClick(WidgetOf<QWidget>(*f.sRadioButton1), Qt::Key_Space);
  EXPECT_TRUE(f.sRadioButton1->Checked());
  EXPECT_FALSE(f.sRadioButton2->Checked());
  EXPECT_FALSE(WidgetOf<QRadioButton>(*f.sRadioButton2)->isChecked());
  QTest::keyClick(WidgetOf<QWidget>(*f.sRadioButton1), Qt::Key_Space);  // checked already: an event all the same
  EXPECT_TRUE(WidgetOf<QRadioButton>(*f.sRadioButton1)->isChecked());
  QTest::keyClick(WidgetOf<QWidget>(*f.Chk_Qx), Qt::Key_Space);
  EXPECT_TRUE(f.Chk_Qx->Checked());
  // Three changes: Space on sRadioButton1, Space on it again while already checked, and Space on
  // Chk_Qx.
  EXPECT_EQ(changes, 3);

  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) QTest::keyClick(WidgetOf<QWidget>(*f.Btn_Clear), key);
  // Page 6 brings sWebLabel2 into view, so the label can take keys.
  f.xz->UserSelectPage(6);
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) QTest::keyClick(WidgetOf<QWidget>(*f.sWebLabel2), key);
  // Five clicks: Return, Enter and Space on Btn_Clear (3), then Return and Space on sWebLabel2
  // (2).
  EXPECT_EQ(clicks, 5);
  f.Btn_Clear->SetEnabled(false);
  QTest::keyClick(WidgetOf<QWidget>(*f.Btn_Clear), Qt::Key_Return);
  EXPECT_EQ(clicks, 5) << "a disabled button takes no key";
}

// Changes count as 1 after the radio's toggle, 2 after its press, 3 after the check box's toggle;
// the disabled toggle at the end must leave 3.
TEST_F(QtKeyboardTest, AnAssistiveToolsActionsAreTheUsersOwn) {
  TFrm_Tamiro& f = Started();
  f.Btn_Sz->UserClick();
  int changes = 0, links = 0;
  f.sRadioButton1->OnChange = [&](TObject*) { ++changes; };
  f.Chk_Zd->OnChange = [&](TObject*) { ++changes; };
  f.sWebLabel4->OnClick = [&](TObject*) { ++links; };

  QAccessibleInterface* radio = Accessible(WidgetOf<QWidget>(*f.sRadioButton1));
  ASSERT_NE(radio, nullptr);
  EXPECT_EQ(radio->role(), QAccessible::RadioButton);
  EXPECT_EQ(radio->text(QAccessible::Name), QString::fromUtf8("每天都响"));
  // The toggle must clear sRadioButton2 both in the control and in its QRadioButton, as a user's
  // click would.
  radio->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_TRUE(f.sRadioButton1->Checked());
  EXPECT_FALSE(f.sRadioButton2->Checked()) << "one radio button checked, as the screen shows";
  EXPECT_FALSE(WidgetOf<QRadioButton>(*f.sRadioButton2)->isChecked());
  EXPECT_TRUE(radio->state().checked);
  // Pressing an already checked radio button keeps it checked and still counts as a change.
  radio->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(f.sRadioButton1->Checked());

  QAccessibleInterface* check = Accessible(WidgetOf<QWidget>(*f.Chk_Zd));
  check->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_TRUE(f.Chk_Zd->Checked());
  EXPECT_EQ(changes, 3);

  // Page 1 shows nzls, the path field edited through the tool's text interface.
  f.xz->UserSelectPage(1);
  QAccessibleInterface* path = Accessible(WidgetOf<QWidget>(*f.nzls));
  ASSERT_NE(path->editableTextInterface(), nullptr);
  // Replacing from 0 to the character count swaps the whole text at once.
  path->editableTextInterface()->replaceText(0, path->textInterface()->characterCount(), QStringLiteral("/tmp/x.mp3"));
  EXPECT_EQ(f.nzls->Text(), "/tmp/x.mp3");
  // Inserting at 0 prefixes the existing text: "/a" plus "/tmp/x.mp3".
  path->editableTextInterface()->insertText(0, QStringLiteral("/a"));
  EXPECT_EQ(f.nzls->Text(), "/a/tmp/x.mp3");

  // The log takes no text from a tool either: its key filter refuses, and the text comes back.
  f.xz->UserSelectPage(5);
  // Snapshot taken before the insertion, to compare the control's lines afterwards.
  const std::vector<std::string> lines = f.Memo_Log->Lines.Items();
  auto* memo = WidgetOf<QPlainTextEdit>(*f.Memo_Log);
  const QString shown = memo->toPlainText();
  QAccessibleInterface* log = Accessible(memo);
  ASSERT_NE(log->editableTextInterface(), nullptr);
  log->editableTextInterface()->insertText(0, QStringLiteral("forged "));
  EXPECT_EQ(f.Memo_Log->Lines.Items(), lines);
  // The widget may show the inserted text briefly, so this waits (limit 2000 passed to RunUntil)
  // for it to return to the snapshot.
  EXPECT_TRUE(RunUntil([&] { return memo->toPlainText() == shown; }, 2000));

  f.xz->UserSelectPage(6);
  QAccessibleInterface* link = Accessible(WidgetOf<QWidget>(*f.sWebLabel4));
  EXPECT_EQ(link->role(), QAccessible::Link);
  EXPECT_TRUE(link->state().focusable);
  link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(links, 1);

  // A disabled control refuses whatever the tool asks.
  f.Chk_Zd->SetEnabled(false);
  // Reuses the interface taken while the box was enabled; once disabled, neither Checked nor the
  // change count moves.
  check->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_TRUE(f.Chk_Zd->Checked());
  EXPECT_EQ(changes, 3);
}

// A paste and an assistive tool's text pass the spin edit's key filter as typing does.
TEST_F(QtKeyboardTest, ThePowerOffSpinEditsFilterPastesAndAnAssistiveToolsText) {
  // Unfolding and selecting page 3 shows SpinEdit_S_Gj, whose inner QLineEdit receives the pastes.
  TFrm_Tamiro& f = Started();
  f.Btn_Sz->UserClick();
  f.xz->UserSelectPage(3);
  auto* edit = WidgetOf<QWidget>(*f.SpinEdit_S_Gj)->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  const struct {
    const char* pasted;
    const char* text;
  } pastes[] = {{"42", "42"}, {"7x", "42"}, {"-3", "-3"}};
  for (const auto& c : pastes) {
    SCOPED_TRACE(c.pasted);
    // Selecting all first makes each paste replace the whole text instead of joining the previous
    // one.
    edit->selectAll();
    QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.SpinEdit_S_Gj->Text(), c.text);
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
  }

  QAccessibleInterface* field = Accessible(edit);
  ASSERT_NE(field->editableTextInterface(), nullptr);
  // A letter from the tool is refused as a pasted one is, so "-3" stays.
  field->editableTextInterface()->insertText(0, QStringLiteral("a"));
  EXPECT_EQ(f.SpinEdit_S_Gj->Text(), "-3");
  EXPECT_EQ(edit->text(), QStringLiteral("-3"));
  // Replacing the whole text with "15" passes the filter and reaches the control.
  field->editableTextInterface()->replaceText(0, field->textInterface()->characterCount(), QStringLiteral("15"));
  EXPECT_EQ(f.SpinEdit_S_Gj->Text(), "15");
}

// The line edit checks its text again as it loses the focus; a spin edit being destroyed
// while its field has the focus is not asked.
TEST_F(QtTest, ASpinEditDestroyedWhileItsFieldHasTheFocusIsNotAskedOnTheWayOut) {
  // A form holding a single spin edit, so nothing else can take the focus when it goes.
  struct SpinForm : TForm {
    SpinForm() : TForm("Frm_Spin", "TFrm_Spin") {
      SetClientSize(200, 100);
      spin = new TSpinEdit(this, "spin", this);
      spin->SetBounds(10, 10, 50, 21);
    }
    TSpinEdit* spin;
  };
  auto& f = Show(new SpinForm);
  QWidget* window = Ui().WidgetOf(f);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  auto* edit = Ui().WidgetOf(*f.spin)->findChild<QLineEdit*>();
  edit->setFocus();
  ASSERT_TRUE(edit->hasFocus());
  // The inner field still has the focus here, so its focus-out check runs during destruction.
  delete f.spin;  // a report here means the spin edit was reached half destroyed
  f.spin = nullptr;
  // Deleting the spin edit also drops it from the form's control list.
  EXPECT_TRUE(f.Controls().empty());
}

TEST_F(QtKeyboardTest, TheFocusLeavesAControlThatIsDisabledForTheNextInTheLayoutsOrder) {
  TFrm_Tamiro& f = Started();
  WidgetOf<QWidget>(*f.Btn_Clear)->setFocus();
  ASSERT_EQ(Focused(f), "Btn_Clear");
  // Disabling the focused control moves the focus on to the next enabled control in the layout's
  // order.
  f.Btn_Clear->SetEnabled(false);
  EXPECT_EQ(Focused(f), "Chk_Zd") << "past the disabled Btn_StopNl, and not into the folded-away pages";
  f.Chk_Zd->SetEnabled(false);
  // Disabling that one in turn moves the focus one step further along.
  EXPECT_EQ(Focused(f), "Btn_Start");
}

// Qt moves the focus by itself when the page holding it goes away: onto the new page's first
// control in the form's keyboard order, which here is not the order the controls were made in.
TEST_F(QtTest, AnotherPageTakesTheFocusAtItsFirstControlInTheKeyboardOrder) {
  struct PagesForm : TForm {
    PagesForm() : TForm("Frm_Pages", "TFrm_Pages") {
      SetClientSize(300, 200);
      pages = new TPageControl(this, "pages", this);
      pages->SetBounds(10, 10, 280, 150);
      auto* page1 = new TTabSheet(this, "page1", pages);
      auto* page2 = new TTabSheet(this, "page2", pages);
      first = new TEdit(this, "first", page1);
      first->SetBounds(10, 10, 100, 20);
      later = new TEdit(this, "later", page2);
      later->SetBounds(10, 10, 100, 20);
      // Tab orders here run opposite to creation: "later" is made first but ranks 1, "earlier" is
      // made second but ranks 0.
      later->TabOrder = 1;
      earlier = new TEdit(this, "earlier", page2);
      earlier->SetBounds(10, 40, 100, 20);
      earlier->TabOrder = 0;
    }
    TPageControl* pages;
    TEdit *first, *later, *earlier;
  };
  auto& f = Show(new PagesForm);
  QWidget* window = Ui().WidgetOf(f);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QWidget* first = Ui().WidgetOf(*f.first);
  first->setFocus();
  ASSERT_TRUE(first->hasFocus());

  // Showing page 2 hides the focused "first"; the focus lands on the new page's control with
  // TabOrder 0.
  f.pages->SetActivePageIndex(1);
  EXPECT_EQ(QApplication::focusWidget(), Ui().WidgetOf(*f.earlier)) << "not the one made first";
}
