// Drawn pictures (tray clock, folder glyph), the About picture and the release notes.
#include "app/Pictures.h"

#include <cstddef>

#include "app/ClockFace.h"
#include "platform/vcl/Jpeg.h"

// Declared extern: the About picture's JPEG bytes and their length come from another translation
// unit, and only AboutPicture reads them.
extern const unsigned char kAboutJpeg[];
extern const std::size_t kAboutJpegSize;

namespace {

constexpr std::uint32_t kClear = 0x00000000;

// Pixels are row-major, so the pixel at (x, y) is Pixels[y * Width + x], and every pixel starts as
// kClear.
TBitmap Blank(int width, int height) { return TBitmap{width, height, std::vector<std::uint32_t>(width * height, kClear)}; }

// Writes outside the bitmap are dropped, so a drawing loop may run past an edge without harm to
// memory.
void Put(TBitmap& b, int x, int y, std::uint32_t colour) {
  if (x >= 0 && y >= 0 && x < b.Width && y < b.Height) b.Pixels[y * b.Width + x] = colour;
}

}  // namespace

TBitmap MakeClockPicture() {
  // One pixel per grid unit, each the shape's colour at its centre: sharp at the tray's size.
  TBitmap b = Blank(32, 32);
  // Each pixel takes the shape's colour at its centre, so pixel (3, 7) gets the colour at (3.5,
  // 7.5).
  for (int y = 0; y < b.Height; ++y)
    for (int x = 0; x < b.Width; ++x) Put(b, x, y, clock_face::ColourAt(x + 0.5, y + 0.5, clock_face::Marks::Cells));
  return b;
}

TBitmap MakeTransparentPicture() { return Blank(32, 32); }

TBitmap MakeFolderGlyph() {
  TBitmap b = Blank(18, 15);
  constexpr std::uint32_t kBack = 0xFFD9A520, kFront = 0xFFF5CD50, kRim = 0xFF7A5A10;
  // This is the back panel, rows 2 to 13 and columns 1 to 14; on row 2 only columns 1 to 6 are
  // painted, which leaves a tab at the top left.
  for (int y = 2; y < 14; ++y)
    for (int x = 1; x < 15; ++x) Put(b, x, y, (y == 2 && x > 6) ? kClear : kBack);
  // The front panel slants with integer division: row 6 spans columns 3 to 16, row 10 spans 2 to
  // 15, and row 13 spans 2 to 14.
  for (int y = 6; y < 14; ++y)
    for (int x = 3 - (y - 6) / 4; x < 17 - (y - 6) / 3; ++x) Put(b, x, y, kFront);
  // The rim is a dark line across the bottom row 14, columns 1 to 16.
  for (int x = 1; x < 17; ++x) Put(b, x, 14, kRim);
  return b;
}

TBitmap AboutPicture() {
  try {
    return DecodeJpeg(kAboutJpeg, kAboutJpegSize);
  } catch (const std::exception&) {
    return TBitmap{};  // an empty picture box rather than no window
  }
}

std::vector<std::string> ReleaseNotes() {
  return {
      "Velora  V 1.2.0.105 正式版  发布时间：2006-01-18 21:15",
      "功能介绍：",
      "①可以添加任意多条闹钟记录，每条记录都可以设定",
      "  自己的铃声，支持MP3和WAV格式。",
      "②到时间可以提醒您要做的事情；响铃方式有只响一次、",
      "  每天都响、周一到五和周末四种。",
      "③记录列表可以保存为文件，以后再读取，",
      "  连同每条记录的选中标记。",
      "④程序只允许运行一个，再次运行时会提示您。",
      "⑤可以隐藏到任务栏右下角的托盘区，",
      "  响铃时托盘图标会闪烁。",
      "⑥定时关机：可以指定关机时间，",
      "  也可以设定从计时开始多长时间后关机。",
      "⑦日志：记录程序的每一次活动，",
      "  可以自动保存到Tamiro.Log，也可以手动保存。",
      "⑧在线升级：点击窗口右下角的“在线升级”按钮，",
      "  检查是否有新版本。",
      "",
      "感谢您的使用！",
  };
}
