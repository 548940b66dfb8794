// The form's life (create, close, destroy), its place on the screen and its keyboard order.
#include "platform/vcl/Forms.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/vcl/Dialogs.h"

TForm::TForm(std::string name, std::string windowClassName)
    : TWinControl(nullptr, std::move(name), nullptr), windowClassName_(std::move(windowClassName)) {}

TForm::~TForm() {
  // A form deleted without Destroy() still takes its window away, without running handlers.
  if (created_ && !destroyed_ && Application) Application->GetBackend().FormDestroying(*this);
  // Everything it owns goes while the form is still whole, so none of it meets a half-gone form.
  DestroyComponents();
}

void TForm::SetClientSize(int width, int height) {
  SetBounds(Left(), Top(), width + frameWidth_, height + kFrameHeight);
}

void TForm::SetBounds(int left, int top, int width, int height) {
  if (top != Top()) placedTop_ = top;
  TRect area = Application ? Application->GetBackend().WorkArea() : TRect{};
  TWinControl::SetBounds(left, FitTop(placedTop_, height, area), width, height);
}

void TForm::UserMoved(int left, int top) {
  IfUserCanAct([&] {
    if (left == Left() && top == Top()) return;
    // Not fitted now: pushing the frame back while the user drags it would fight the drag.
    placedTop_ = top;
    TWinControl::SetBounds(left, top, Width(), Height());
  });
}

int TForm::FitTop(int top, int height, const TRect& area) {
  if (area.Empty() || top + height <= area.Bottom) return top;
  // Only ever up: a place already above the area's top is not pushed down.
  return std::min(top, std::max(area.Bottom - height, area.Top));
}

void TForm::SetFrameWidth(int width) {
  int client = ClientWidth();
  frameWidth_ = width;
  SetBounds(Left(), Top(), client + width, Height());
}

bool TForm::InView(const TControl& control) const {
  int left = 0, top = 0;
  const TControl* c = &control;
  for (; c && c->Parent() && c != this; c = c->Parent()) left += c->Left(), top += c->Top();
  if (c != this) return false;  // not on this form
  int bottom = ClientHeight();
  for (TControl* child : Controls())
    if (child->Align() == TAlign::alBottom && child->Visible()) bottom = std::min(bottom, child->Top());
  return left < ClientWidth() && left + control.Width() > 0 && top < bottom && top + control.Height() > 0;
}

TControl* TForm::FindNextControl(const TControl* current, bool goForward) const {
  std::vector<TControl*> order = TabOrderList(*this);
  if (!goForward) std::reverse(order.begin(), order.end());
  auto start = std::find(order.begin(), order.end(), current);
  size_t from = start == order.end() ? order.size() - 1 : static_cast<size_t>(start - order.begin());
  for (size_t step = 1; step <= order.size(); ++step) {
    TControl* candidate = order[(from + step) % order.size()];
    if (candidate->TabStop && candidate->UserCanAct() && InView(*candidate)) return candidate;
  }
  return nullptr;
}

std::vector<TControl*> TabOrderList(const TWinControl& parent) {
  std::vector<TControl*> children(parent.Controls().begin(), parent.Controls().end());
  std::stable_sort(children.begin(), children.end(), [](const TControl* a, const TControl* b) {
    auto key = [](const TControl* c) { return c->TabOrder < 0 ? INT32_MAX : c->TabOrder; };
    return key(a) < key(b);
  });
  std::vector<TControl*> order;
  for (TControl* child : children) {
    order.push_back(child);
    if (auto* container = dynamic_cast<const TWinControl*>(child)) {
      std::vector<TControl*> inner = TabOrderList(*container);
      order.insert(order.end(), inner.begin(), inner.end());
    }
  }
  return order;
}

void TForm::Create() {
  if (created_) return;
  created_ = true;
  Application->GetBackend().FormCreated(*this);
  if (OnCreate) Application->Guard([this] { OnCreate(this); });
  // Shown only now, so it appears where and as large as OnCreate left it.
  Application->GetBackend().ShowForm(*this);
}

bool TForm::Close() {
  bool canClose = true;
  if (OnCloseQuery) {
    bool ok = true;
    Application->Guard([&] {
      ok = false;
      OnCloseQuery(this, canClose);
      ok = true;
    });
    if (!ok) canClose = false;  // a failing question keeps the window, as nothing was answered
  }
  if (!canClose) return false;
  closed_ = true;
  if (Application->MainForm == this) Application->Terminate();
  return true;
}

void TForm::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  if (OnDestroy) Application->Guard([this] { OnDestroy(this); });
  Application->GetBackend().FormDestroying(*this);
}
