// Pop-up menu items.
#include "platform/vcl/Menus.h"

#include "platform/vcl/Application.h"

TMenuItem::TMenuItem(TComponent* owner, std::string name, std::string caption)
    : TComponent(owner, std::move(name)), caption_(std::move(caption)) {}

void TMenuItem::SetEnabled(bool enabled) { enabled_ = enabled; }

void TMenuItem::Click() {
  if (OnClick) OnClick(this);
}

// Unlike Click, this runs OnClick only when UserCanAct holds (enabled, not a separator), and
// inside Application->Guard.
void TMenuItem::UserClick() {
  IfUserCanAct([this] {
    if (OnClick) Application->Guard([this] { OnClick(this); });
  });
}

TMenuItem* TPopupMenu::Add(std::string name, std::string caption) {
  // The menu is passed as each new item's owner; Items keeps the items in the order they were
  // added.
  Items.push_back(new TMenuItem(this, std::move(name), std::move(caption)));
  return Items.back();
}

void TPopupMenu::Popup(int x, int y) { Application->GetBackend().PopupMenu(*this, x, y); }
