// The form: the one main window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Backend.h"
#include "platform/vcl/Controls.h"

using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// Left, Top, Width and Height are the outer frame's; the client area is smaller by the frame.
// Its height is the layout's (36 pixels of title bar and borders, so 292 and 443 always give
// the same client areas); its width is the desktop's real one once the backend reports it.
class TForm : public TWinControl {
 public:
  static constexpr int kFrameHeight = 36;  // title bar and borders
  static constexpr int kFrameWidth = 8;    // as the layout assumes, until the backend knows better

  TForm(std::string name, std::string windowClassName);
  // Destroys what it owns, newest first, then the controls it holds but does not own.
  ~TForm() override;
  const char* ClassName() const override { return windowClassName_.c_str(); }

  int ClientWidth() const override { return Width() - frameWidth_; }
  int ClientHeight() const override { return Height() - kFrameHeight; }
  void SetClientSize(int width, int height);
  void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
  // The frame stays on the screen: where it would pass the bottom of the backend's work area,
  // Top() is its place moved up just enough, never above the area's top. A top other than the
  // shown one is a new place; the shown one again (a resize, a move sideways) keeps the place,
  // so folding back returns the frame to it.
  void SetBounds(int left, int top, int width, int height) override;
  // The user (or the window manager for them) moved the frame there: the form takes the place
  // as it is, a new place to return to when folding, kept on the screen from the next resize
  // on. A report of where the frame stands already (the window showing where the form put it)
  // changes nothing, so a move the form made itself is never taken for a new place.
  void UserMoved(int left, int top);
  // Where the frame's top is meant to be, whatever the screen lets it show.
  int PlacedTop() const { return placedTop_; }
  // The top at which a frame of the height placed at `top` lies within the area.
  static int FitTop(int top, int height, const TRect& area);
  // The left and right borders together, as the desktop draws them; keeps the client width.
  int FrameWidth() const { return frameWidth_; }
  void SetFrameWidth(int width);

  // Whether the user can see some of the control: the client area less what is docked to its
  // bottom edge (the status bar). Folding the window hides what lies below the fold.
  bool InView(const TControl& control) const;
  // The control the Tab key moves to (Shift+Tab when not goForward), or null when none
  // can take the focus. The order is the tab order of each parent, a container's own
  // controls right after it; hidden, disabled, folded-away and non-stop controls are
  // passed over, and the walk wraps round. A null current starts from the ends.
  TControl* FindNextControl(const TControl* current, bool goForward) const;

  TBitmap Icon;
  TNotifyEvent OnCreate;
  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnDestroy;

  // Shows the form and runs OnCreate; an error there is reported and the window opens all the same.
  void Create();
  // Asks OnCloseQuery; when allowed, the application ends its loop. Returns whether it closed.
  bool Close();
  // Runs OnDestroy (errors reported), then removes the peers.
  void Destroy();
  bool Closed() const { return closed_; }

 private:
  std::string windowClassName_;
  int frameWidth_ = kFrameWidth;
  int placedTop_ = 0;
  bool created_ = false;
  bool closed_ = false;
  bool destroyed_ = false;
};

// Every control under the parent in keyboard order: the children by TabOrder (those without
// one after, as created), each followed by its own controls.
std::vector<TControl*> TabOrderList(const TWinControl& parent);
