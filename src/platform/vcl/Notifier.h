// The desktop notification: one bubble at a time with a caption, a text, an urgency and at
// most one action. The component holds what is shown and raises OnAction; the backend only
// hands it to the desktop's notification server and reports the user's answer.
#pragma once

#include <string>

#include "platform/vcl/Component.h"

// How insistently the desktop shows it (the notification servers' low, normal and critical).
enum TNotifyUrgency { nuLow = 0, nuNormal = 1, nuCritical = 2 };

class TNotifier : public TComponent, public TUserTarget {
 public:
  TNotifier(TComponent* owner, std::string name);
  // Takes a notification still shown away with it.
  ~TNotifier() override;

  // Who sends it: the name the desktop shows, its icon's name and its desktop entry's id.
  std::string AppName;
  std::string AppIcon;
  std::string DesktopEntry;
  // What the next Notify shows.
  std::string Summary;
  std::string Body;
  TNotifyUrgency Urgency = nuNormal;
  // The caption of the one action, offered where the server shows actions; empty: none.
  std::string ActionCaption;
  TNotifyEvent OnAction;

  // Sends the notification, in place of the one still shown. Never waits for the desktop:
  // without a notification server nothing is shown and nothing else changes.
  void Notify();
  // Takes the notification away; nothing when none is shown.
  void Close();
  // Whether one was sent and is neither closed by the program nor dismissed on the desktop.
  bool Showing() const { return showing_; }

  // The user chose the action: raises OnAction once, while the notification is showing.
  void UserAction();
  // The desktop took it away (the user dismissed it, or it expired). Raises nothing.
  void UserDismissed();
  // An answer to a notification already taken away comes too late to count.
  bool UserCanAct() const override { return showing_; }

 private:
  bool showing_ = false;
};
