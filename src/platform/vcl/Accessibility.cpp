// The names assistive tools speak for the controls.
#include "platform/vcl/Accessibility.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/ListView.h"

std::string NeighbourLabel(const TControl& control) {
  constexpr int kReach = 40;  // farther than this, a label belongs to something else
  constexpr int kSlack = 4;
  const TLabel* best = nullptr;
  int bestDistance = kReach + 1;
  if (!control.Parent()) return {};
  int l = control.Left(), t = control.Top(), r = l + control.Width(), b = t + control.Height();
  for (const TControl* sibling : control.Parent()->Controls()) {
    auto* label = dynamic_cast<const TLabel*>(sibling);
    if (!label || label->Caption().empty()) continue;
    int ll = label->Left(), lt = label->Top(), lr = ll + label->Width(), lb = lt + label->Height();
    bool sameRow = lt < b && lb > t, sameColumn = ll < r && lr > l;
    int distance = kReach + 1;
    if (sameRow && ll >= r - kSlack) distance = ll - r;  // a unit to the right wins a tie
    else if (sameRow && lr <= l + kSlack) distance = l - lr + 1;
    else if (sameColumn && lb <= t + kSlack) distance = t - lb + 1;
    if (distance < bestDistance) best = label, bestDistance = distance;
  }
  if (best) return best->Caption();
  return control.Parent()->Caption();
}

std::string SpokenName(const TControl& control) {
  if (!control.AccessibleName.empty()) return control.AccessibleName;
  if (auto* picker = dynamic_cast<const TDateTimePicker*>(&control)) {
    std::string label = NeighbourLabel(control);
    std::string kind = picker->Kind() == TDateTimeKind::dtkDate ? "日期" : "时间";
    return label.empty() ? kind : label + ' ' + kind;
  }
  // These show no caption of their own: the label the user reads beside them names them.
  if (dynamic_cast<const TEdit*>(&control) || dynamic_cast<const TComboBox*>(&control) ||
      dynamic_cast<const TMemo*>(&control) || dynamic_cast<const TSpinEdit*>(&control) ||
      dynamic_cast<const TListView*>(&control))
    return NeighbourLabel(control);
  return control.Caption();
}
