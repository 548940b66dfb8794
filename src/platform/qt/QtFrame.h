// What the desktop draws around a window: asked of the window manager before the window is
// shown, so the window can be placed by its outer frame in its first frame.
#pragma once

#include <QDeadlineTimer>
#include <QMargins>
#include <Qt>
#include <cstdint>
#include <memory>
#include <optional>

class QWidget;
struct xcb_connection_t;

// The question is put when the object is made and its answer read with Extents(), so the
// window manager answers while the caller builds the window instead of being waited for.
class DesktopFrameQuestion {
 public:
  // How long the answer is waited for, at most: a window manager that takes longer is hung,
  // and the window is then placed as if the layout's frame were drawn.
  static constexpr int kAnswerBoundMs = 10000;
  // How long a question may go unanswered before it is put again.
  static constexpr int kAskAgainMs = 250;

  explicit DesktopFrameQuestion(Qt::WindowFlags flags);
  ~DesktopFrameQuestion();
  DesktopFrameQuestion(const DesktopFrameQuestion&) = delete;
  DesktopFrameQuestion& operator=(const DesktopFrameQuestion&) = delete;

  // The borders the window manager will draw round a window of these flags (left, top,
  // right, bottom); none without a window manager; nothing when it cannot tell (another
  // platform, a window manager that gives no estimate, no answer within the bound). Waits
  // for the answer, however slow, by the window manager's own notice of it.
  std::optional<QMargins> Extents();
  // The left and right borders together.
  std::optional<int> FrameWidth();

 private:
  void Ask();
  std::uint32_t WaitForNotice();

  Qt::WindowFlags flags_;
  std::optional<QMargins> known_;  // what could be told without asking
  bool settled_ = false;           // known_ is the answer
  std::unique_ptr<QWidget> standIn_;
  // A connection of our own: the notices it selects come to it, not to Qt's event queue.
  xcb_connection_t* own_ = nullptr;
  std::uint32_t root_ = 0, window_ = 0;
  std::uint32_t supported_ = 0, request_ = 0, extents_ = 0;  // atoms
  bool asked_ = false;
  QDeadlineTimer deadline_;  // the bound, counted from the question
};
