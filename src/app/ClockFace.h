// The program's clock picture as one shape on a 32-unit grid: the tray draws it at 32 pixels
// (app/Pictures.cpp), the icon tool at every menu size and as SVG (tools/make_icons.cpp).
// Plain C++ with no library behind it, so the tool includes it without the program's core.
#pragma once

#include <cmath>
#include <cstdint>

namespace clock_face {

// Colours as 0xAARRGGBB.
inline constexpr std::uint32_t kDarkRed = 0xFF901010;
inline constexpr std::uint32_t kRed = 0xFFD01818;
inline constexpr std::uint32_t kGrey = 0xFFC4C4C4;
inline constexpr std::uint32_t kBlack = 0xFF000000;

struct Rect {  // from (x0, y0) up to, not including, (x1, y1)
  double x0, y0, x1, y1;
  std::uint32_t colour;
};
struct Stroke {  // a line with round ends
  double x0, y0, x1, y1, width;
};

// Painted in order, each over the last; then the marks, the hands and the hub, all black.
inline constexpr Rect kRects[] = {
    {1, 1, 31, 31, kDarkRed},  // rim
    {2, 2, 30, 30, kRed},      // frame
    {4, 4, 28, 28, kGrey},     // dial
};
inline constexpr double kMarkRadius = 10.5, kMarkSize = 1.2;
inline constexpr Stroke kHands[] = {
    {16, 16, 16 - 5.5, 16 - 3.2, 2.2},  // hour hand towards ten
    {16, 16, 16 + 4.2, 16 - 8.4, 1.6},  // minute hand towards two
};
inline constexpr double kHub = 1.0;  // half the side of the square at the centre

// The centre of the hour mark i (0 at twelve, clockwise).
inline double MarkX(int i) { return 16 + kMarkRadius * std::sin(i * M_PI / 6); }
inline double MarkY(int i) { return 16 - kMarkRadius * std::cos(i * M_PI / 6); }

inline bool InStroke(const Stroke& s, double px, double py) {
  double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  double t = std::fmax(0.0, std::fmin(1.0, ((px - s.x0) * dx + (py - s.y0) * dy) / (dx * dx + dy * dy)));
  double ex = s.x0 + t * dx - px, ey = s.y0 + t * dy - py;
  return ex * ex + ey * ey <= s.width * s.width / 4;
}

// How an hour mark is drawn. Squares: the kMarkSize square around its centre, for pictures
// drawn smooth at any size. Cells: the one grid cell its centre falls in, so the 32-pixel tray
// picture, drawn without smoothing, shows each mark as one sharp pixel.
enum class Marks { Squares, Cells };

// The colour at a point of the grid; 0 (clear) outside the rim.
inline std::uint32_t ColourAt(double px, double py, Marks marks) {
  std::uint32_t colour = 0;
  for (const Rect& r : kRects)
    if (px >= r.x0 && px < r.x1 && py >= r.y0 && py < r.y1) colour = r.colour;
  if (colour == 0) return 0;
  for (int i = 0; i < 12; ++i) {
    const bool on = marks == Marks::Squares
                        ? std::fabs(px - MarkX(i)) < kMarkSize / 2 && std::fabs(py - MarkY(i)) < kMarkSize / 2
                        : std::floor(px) == std::floor(MarkX(i)) && std::floor(py) == std::floor(MarkY(i));
    if (on) colour = kBlack;
  }
  for (const Stroke& s : kHands)
    if (InStroke(s, px, py)) colour = kBlack;
  if (std::fabs(px - 16) < kHub && std::fabs(py - 16) < kHub) colour = kBlack;
  return colour;
}

}  // namespace clock_face
