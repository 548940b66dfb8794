// Pictures and colours shared by the controls, the image lists and the tray icon.
#pragma once

#include <cstdint>
#include <vector>

using TColor = std::uint32_t;  // 0x00BBGGRR, as the layout gives colours
constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWindowText = 0x80000008;  // the system's text colour
constexpr TColor clBtnFace = 0x8000000F;

// A rectangle of the desktop in logical pixels, Right and Bottom just outside it; an empty one
// stands for "not known".
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool Empty() const { return Right <= Left || Bottom <= Top; }
};

// Straight (non-premultiplied) ARGB pixels, row by row.
struct TBitmap {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
  bool Empty() const { return Width == 0 || Height == 0; }
};
