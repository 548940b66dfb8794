// Date-time values: encoding, decoding, formatting and reading back.
#include "platform/rtl/DateTime.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace {

// The same count as kMsPerDay, as an integer, for the exact carry in Split.
constexpr long long kMsPerDayInt = 86400000;
// TDateTime of 1970-01-01, the day the civil-calendar arithmetic counts from.
constexpr long long kUnixEpochDay = 25569;

// Whole days and milliseconds of the day. The milliseconds are rounded, and a
// fraction that rounds up to a whole day moves to the next day, so the date
// and the time of one value always agree.
struct DayAndMs {
  long long day;
  long long ms;
};

// Rounding to milliseconds can reach a full day. For example, 1.9999999999 rounds to 86400000 ms,
// so the result becomes day 2 at 0 ms. floor keeps the fraction non-negative for negative values:
// -1.25 gives day -2 and 64800000 ms, which is 18:00.
DayAndMs Split(TDateTime value) {
  double day = std::floor(value);
  long long ms = std::llround((value - day) * kMsPerDay);
  auto whole = static_cast<long long>(day);
  if (ms >= kMsPerDayInt) {
    ++whole;
    ms -= kMsPerDayInt;
  }
  return {whole, ms};
}

// Proleptic Gregorian calendar, days counted from 1970-01-01.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // The year is counted from March, so January and February belong to the previous year and the
  // leap day is the year's last day.
  y -= m <= 2;
  // This is floor division, so negative years fall into the era below rather than the era toward
  // zero.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Check: 1970-01-01 gives y = 1969, era 4, yoe 369, doy 306, doe 135080. 4 * 146097 + 135080 -
  // 719468 = 0.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// This is the inverse of DaysFromCivil. z = 0 gives 1970-01-01.
void CivilFromDays(long long z, int& year, int& month, int& day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // The subtractions remove the leap days inside the 400-year era, so every year counts 365 days
  // when dividing.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March: 0 is March, 10 is January and 11 is February. The two winter
  // months move to the next civil year.
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (month <= 2));
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Only years 1 to 9999 are accepted, which keeps four-digit formatting and scanning consistent.
bool ValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

bool ValidTime(int hour, int minute, int second, int millisecond) {
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
         millisecond >= 0 && millisecond < 1000;
}

// ASCII letters only, and any other byte is returned unchanged.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Walks a format once the value is decoded; nested formats (c, ddddd, t, tt)
// recurse, to a small depth so a format naming itself cannot loop.
class Formatter {
 public:
  Formatter(const TFormatSettings& settings, TDateTime value) : fs_(settings) {
    DayAndMs parts = Split(value);
    CivilFromDays(parts.day - kUnixEpochDay, year_, month_, day_);
    dayOfWeek_ = DayOfWeek(value);
    // An exact midnight counts as having no time, so the 'c' format prints the date alone.
    hasTime_ = parts.ms != 0;
    long long ms = parts.ms;
    hour_ = static_cast<int>(ms / 3600000);
    minute_ = static_cast<int>(ms / 60000 % 60);
    second_ = static_cast<int>(ms / 1000 % 60);
    millisecond_ = static_cast<int>(ms % 1000);
  }

  void Append(std::string_view format, int depth) {
    // Past depth 3, nothing is written, so a format that names itself ends as empty text instead
    // of recursing without end.
    if (depth > 3) return;
    ForEachFormatPiece(format, fs_, [&](const TFormatPiece& piece) {
      if (piece.field)
        AppendToken(piece.field, piece.count, piece.text, depth);
      else
        out_ += piece.text;
    });
  }

  std::string Result() && { return std::move(out_); }

