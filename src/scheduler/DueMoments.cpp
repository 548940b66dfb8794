// Due moments counted in whole seconds since day 0, as the alarm tick compares them.
#include "scheduler/DueMoments.h"

#include <cmath>

#include "records/AlarmRecord.h"

namespace {

constexpr long long kSecondsPerDay = 86400;

bool IsOneOf(const std::string& text, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (text == name) return true;
  return false;
}

long long SecondOf(TDateTime value) { return std::llround(WholeSeconds(value) * kSecondsPerDay); }
long long FloorDiv(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
TDateTime MomentOf(long long second) { return static_cast<TDateTime>(second) / kSecondsPerDay; }

// Calls visit(second) for each due second in [first, last], in order, until it returns false.
template <typename Visit>
void ForEachDue(const std::string& mode, TDateTime alarm, long long first, long long last, Visit visit) {
  const long long alarmSecond = SecondOf(alarm);
  if (mode == RingMode::kOnce) {
    if (alarmSecond >= first && alarmSecond <= last) visit(alarmSecond);
    return;
  }
  // A time of day with a date part would never match the tick's time of day.
  if (alarmSecond < 0 || alarmSecond >= kSecondsPerDay) return;
  for (long long day = FloorDiv(first, kSecondsPerDay); day <= FloorDiv(last, kSecondsPerDay); ++day) {
    long long second = day * kSecondsPerDay + alarmSecond;
    if (second < first || second > last) continue;
    if (!ModeAllowsOn(mode, static_cast<TDateTime>(day))) continue;
    if (!visit(second)) return;
  }
}

}  // namespace

// By the day's name in the desk's conventions, not its number, as the tick has always asked:
// on a desk whose long day names are not "星期一" … "星期日", a "周一到五" or "周末" record
// never rings, as it never has; the day's number would start ringing it there.
bool ModeAllowsOn(const std::string& mode, TDateTime day) {
  if (mode == RingMode::kOnce || mode == RingMode::kEveryDay) return true;
  if (mode != RingMode::kWeekdays && mode != RingMode::kWeekend) return false;
  std::string name = FormatDateTime("dddd", day);
  if (mode == RingMode::kWeekdays) return IsOneOf(name, {"星期一", "星期二", "星期三", "星期四", "星期五"});
  return IsOneOf(name, {"星期六", "星期日"});
}

std::optional<TDateTime> NextDueMoment(const std::string& mode, TDateTime alarm, TDateTime after) {
  const long long from = SecondOf(after) + 1;
  std::optional<TDateTime> next;
  ForEachDue(mode, alarm, from, from - 1 + kWakeHorizonDays * kSecondsPerDay, [&](long long second) {
    next = MomentOf(second);
    return false;
  });
  return next;
}

std::optional<DueSpan> DueBetween(const std::string& mode, TDateTime alarm, TDateTime from, TDateTime to) {
  std::optional<DueSpan> span;
  ForEachDue(mode, alarm, SecondOf(from) + 1, SecondOf(to) - 1, [&](long long second) {
    span = DueSpan{MomentOf(second), span ? span->Count + 1 : 1};
    return true;
  });
  return span;
}
