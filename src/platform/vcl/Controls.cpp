// State and user actions of the basic controls.
#include "platform/vcl/Controls.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"

// Holds the state and user actions of the controls declared in Controls.h. Each setter returns
// early on an unchanged value and otherwise calls Changed, which pushes the state to the backend
// of the global Application. Each User* entry passes through IfUserCanAct and runs its handler
// through RunUserEvent, which reports errors through Application->Guard. Parents and children are
// linked by hand: the constructor joins the parent's list and the destructors unlink. Alignment
// runs again whenever bounds, visibility or alignment change.
TControl::TControl(TComponent* owner, std::string name, TWinControl* parent)
    : TComponent(owner, std::move(name)), parent_(parent) {
  if (parent_) parent_->children_.push_back(this);
}

TControl::~TControl() {
  // Only this object's address is of use to the backend now: its derived parts are gone.
  if (Application) Application->GetBackend().ControlDestroyed(*this);
  // The parent is whole here: a parent destroys its children before its own parts go.
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

// Each child is popped before it is deleted and its parent_ cleared, so ~TControl finds no parent
// list to search while this one is being emptied.
TWinControl::~TWinControl() {
  while (!children_.empty()) {
    TControl* last = children_.back();
    children_.pop_back();
    last->parent_ = nullptr;
    delete last;
  }
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // Comparing all four values first stops AlignControls, which calls SetBounds on children, from
  // running again for a position that did not change.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left, top_ = top, width_ = width, height_ = height;
  Changed();
  // A container's aligned children follow its size; an aligned control is put back in its place.
  if (auto* self = dynamic_cast<TWinControl*>(this)) self->AlignControls();
  if (align_ != TAlign::alNone && parent_) parent_->AlignControls();
}

void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  align_ = align;
  if (parent_) parent_->AlignControls();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Changed();
  if (align_ != TAlign::alNone && parent_) parent_->AlignControls();  // the others close up
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Changed();
}

bool TControl::Showing() const {
  // Walks up through the parents. A child of a page control counts only when it is the active
  // page. A control missing from Pages gets the page count as its index, which matches no page in
  // range.
  for (const TControl* c = this; c; c = c->parent_) {
    if (!c->visible_) return false;
    if (auto* pages = dynamic_cast<const TPageControl*>(c->parent_)) {
      auto all = pages->Pages();
      int index = static_cast<int>(std::find(all.begin(), all.end(), c) - all.begin());
      if (index != pages->ActivePageIndex()) return false;
    }
  }
  return true;
}

bool TControl::UserCanAct() const {
  // Every ancestor must be enabled, and then Showing repeats the walk for visibility and the
  // active page.
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->enabled_) return false;
  return Showing();
}

void TControl::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Changed();
}

void TControl::SetFontColor(TColor color) {
  if (color == fontColor_) return;
  fontColor_ = color;
  Changed();
}

void TControl::Changed() {
  if (Application) Application->GetBackend().ControlChanged(*this);
}

void TControl::RunUserEvent(const TNotifyEvent& event, TObject* sender) {
  if (!event) return;
  // Without an Application, an error from the handler reaches the caller.
  if (Application)
    Application->Guard([&] { event(sender); });
  else
    event(sender);
}

void TWinControl::AlignControls() {
  if (aligning_) return;  // the children's own moves land here again
  aligning_ = true;
  // Example: client height 300 with visible bottom-aligned children of heights 20 and 30, created
  // in that order, puts the first at top 280 and the second at 250, both at the full client width.
  int bottom = ClientHeight();
  for (TControl* child : children_) {
    if (child->align_ != TAlign::alBottom || !child->visible_) continue;
    bottom -= child->height_;
    child->SetBounds(0, bottom, ClientWidth(), child->height_);
  }
  aligning_ = false;
}

bool TWinControl::CanFocus() const { return UserCanAct(); }

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  if (Application) Application->GetBackend().FocusControl(*this);
}

TButton::TButton(TComponent* owner, std::string name, TWinControl* parent, const char* className)
    : TWinControl(owner, std::move(name), parent), className_(className) {}

void TButton::Click() {
  if (OnClick) OnClick(this);
}

void TButton::UserClick() {
  IfUserCanAct([this] { RunUserEvent(OnClick, this); });
}

TCheckBox::TCheckBox(TComponent* owner, std::string name, TWinControl* parent, const char* className)
    : TWinControl(owner, std::move(name), parent), className_(className) {}

void TCheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Changed();
}

void TCheckBox::UserToggle() {
  IfUserCanAct([this] {
    SetChecked(!checked_);
    RunUserEvent(OnChange, this);
  });
}

TRadioButton::TRadioButton(TComponent* owner, std::string name, TWinControl* parent)
    : TWinControl(owner, std::move(name), parent) {}

void TRadioButton::SetChecked(bool checked) {
  // Siblings are unchecked directly through checked_ and Changed, not through SetChecked, so
  // nothing recurses. This runs even when this button was checked already. Unchecking touches no
  // sibling.
  if (checked && Parent()) {
    for (TControl* sibling : Parent()->Controls()) {
      auto* radio = dynamic_cast<TRadioButton*>(sibling);
      if (radio && radio != this && radio->checked_) {
        radio->checked_ = false;
        radio->Changed();
      }
    }
  }
  if (checked == checked_) return;
  checked_ = checked;
  Changed();
}

void TRadioButton::UserClick() {
  IfUserCanAct([this] {
    SetChecked(true);
    RunUserEvent(OnChange, this);
  });
}

TLabel::TLabel(TComponent* owner, std::string name, TWinControl* parent, const char* className)
    : TControl(owner, std::move(name), parent), className_(className) {
  // Only the link kind, with class name TsWebLabel, starts as a tab stop.
  TabStop = IsLink();
}

