// The test backend's answer to a message box no test scripted: "No" to a yes/no question,
// whatever icon it shows, else "OK".
#include <gtest/gtest.h>

#include "platform/headless/HeadlessBackend.h"
#include "platform/vcl/Dialogs.h"

TEST(HeadlessBoxTest, AnUnscriptedBoxIsAnsweredByItsButtonsAlone) {
  HeadlessBackend ui{EncodeDate(2026, 3, 2) + EncodeTime(8, 0, 0)};
  const struct {
    int flags, answer;
  } cases[] = {
      {MB_YESNO, IDNO},      {MB_YESNO | MB_ICONQUESTION, IDNO},   {MB_YESNO | MB_ICONWARNING, IDNO},
      {MB_OK, IDOK},         {MB_OK | MB_ICONINFORMATION, IDOK},   {MB_ICONERROR, IDOK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    MessageBoxRequest request;
    request.Text = "问题";
    request.Caption = "Velora";
    request.Flags = c.flags;
    EXPECT_EQ(ui.MessageBox(request), c.answer);
  }
}
