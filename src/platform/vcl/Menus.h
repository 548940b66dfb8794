// Pop-up menu and its items.
#pragma once

#include <string>
#include <vector>

#include "platform/vcl/Component.h"

class TMenuItem : public TComponent, public TUserTarget {
 public:
  TMenuItem(TComponent* owner, std::string name, std::string caption);
  const std::string& Caption() const { return caption_; }
  bool IsSeparator() const { return caption_ == "-"; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // A check item shows a check mark, ticked or not; choosing it runs OnClick, which decides.
  bool Checkable = false;
  bool Checked() const { return checked_; }
  void SetChecked(bool checked) { checked_ = checked; }  // Does not raise OnClick.
  TNotifyEvent OnClick;
  void Click();      // from code: runs even when disabled
  void UserClick();  // from the menu
  // An enabled item that is not a separator: a menu item has no parent control to ask.
  bool UserCanAct() const override { return enabled_ && !IsSeparator(); }

 private:
  std::string caption_;
  bool enabled_ = true;
  bool checked_ = false;
};

class TPopupMenu : public TComponent {
 public:
  using TComponent::TComponent;
  std::vector<TMenuItem*> Items;
  TMenuItem* Add(std::string name, std::string caption);
  // Opens with its right edge at the point.
  void Popup(int x, int y);
};
