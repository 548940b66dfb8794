// Draws the program's icon, the red-framed clock of the tray, as PNG files of the menu sizes
// and as a scalable SVG, from the shape the tray picture is drawn from (app/ClockFace.h).
// Usage: make_icons OUTDIR   (writes OUTDIR/<size>.png and OUTDIR/scalable.svg)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <png.h>

#include "app/ClockFace.h"

namespace {

using namespace clock_face;

// A colour's channel (16: red, 8: green, 0: blue) and its "#rrggbb".
double Channel(std::uint32_t colour, int shift) { return (colour >> shift) & 0xFF; }
// Eight bytes hold "#", six hex digits and the closing NUL. The mask drops anything above the 24
// colour bits.
std::string Hex(std::uint32_t colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(colour & 0xFFFFFF));
  return text;
}

// Each pixel averages 8 × 8 samples, so small sizes stay smooth.
std::vector<std::uint8_t> Render(int size) {
  constexpr int kSamples = 8;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
  // The shape lies on a 32-unit square. At size 16, scale is 2, so each pixel spans 2 units and
  // its samples sit 0.25 units apart, starting 0.125 in.
  const double scale = 32.0 / size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const std::uint32_t c =
              ColourAt((x + (sx + 0.5) / kSamples) * scale, (y + (sy + 0.5) / kSamples) * scale, Marks::Squares);
          // A colour of 0 counts as uncovered and adds nothing to the pixel.
          if (c == 0) continue;
          r += Channel(c, 16), g += Channel(c, 8), b += Channel(c, 0), a += 1;
        }
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      // Colour is averaged over covered samples only, so edges fade through alpha instead of
      // darkening. Alpha is the covered share: 48 of 64 samples gives lround(191.25) = 191.
      // Uncovered pixels keep the zeros the vector started with.
      if (a > 0) p[0] = std::lround(r / a), p[1] = std::lround(g / a), p[2] = std::lround(b / a);
      p[3] = std::lround(255 * a / (kSamples * kSamples));
    }
  return rgba;
}

bool WritePng(const std::string& path, int size, const std::vector<std::uint8_t>& rgba) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by longjmp back to this setjmp, and that path frees both structs and
  // closes the file.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  // Each row is size * 4 bytes of RGBA with 8 bits per channel, as declared in the header.
  for (int y = 0; y < size; ++y) png_write_row(png, &rgba[static_cast<std::size_t>(y) * size * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // fclose's result counts, because buffered bytes reach the file only when it closes.
  return std::fclose(out) == 0;
}

std::string Svg() {
  char buf[256];
  // The SVG uses the same 32-unit coordinates that Render samples, so it draws the same shape as
  // the PNGs.
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">\n";
  for (const Rect& r : kRects) {
    std::snprintf(buf, sizeof buf, "  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" fill=\"%s\"/>\n", r.x0, r.y0,
                  r.x1 - r.x0, r.y1 - r.y0, Hex(r.colour).c_str());
    svg += buf;
  }
  for (int i = 0; i < 12; ++i) {
    // Each of the twelve marks is a square of side kMarkSize centred on MarkX/MarkY, matching the
    // Marks::Squares sampling.
    std::snprintf(buf, sizeof buf, "  <rect x=\"%.3f\" y=\"%.3f\" width=\"%g\" height=\"%g\" fill=\"%s\"/>\n",
                  MarkX(i) - kMarkSize / 2, MarkY(i) - kMarkSize / 2, kMarkSize, kMarkSize, Hex(kBlack).c_str());
    svg += buf;
  }
  for (const Stroke& s : kHands) {
    std::snprintf(buf, sizeof buf,
                  "  <line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"%s\" stroke-width=\"%g\" "
                  "stroke-linecap=\"round\"/>\n",
                  s.x0, s.y0, s.x1, s.y1, Hex(kBlack).c_str(), s.width);
    svg += buf;
  }
  // The hub is a square of side 2 * kHub centred at (16, 16).
  std::snprintf(buf, sizeof buf, "  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" fill=\"%s\"/>\n", 16 - kHub,
                16 - kHub, 2 * kHub, 2 * kHub, Hex(kBlack).c_str());
  svg += buf;
  return svg + "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icons OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  // Each size is rendered and written, and the first failure stops the run with status 1.
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    if (!WritePng(dir + "/" + std::to_string(size) + ".png", size, Render(size))) {
      std::fprintf(stderr, "cannot write %s/%d.png\n", dir.c_str(), size);
      return 1;
    }
  FILE* svg = std::fopen((dir + "/scalable.svg").c_str(), "wb");
  if (!svg) return 1;
  std::string text = Svg();
  std::fwrite(text.data(), 1, text.size(), svg);
  // The exit status is 0 only when the SVG file closes without error.
  return std::fclose(svg) == 0 ? 0 : 1;
}
