// The names assistive tools speak for the controls: the layout's own name where it gave one,
// the label beside a control that holds text, else the caption.
#include <gtest/gtest.h>

#include <string>

#include "TamiroFixture.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/vcl/Accessibility.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ListView.h"

namespace {

// Sets the bounds before the caption and returns the same pointer, so a control can be made,
// placed and captioned in one expression. The caption defaults to empty, which leaves edits,
// pickers and images with no caption of their own.
template <class T>
T* At(T* control, int left, int top, int width, int height, const char* caption = "") {
  control->SetBounds(left, top, width, height);
  control->SetCaption(caption);
  return control;
}

}  // namespace

// The layout puts a label beside each control that holds text: "右边" starts at x 120, right of the
// edit ending at 110; "左边" ends at 50, left of the spin edit at 60; "上面" ends at y 102, just above
// the memo at 104. The combo box and the time picker have no label near them and are expected to
// fall back to the group's caption. The list, outside the group, falls back to the form's caption.
TEST(SpokenNameTest, EachKindIsNamedByItsOwnNameItsLabelOrItsCaption) {
  // The backend gets a fixed start moment, so the run does not read the real clock.
  HeadlessBackend ui{EncodeDate(2026, 3, 2) + EncodeTime(8, 0, 0)};
  TApplication app{ui};
  TForm form{"Form1", "TForm1"};
  form.SetCaption("窗口");
  auto* group = At(new TGroupBox(&form, "group", &form), 0, 0, 400, 300, "时间设置");
  At(new TLabel(&form, "right", group), 120, 10, 40, 12, "右边");
  auto* besideRight = At(new TEdit(&form, "besideRight", group), 10, 8, 100, 20);
  At(new TLabel(&form, "left", group), 10, 50, 40, 12, "左边");
  auto* besideLeft = At(new TSpinEdit(&form, "besideLeft", group), 60, 48, 50, 21);
  At(new TLabel(&form, "above", group), 10, 90, 60, 12, "上面");
  auto* below = At(new TMemo(&form, "below", group), 10, 104, 150, 40);
  auto* alone = At(new TComboBox(&form, "alone", group), 250, 200, 100, 20);
  auto* list = At(new TListView(&form, "list", &form), 0, 310, 200, 50);
  At(new TLabel(&form, "pick", group), 200, 10, 40, 12, "闹响");
  // The date picker's label "闹响" ends at x 240, left of the picker at 250. The expected name is
  // that label followed by a word for the picker's kind, "日期".
  auto* date = At(new TDateTimePicker(&form, "date", group, TDateTimeKind::dtkDate), 250, 8, 100, 20);
  auto* time = At(new TDateTimePicker(&form, "time", group, TDateTimeKind::dtkTime), 250, 250, 90, 20);
  auto* button = At(new TButton(&form, "button", &form), 300, 310, 60, 25, "添加");
  // The glyph button has no caption, so only its AccessibleName can name it.
  auto* glyph = At(new TButton(&form, "glyph", &form), 370, 310, 17, 15);
  glyph->AccessibleName = "浏览";
  // The check box has both a caption and an AccessibleName. The expected name "选中全部" shows the
  // AccessibleName winning.
  auto* named = At(new TCheckBox(&form, "named", &form), 300, 340, 60, 17, "全选");
  named->AccessibleName = "选中全部";
  // The status bar is not placed with At, so it has no caption. It is named only through
  // AccessibleName.
  auto* bar = new TStatusBar(&form, "bar", &form);
  bar->AccessibleName = "状态栏";
  // The image has no caption, no label near it and no AccessibleName, so its expected spoken name
  // is the empty string.
  auto* picture = At(new TImage(&form, "picture", &form), 0, 370, 20, 20);

  const struct {
    const TControl* control;
    const char* name;
  } cases[] = {
      {besideRight, "右边"},           {besideLeft, "左边"},       {below, "上面"},
      {alone, "时间设置"},             {list, "窗口"},             {date, "闹响 日期"},
      {time, "时间设置 时间"},         {button, "添加"},           {glyph, "浏览"},
      {named, "选中全部"},             {bar, "状态栏"},            {group, "时间设置"},
      {picture, ""},
  };
  for (const auto& c : cases) {
    // The control's Name goes into every failure message, so a failed case shows which control it
    // came from.
    SCOPED_TRACE(c.control->Name());
    EXPECT_EQ(SpokenName(*c.control), c.name);
  }
}

class MainWindowNamesTest : public TamiroTest {};

// StartAt runs before F() is read, so the controls in the table already exist. List_Box is
// expected to have no spoken name.
TEST_F(MainWindowNamesTest, TheLayoutNamesWhatShowsNoCaption) {
  StartAt("2026-03-02 08:00:00");
  const struct {
    const TControl* control;
    const char* name;
  } cases[] = {
      {F().Btn_OpenNl, "浏览"},      {F().Btn_OpenZd, "浏览"},
      {F().xz, "选项卡"},            {F().sBar, "状态栏"},
      {F().DateTime_Date, "请选择日期时间 日期"}, {F().DateTime_Time, "时间设置 时间"},
      {F().DateTime_Date_Gj, "时间设置 日期"},    {F().SpinEdit_M_Gj, "分"},
      {F().Memo_Log, "日志"},        {F().List_Box, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control->Name());
    EXPECT_EQ(SpokenName(*c.control), c.name);
  }
}
