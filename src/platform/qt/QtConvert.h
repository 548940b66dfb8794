// Conversions between the control layer's values and Qt's: text, pictures, colours, dates.
#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QTime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rtl/DateTime.h"
#include "platform/vcl/Graphics.h"

inline QString ToQ(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
inline std::string FromQ(const QString& text) { return text.toUtf8().toStdString(); }

// Straight ARGB pixels as an image (an empty picture gives a null image).
QImage ToImage(const TBitmap& picture);
QIcon ToIcon(const TBitmap& picture);

// A plain RGB colour; nothing for the system colours, which keep the palette's.
std::optional<QColor> ToColor(TColor color);

// The days-since-1899 value of a local date and time, to the millisecond.
TDateTime FromQDateTime(const QDateTime& moment);
QDate ToQDate(TDateTime value);
QTime ToQTime(TDateTime value);
TDateTime FromQDate(const QDate& date);
TDateTime FromQTime(const QTime& time);
// A format in the program's notation (FormatDateTime's) as a date or time edit's display
// format: the same fields in the same order, the separators of the conventions. Month and day
// names are the ones Qt's locale gives.
QString ToQtDateTimeFormat(std::string_view format);

// "Text files|*.txt;*.log|All|*.*" → "Text files (*.txt *.log);;All (*.*)".
QString ToQtFilter(const std::string& filter);