bool TLabel::IsLink() const { return std::string(className_) == "TsWebLabel"; }

void TLabel::UserClick() {
  IfUserCanAct([this] { RunUserEvent(OnClick, this); });
}

void TEdit::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Changed();
}

void TEdit::UserEdit(std::string text) {
  IfUserCanAct([&] { SetText(std::move(text)); });
}

TMemo::TMemo(TComponent* owner, std::string name, TWinControl* parent) : TWinControl(owner, std::move(name), parent) {
  Lines.OnChange = [this] { Changed(); };
}

bool TMemo::UserKeyPress(char32_t key) {
  return IfUserCanAct(
      [&] {
        // The handler gets the key by reference and may set it to 0 to refuse it, which makes the
        // result false. A key of 0 is refused even without a handler.
        if (OnKeyPress) Application->Guard([&] { OnKeyPress(this, key); });
        return key != 0;
      },
      false);
}

void TMemo::UserEdit(const std::string& text) {
  // Replaces every line at once; the Lines.OnChange set in the constructor then tells the backend.
  IfUserCanAct([&] { Lines.Assign(SplitLines(text)); });
}

TComboBox::TComboBox(TComponent* owner, std::string name, TWinControl* parent)
    : TWinControl(owner, std::move(name), parent) {
  Items.OnChange = [this] { Changed(); };
}

void TComboBox::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Changed();
}

void TComboBox::UserEdit(std::string text) {
  IfUserCanAct([&] { SetText(std::move(text)); });
}

TListBox::TListBox(TComponent* owner, std::string name, TWinControl* parent)
    : TWinControl(owner, std::move(name), parent) {
  Items.OnChange = [this] { Changed(); };
}

TDateTimePicker::TDateTimePicker(TComponent* owner, std::string name, TWinControl* parent, TDateTimeKind kind)
    : TWinControl(owner, std::move(name), parent), kind_(kind) {}

TDateTime TDateTimePicker::Date() const { return DateOf(value_); }
TDateTime TDateTimePicker::Time() const { return TimeOf(value_); }

void TDateTimePicker::SetDateTime(TDateTime value) {
  if (value == value_) return;
  value_ = value;
  Changed();
}

void TDateTimePicker::SetDate(TDateTime date) { SetDateTime(DateOf(date) + Time()); }
void TDateTimePicker::SetTime(TDateTime time) { SetDateTime(Date() + TimeOf(time)); }

void TDateTimePicker::UserSetDateTime(TDateTime value) {
  IfUserCanAct([&] { SetDateTime(value); });
}

void TSpinEdit::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Changed();
}

int TSpinEdit::Clamp(long long value) const {
  // Limits apply only when at least one of MinValue and MaxValue is nonzero, and the result is
  // then cut to the int range. Example: with MinValue 1 and MaxValue 10, a value of 25 gives 10;
  // with both 0, 5000000000 gives INT32_MAX.
  if (MinValue != 0 || MaxValue != 0) value = std::clamp<long long>(value, MinValue, MaxValue);
  return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

int TSpinEdit::Value() const {
  long long value = 0;
  // Text that TryStrToInt does not accept yields MinValue itself, without clamping.
  return TryStrToInt(text_, value) ? Clamp(value) : MinValue;
}

void TSpinEdit::SetValue(int value) { SetText(IntToStr(Clamp(value))); }

bool TSpinEdit::UserMayEdit(const std::string& text) {
  return IfUserCanAct(
      [&] {
        // Every character it takes is ASCII, so any byte of a longer UTF-8 character is refused too.
        bool allowed = std::all_of(text.begin(), text.end(), [](char c) {
          return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        });
        if (!allowed && Application) Application->GetBackend().Beep();
        return allowed;
      },
      false);
}

void TSpinEdit::UserEdit(std::string text) {
  IfUserCanAct([&] {
    // UserMayEdit checks UserCanAct again and beeps on a refusal, and a refused text leaves text_
    // as it was.
    if (UserMayEdit(text)) SetText(std::move(text));
  });
}

void TSpinEdit::UserStep(int delta) {
  // Widened to long long so that Value() plus delta cannot overflow before Clamp. Example: text
  // "9" with MaxValue 10 and delta 5 gives 10.
  IfUserCanAct([&] { SetValue(Clamp(static_cast<long long>(Value()) + delta)); });
}

std::vector<TTabSheet*> TPageControl::Pages() const {
  // Only TTabSheet children count, in creation order, so a page's index is its place among the
  // sheets, not among all the children.
  std::vector<TTabSheet*> pages;
  for (TControl* c : Controls())
    if (auto* page = dynamic_cast<TTabSheet*>(c)) pages.push_back(page);
  return pages;
}

void TPageControl::SetActivePageIndex(int index) {
  if (index == active_) return;
  active_ = index;
  Changed();
}

void TPageControl::UserSelectPage(int index) {
  IfUserCanAct([&] {
    // An index out of range from the backend is ignored, while SetActivePageIndex from code stores
    // any index.
    if (index >= 0 && index < static_cast<int>(Pages().size())) SetActivePageIndex(index);
  });
}

void TStatusPanel::SetText(std::string value) {
  if (value == text) return;
  text = std::move(value);
  // The panel reaches the backend through its bar's Changed; a panel with no bar only stores the
  // text.
  if (bar) bar->PanelChanged();
}

void TStatusBar::AddPanel(std::string text, int width) {
  // Panels are kept by value in a vector, so a pointer returned by Panels() may no longer be valid
  // after a later AddPanel.
  panels_.push_back(TStatusPanel{std::move(text), width, this});
  Changed();
}
