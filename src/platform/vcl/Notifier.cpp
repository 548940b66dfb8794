// The desktop notification's model: what is shown, whether it still is, and its action.
#include "platform/vcl/Notifier.h"

#include "platform/vcl/Application.h"

TNotifier::TNotifier(TComponent* owner, std::string name) : TComponent(owner, std::move(name)) {}

TNotifier::~TNotifier() { Close(); }

void TNotifier::Notify() {
  showing_ = true;
  if (Application) Application->GetBackend().Notify(*this);
}

void TNotifier::Close() {
  if (!showing_) return;
  showing_ = false;
  if (Application) Application->GetBackend().CloseNotification(*this);
}

void TNotifier::UserAction() {
  IfUserCanAct([this] {
    if (!ActionCaption.empty() && OnAction) Application->Guard([this] { OnAction(this); });
  });
}

void TNotifier::UserDismissed() {
  IfUserCanAct([this] { showing_ = false; });
}
