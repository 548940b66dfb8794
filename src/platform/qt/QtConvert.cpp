// Conversions between the control layer's values and Qt's.
#include "platform/qt/QtConvert.h"

#include <QPixmap>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <initializer_list>

// A null image comes back when the picture is empty or has fewer pixels than Width times Height.
// Pixels are row by row: in a 16-wide picture, x 3 y 2 is index 2 * 16 + 3 = 35.
QImage ToImage(const TBitmap& picture) {
  if (picture.Empty() || picture.Pixels.size() < static_cast<size_t>(picture.Width) * picture.Height) return {};
  QImage image(picture.Width, picture.Height, QImage::Format_ARGB32);
  for (int y = 0; y < picture.Height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < picture.Width; ++x) row[x] = picture.Pixels[static_cast<size_t>(y) * picture.Width + x];
  }
  return image;
}

QIcon ToIcon(const TBitmap& picture) {
  QImage image = ToImage(picture);
  return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

std::optional<QColor> ToColor(TColor color) {
  // Any bit in the top byte marks a colour that is not plain RGB. The low byte is red, then green,
  // then blue: 0x00336699 gives red 0x99, green 0x66, blue 0x33.
  if (color & 0xFF000000u) return std::nullopt;
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

namespace {
// Day zero of the days-since-1899 values: 0 is this date, 2 is 1900-01-01.
const QDate kDayZero(1899, 12, 30);
}

TDateTime FromQDate(const QDate& date) { return static_cast<double>(kDayZero.daysTo(date)); }

// The fraction of a day: 12:00 is 43200000 ms, giving 0.5.
TDateTime FromQTime(const QTime& time) { return time.msecsSinceStartOfDay() / kMsPerDay; }

TDateTime FromQDateTime(const QDateTime& moment) { return FromQDate(moment.date()) + FromQTime(moment.time()); }

// Rounded to the millisecond first, as the date-time helpers decode, so 23:59:59.9996 is the next day.
QDate ToQDate(TDateTime value) {
  long long ms = std::llround(value * kMsPerDay);
  // Division rounding towards minus infinity, so a moment before day zero falls on the day before:
  // ms -1 gives day -1, while ms 86399999 gives day 0.
  long long days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
  return kDayZero.addDays(days);
}

QTime ToQTime(TDateTime value) {
  // The % operator keeps the sign of ms, so a negative remainder is moved up by a day: -0.25 gives
  // -21600000, then 64800000, which is 18:00.
  long long ms = std::llround(value * kMsPerDay) % 86400000;
  if (ms < 0) ms += 86400000;
  return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

QString ToQtFilter(const std::string& filter) {
  QStringList parts = ToQ(filter).split(QLatin1Char('|'));
  QStringList entries;
  // Descriptions and patterns come in pairs; a trailing description with no patterns is dropped,
  // and empty patterns are skipped.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) p = p.trimmed();
    entries << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return entries.join(QStringLiteral(";;"));
}

namespace {

// Text shown as it is: Qt reads letters as fields and "'" as a quote, anything else plainly.
void AppendLiteral(const std::string& text, QString& out) {
  // For example "年" goes out as it is, "at" as 'at', and "o'c" as 'o''c'.
  auto special = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\''; };
  if (std::none_of(text.begin(), text.end(), special)) {
    out += ToQ(text);
    return;
  }
  out += QLatin1Char('\'') + ToQ(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Qt's letters for each field of the format; nested formats (c, ddddd, t, tt) are followed to
// the small depth FormatDateTime follows them to.
void AppendQtFormat(std::string_view format, const TFormatSettings& fs, QString& out, int depth) {
  if (depth > 3) return;
  std::string text;  // gathered whole, so a character of several bytes stays one
  ForEachFormatPiece(format, fs, [&](const TFormatPiece& piece) {
    if (piece.field == 0) {
      text += piece.text;
      return;
    }
    AppendLiteral(text, out);
    text.clear();
    // The count picks an entry, capped at the list's last: for M a count of 5 still gives "MMMM";
    // for Y counts 1 and 2 give "yy", 3 or more "yyyy".
    auto pick = [&piece](std::initializer_list<const char*> byCount) {
      return QLatin1String(byCount.begin()[std::min(piece.count, byCount.size()) - 1]);
    };
    switch (piece.field) {
      case 'Y': out += pick({"yy", "yy", "yyyy"}); break;
      case 'M': out += pick({"M", "MM", "MMM", "MMMM"}); break;
      case 'D':
        // Five or more of the day letter stand for a whole date format: five the short one, six or
        // more the long one.
        if (piece.count <= 4) out += pick({"d", "dd", "ddd", "dddd"});
        else AppendQtFormat(piece.count == 5 ? fs.ShortDateFormat : fs.LongDateFormat, fs, out, depth + 1);
        break;
      case 'H': out += pick({"H", "HH"}); break;
      case 'N': out += pick({"m", "mm"}); break;
      case 'S': out += pick({"s", "ss"}); break;
      case 'Z': out += pick({"z", "zzz"}); break;
      case 'T': AppendQtFormat(piece.count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, fs, out, depth + 1); break;
      case 'C':
        AppendQtFormat(fs.ShortDateFormat, fs, out, depth + 1);
        out += QLatin1Char(' ');
        AppendQtFormat(fs.LongTimeFormat, fs, out, depth + 1);
        break;
      // A field with no Qt counterpart is kept as literal text.
      default: AppendLiteral(piece.text, out); break;
    }
  });
  AppendLiteral(text, out);
}

}  // namespace

QString ToQtDateTimeFormat(std::string_view format) {
  QString out;
  AppendQtFormat(format, FormatSettings(), out, 0);
  return out;
}
