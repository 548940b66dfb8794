// The frame estimate of the X11 desktop (the window manager's _NET_REQUEST_FRAME_EXTENTS),
// taken for a stand-in window of the same kind that is never shown.
#include "platform/qt/QtFrame.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

template <class T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  XcbReply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr), &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit values of a window's property (empty when it is missing).
std::vector<uint32_t> Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  XcbReply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr), &std::free);
  if (!reply || reply->format != 32) return {};
  auto* values = static_cast<uint32_t*>(xcb_get_property_value(reply.get()));
  return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// Qt's own connection, where the stand-in window is made.
xcb_connection_t* QtConnection() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

void NoticePropertyChanges(xcb_connection_t* c, xcb_window_t window) {
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
}

}  // namespace

// Each step below a question to the X server, never a wait for the window manager: that
// comes in Extents(), after the caller has built its window.
DesktopFrameQuestion::DesktopFrameQuestion(Qt::WindowFlags flags)
    : flags_(flags), deadline_(kAnswerBoundMs) {
  settled_ = true;  // unless a question is put below
  if (QGuiApplication::platformName() != QLatin1String("xcb") || !QtConnection()) return;
  int screen = 0;
  own_ = xcb_connect(nullptr, &screen);  // the display Qt opened, from the same environment
  if (xcb_connection_has_error(own_)) return;
  xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(own_));
  for (; screen > 0 && roots.rem > 1; --screen) xcb_screen_next(&roots);
  root_ = roots.data->root;

  if (Property(own_, root_, Atom(own_, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).empty()) {
    known_ = QMargins();  // nothing frames
    return;
  }
  supported_ = Atom(own_, "_NET_SUPPORTED");
  request_ = Atom(own_, "_NET_REQUEST_FRAME_EXTENTS");
  extents_ = Atom(own_, "_NET_FRAME_EXTENTS");
  // A window manager that is still starting has named itself but not yet what it supports:
  // its list is noticed when it comes, before the bound.
  NoticePropertyChanges(own_, root_);
  std::vector<uint32_t> supported = Property(own_, root_, supported_, XCB_ATOM_ATOM);
  if (!supported.empty() && std::find(supported.begin(), supported.end(), request_) == supported.end()) return;
  settled_ = false;
  if (!supported.empty()) Ask();
}

DesktopFrameQuestion::~DesktopFrameQuestion() {
  if (own_) xcb_disconnect(own_);
}

void DesktopFrameQuestion::Ask() {
  if (!standIn_) {
    standIn_ = std::make_unique<QWidget>(nullptr, flags_);
    window_ = static_cast<xcb_window_t>(standIn_->winId());
    // The stand-in and its hints reach the server through Qt's connection before ours names it.
    xcb_connection_t* qt = QtConnection();
    xcb_flush(qt);
    std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
    NoticePropertyChanges(own_, window_);
  }
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window_;
  message.type = request_;
  xcb_send_event(own_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(own_);
  asked_ = true;
}

std::optional<QMargins> DesktopFrameQuestion::Extents() {
  if (settled_) return known_;
  settled_ = true;
  for (xcb_window_t noticed = window_;; noticed = WaitForNotice()) {
    if (!asked_ || noticed != window_) {
      std::vector<uint32_t> supported = Property(own_, root_, supported_, XCB_ATOM_ATOM);
      if (!supported.empty()) {
        if (std::find(supported.begin(), supported.end(), request_) == supported.end()) return known_;
        // Asked again while no answer comes: a window manager that is still starting may have
        // listed what it supports before it reads what it is sent, and drop the question.
        Ask();
      }
    }
    if (asked_) {
      std::vector<uint32_t> ltrb = Property(own_, window_, extents_, XCB_ATOM_CARDINAL);
      if (ltrb.size() >= 4) {
        known_ = QMargins(static_cast<int>(ltrb[0]), static_cast<int>(ltrb[2]), static_cast<int>(ltrb[1]),
                          static_cast<int>(ltrb[3]));
        return known_;
      }
    }
    if (deadline_.hasExpired() || xcb_connection_has_error(own_)) return known_;
  }
}

std::optional<int> DesktopFrameQuestion::FrameWidth() {
  std::optional<QMargins> extents = Extents();
  if (!extents) return std::nullopt;
  return extents->left() + extents->right();
}

// Sleeps until a property of the root or the stand-in changes, and says whose; none after a
// quiet while or at the bound.
uint32_t DesktopFrameQuestion::WaitForNotice() {
  QDeadlineTimer quiet(std::min<qint64>(kAskAgainMs, deadline_.remainingTime()));
  for (;;) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(own_)) {
      xcb_window_t window = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
                                ? reinterpret_cast<xcb_property_notify_event_t*>(event)->window
                                : static_cast<xcb_window_t>(XCB_NONE);
      std::free(event);
      if (window != XCB_NONE) return window;
    }
    if (xcb_connection_has_error(own_) || quiet.hasExpired()) return XCB_NONE;
    pollfd readable{xcb_get_file_descriptor(own_), POLLIN, 0};
    if (poll(&readable, 1, static_cast<int>(quiet.remainingTime())) < 0 && errno != EINTR) return XCB_NONE;
  }
}