 private:
  // The value is zero-padded on the left to the given width. A longer value is written in full.
  // For example, Number(7, 3) gives "007".
  void Number(int value, int digits) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < digits) out_.append(digits - text.size(), '0');
    out_ += text;
  }

  void AppendToken(char token, std::size_t count, std::string_view letters, int depth) {
    switch (token) {
      case 'Y':
        // One or two letters give the last two digits: 2024 gives "24". Three or more give four
        // digits.
        if (count <= 2) Number(year_ % 100, 2);
        else Number(year_, 4);
        break;
      case 'M':
        if (count == 1) Number(month_, 1);
        else if (count == 2) Number(month_, 2);
        else if (count == 3) out_ += fs_.ShortMonthNames[month_ - 1];
        else out_ += fs_.LongMonthNames[month_ - 1];
        break;
      case 'D':
        if (count == 1) Number(day_, 1);
        else if (count == 2) Number(day_, 2);
        else if (count == 3) out_ += fs_.ShortDayNames[dayOfWeek_ - 1];
        else if (count == 4) out_ += fs_.LongDayNames[dayOfWeek_ - 1];
        else if (count == 5) Append(fs_.ShortDateFormat, depth + 1);
        else Append(fs_.LongDateFormat, depth + 1);
        break;
      // The hour is on a 24-hour clock, and no AM/PM form is produced.
      case 'H': Number(hour_, count == 1 ? 1 : 2); break;
      case 'N': Number(minute_, count == 1 ? 1 : 2); break;
      case 'S': Number(second_, count == 1 ? 1 : 2); break;
      case 'Z': Number(millisecond_, count == 1 ? 1 : 3); break;
      case 'T': Append(count == 1 ? fs_.ShortTimeFormat : fs_.LongTimeFormat, depth + 1); break;
      case 'C':
        Append(fs_.ShortDateFormat, depth + 1);
        if (hasTime_) {
          out_ += ' ';
          Append(fs_.LongTimeFormat, depth + 1);
        }
        break;
      // Letters that name no field are copied as they stand.
      default: out_.append(letters); break;
    }
  }

  const TFormatSettings& fs_;
  int year_ = 0, month_ = 0, day_ = 0, dayOfWeek_ = 0;
  int hour_ = 0, minute_ = 0, second_ = 0, millisecond_ = 0;
  bool hasTime_ = false;
  std::string out_;
};

// Reads numbers and separators from a text; every Try leaves the position
// undefined on failure, so callers restart from a saved position.
struct Scanner {
  std::string_view text;
  std::size_t pos = 0;

