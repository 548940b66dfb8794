// What the desktop draws around a window: asked of the window manager before the window is
// shown, so the window can be placed by its outer frame in its first frame.
#pragma once

#include <Qt>
#include <cstdint>
#include <memory>
#include <optional>

class QWidget;

// The question is put when the object is made and its answer read with FrameWidth(), so the
// window manager answers while the caller builds the window instead of being waited for.
class DesktopFrameQuestion {
 public:
  explicit DesktopFrameQuestion(Qt::WindowFlags flags);
  ~DesktopFrameQuestion();
  DesktopFrameQuestion(const DesktopFrameQuestion&) = delete;
  DesktopFrameQuestion& operator=(const DesktopFrameQuestion&) = delete;

  // The left and right borders together that the window manager will draw round a window of
  // these flags; 0 without a window manager; nothing when it cannot tell (another platform, a
  // window manager that gives no estimate, no answer within a second of the question).
  std::optional<int> FrameWidth();

 private:
  std::optional<int> known_;  // what could be told without asking
  std::unique_ptr<QWidget> standIn_;
  std::uint32_t extents_ = 0;  // the atom of the answer's property
  qint64 askedAtMs_ = 0;
};
