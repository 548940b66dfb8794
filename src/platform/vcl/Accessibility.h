// What assistive tools (screen readers) are told each control is called. The rule lives here
// once, for every kind; a backend only mirrors the name.
#pragma once

#include <string>

class TControl;

// The arrows of a spin edit, which are parts of it with no control of their own.
inline constexpr const char* kSpinUpName = "增加";
inline constexpr const char* kSpinDownName = "减少";

// The name a control is spoken by: the AccessibleName the layout gave it; else, for the kinds
// that hold text or rows (edits, combo boxes, memos, spin edits, list views), the label beside
// it, and a date or time picker's followed by its kind ("日期", "时间"); else its caption
// (empty for pictures and the hidden list box).
std::string SpokenName(const TControl& control);

// A label's text for a control that has no caption: the nearest label beside or above it in
// the same parent, else the parent's caption.
std::string NeighbourLabel(const TControl& control);