  void SkipBlanks() {
    while (pos < text.size() && text[pos] == ' ') ++pos;
  }
  // Trailing blanks are skipped, so text followed by spaces still counts as fully read.
  bool AtEnd() {
    SkipBlanks();
    return pos == text.size();
  }
  bool Char(char c) {
    if (pos < text.size() && text[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  // At most maxDigits digits are read, and the run fails if another digit follows. For example,
  // Number(1, 2) on "123" reads 12 and then fails on the '3'. The value is written even when the
  // call fails.
  bool Number(std::size_t minDigits, std::size_t maxDigits, int& value) {
    std::size_t start = pos;
    value = 0;
    while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9')
      value = value * 10 + (text[pos++] - '0');
    std::size_t digits = pos - start;
    // A longer run of digits than the field allows is no match either.
    if (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') return false;
    return digits >= minDigits;
  }
};

// The order of year, month and day in the short date format ("YMD", "MDY" ...).
std::string DateOrder(const std::string& shortDateFormat) {
  // Quoted text is skipped, and each field counts at its first letter. "dd/mm/yyyy" gives "DMY".
  // Fields missing from the format are appended in Y, M, D order.
  std::string order;
  bool quoted = false;
  char quote = 0;
  for (char c : shortDateFormat) {
    if (quoted) {
      quoted = c != quote;
      continue;
    }
    if (c == '"' || c == '\'') {
      quoted = true;
      quote = c;
      continue;
    }
    char u = Upper(c);
    if ((u == 'Y' || u == 'M' || u == 'D') && order.find(u) == std::string::npos) order += u;
  }
  for (char u : {'Y', 'M', 'D'})
    if (order.find(u) == std::string::npos) order += u;
  return order;
}

bool TryScanDate(Scanner& s, TDateTime& value) {
  const TFormatSettings& fs = FormatSettings();
  std::string order = DateOrder(fs.ShortDateFormat);
  int year = 0, month = 0, day = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    // Exactly one separator character must stand between fields, and no blanks are allowed around
    // it.
    if (i > 0 && !s.Char(fs.DateSeparator)) return false;
    // The year must have exactly four digits, while month and day take one or two.
    bool ok = order[i] == 'Y'   ? s.Number(4, 4, year)
              : order[i] == 'M' ? s.Number(1, 2, month)
                                : s.Number(1, 2, day);
    if (!ok) return false;
  }
  if (!ValidDate(year, month, day)) return false;
  value = EncodeDate(year, month, day);
  return true;
}

bool TryScanTime(Scanner& s, TDateTime& value) {
  const char separator = FormatSettings().TimeSeparator;
  int hour = 0, minute = 0, second = 0;
  if (!s.Number(1, 2, hour) || !s.Char(separator) || !s.Number(1, 2, minute)) return false;
  // Seconds are optional, but a second separator must be followed by them. Milliseconds are never
  // read.
  if (s.Char(separator) && !s.Number(1, 2, second)) return false;
  if (!ValidTime(hour, minute, second, 0)) return false;
  value = EncodeTime(hour, minute, second);
  return true;
}

[[noreturn]] void Invalid(std::string_view text, const char* what) {
  throw EConvertError("'" + std::string(text) + "' is not a valid " + what);
}

}  // namespace

// A single shared instance is used by all formatting and scanning in this file, so a change to it
// affects every later call.
TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

void ResetFormatSettings() { FormatSettings() = TFormatSettings(); }

TDateTime EncodeDate(int year, int month, int day) {
  if (!ValidDate(year, month, day)) throw EConvertError("Invalid argument to date encode");
  // For example, 1970-01-01 gives 0 + 25569.
  return static_cast<TDateTime>(DaysFromCivil(year, static_cast<unsigned>(month),
                                              static_cast<unsigned>(day)) +
                                kUnixEpochDay);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  if (!ValidTime(hour, minute, second, millisecond))
    throw EConvertError("Invalid argument to time encode");
  // For example, 12:30:00 gives 45000000 ms, which divided by 86400000 is about 0.5208.
  long long ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
  return static_cast<double>(ms) / kMsPerDay;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  // This uses Split, so a time that rounds up to midnight moves the date forward, as DecodeTime
  // agrees.
  CivilFromDays(Split(value).day - kUnixEpochDay, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond) {
  long long ms = Split(value).ms;
  hour = static_cast<int>(ms / 3600000);
  minute = static_cast<int>(ms / 60000 % 60);
  second = static_cast<int>(ms / 1000 % 60);
  millisecond = static_cast<int>(ms % 1000);
}

int DayOfWeek(TDateTime value) {
  // Day 0, 30 December 1899, was a Saturday.
  long long day = Split(value).day;
  // Adding 7 keeps the remainder non-negative for days before day 0. Day 0 gives 7 (Saturday) and
  // day 1 gives 1 (Sunday).
  return static_cast<int>(((day % 7) + 7 + 6) % 7) + 1;
}

TDateTime DateOf(TDateTime value) { return static_cast<TDateTime>(Split(value).day); }

TDateTime TimeOf(TDateTime value) { return static_cast<double>(Split(value).ms) / kMsPerDay; }

TDateTime WholeSeconds(TDateTime value) {
  DayAndMs parts = Split(value);
  // The milliseconds are truncated to whole seconds after rounding. For example, 12:00:00.999
  // becomes 12:00:00.
  return static_cast<TDateTime>(parts.day) + static_cast<double>(parts.ms / 1000 * 1000) / kMsPerDay;
}

void ForEachFormatPiece(std::string_view format, const TFormatSettings& settings,
                        const std::function<void(const TFormatPiece&)>& piece) {
  char lastField = 0;
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    // Quoted text becomes one literal piece, and an unclosed quote runs to the end of the format.
    if (c == '"' || c == '\'') {
      std::size_t close = format.find(c, i + 1);
      if (close == std::string_view::npos) close = format.size();
      piece({0, 0, std::string(format.substr(i + 1, close - i - 1))});
      i = close + 1;
      continue;
    }
    if (!IsLetter(c)) {
      // '/' and ':' become the date and time separators, and every other non-letter is passed
      // through as is.
      piece({0, 0, std::string(1, c == '/' ? settings.DateSeparator : c == ':' ? settings.TimeSeparator : c)});
      ++i;
      continue;
    }
    std::size_t count = 1;
    while (i + count < format.size() && Upper(format[i + count]) == Upper(c)) ++count;
    char field = Upper(c);
    // An hour followed by m means minutes, even across separators.
    if (field == 'M' && lastField == 'H') field = 'N';
    lastField = field;
    piece({field, count, std::string(format.substr(i, count))});
    i += count;
  }
}

std::string FormatDateTime(std::string_view format, TDateTime value) {
  Formatter formatter(FormatSettings(), value);
  // An empty format means "c", the short date followed by the long time when there is one.
  formatter.Append(format.empty() ? std::string_view("c") : format, 0);
  return std::move(formatter).Result();
}

std::string DateToStr(TDateTime value) { return FormatDateTime("ddddd", value); }
std::string TimeToStr(TDateTime value) { return FormatDateTime("tt", value); }
std::string DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }
// "NN" names minutes outright, because "mm" after "dd" would be read as the month.
std::string TimeStamp(TDateTime value) { return FormatDateTime("yyyy-mm-dd HH:NN:SS", value); }

TDateTime StrToDate(std::string_view text) {
  Scanner s{text};
  TDateTime value = 0;
  s.SkipBlanks();
  if (!TryScanDate(s, value) || !s.AtEnd()) Invalid(text, "date");
  return value;
}

TDateTime StrToTime(std::string_view text) {
  Scanner s{text};
  TDateTime value = 0;
  s.SkipBlanks();
  if (!TryScanTime(s, value) || !s.AtEnd()) Invalid(text, "time");
  return value;
}

TDateTime StrToDateTime(std::string_view text) {
  Scanner s{text};
  s.SkipBlanks();
  const std::size_t start = s.pos;
  TDateTime date = 0;
  // A date is tried first. If it parses but anything other than a valid time follows, the call
  // fails without trying the text as a time alone.
  if (TryScanDate(s, date)) {
    const std::size_t afterDate = s.pos;
    if (s.AtEnd()) return date;
    // The time must stand apart from the date by at least one blank.
    TDateTime time = 0;
    // s.pos moving past afterDate means AtEnd skipped at least one blank, which is how the
    // required gap is checked.
    if (s.pos > afterDate && TryScanTime(s, time) && s.AtEnd()) return date + time;
    Invalid(text, "date and time");
  }
  // The scan restarts from the saved position because a failed Try leaves pos undefined.
  s.pos = start;
  TDateTime time = 0;
  if (TryScanTime(s, time) && s.AtEnd()) return time;
  Invalid(text, "date and time");
}

TDateTime SystemClockNow() {
  timespec wall{}, steady{};
  clock_gettime(CLOCK_REALTIME, &wall);
  clock_gettime(CLOCK_MONOTONIC, &steady);
  // localtime_r keeps the rules it has; tzset() checks the zone file (or TZ) for a change.
  // The steady clock paces that check, so setting the wall clock cannot stall it.
  const long long steadyMs = steady.tv_sec * 1000LL + steady.tv_nsec / 1000000;
  thread_local long long zoneCheckedAtMs = 0;
  thread_local bool zoneChecked = false;
  // The first call on each thread always runs tzset, and later calls run it at most once a second.
  if (!zoneChecked || steadyMs - zoneCheckedAtMs >= 1000 || steadyMs < zoneCheckedAtMs) {
    tzset();
    zoneChecked = true;
    zoneCheckedAtMs = steadyMs;
  }
  tm local{};
  // If the conversion fails, the value is UTC seconds counted from the 1970 epoch day.
  if (!localtime_r(&wall.tv_sec, &local)) return kUnixEpochDay + static_cast<double>(wall.tv_sec) / 86400.0;
  // A leap second shows as the last second of its minute.
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(wall.tv_nsec / 1000000));
}
