// When armed records fall due: the next moment the wake is set before, and the moments a lost
// stretch of time passed over, for every ring mode.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/rtl/DateTime.h"
#include "records/AlarmRecord.h"
#include "scheduler/DueMoments.h"

namespace {

// 2026-03-02 is a Monday, 2026-03-06 a Friday.
// "yyyy-mm-dd HH:NN:SS[.zzz]" under the default conventions.
TDateTime At(const std::string& text) {
  // Resetting the format settings first means earlier tests' settings cannot change how the text
  // is parsed.
  ResetFormatSettings();
  TDateTime value = StrToDateTime(text.substr(0, 19));
  // Text longer than 20 characters carries milliseconds after the dot, so ".900" adds 900 /
  // kMsPerDay of a day. Shorter text, such as a time of day alone, is parsed whole.
  return text.size() > 20 ? value + std::stoi(text.substr(20)) / kMsPerDay : value;
}

// An absent moment prints as "none", so the table can write "nothing due" as text.
std::string Shown(std::optional<TDateTime> moment) { return moment ? TimeStamp(*moment) : "none"; }

TEST(DueMomentsTest, TheNextDueSecondFollowsTheRingModeAtMostSevenDaysAhead) {
  const struct {
    const char* what;
    const std::string& mode;
    const char* alarm;
    const char* after;
    const char* next;
  } cases[] = {
      {"once, later today", RingMode::kOnce, "2026-03-02 09:00:00", "2026-03-02 08:15:30", "2026-03-02 09:00:00"},
      {"once, the next second", RingMode::kOnce, "2026-03-02 08:15:31", "2026-03-02 08:15:30.900",
       "2026-03-02 08:15:31"},
      {"once, the current second has had its tick", RingMode::kOnce, "2026-03-02 08:15:30",
       "2026-03-02 08:15:30.100", "none"},
      {"once, passed", RingMode::kOnce, "2026-03-01 09:00:00", "2026-03-02 08:15:30", "none"},
      {"once, seven days ahead to the second", RingMode::kOnce, "2026-03-09 08:15:30", "2026-03-02 08:15:30",
       "2026-03-09 08:15:30"},
      {"once, a second beyond seven days", RingMode::kOnce, "2026-03-09 08:15:31", "2026-03-02 08:15:30", "none"},
      {"every day, later today", RingMode::kEveryDay, "09:00:00", "2026-03-02 08:15:30", "2026-03-02 09:00:00"},
      {"every day, passed today", RingMode::kEveryDay, "08:00:00", "2026-03-02 08:15:30", "2026-03-03 08:00:00"},
      {"every day, at midnight", RingMode::kEveryDay, "00:00:00", "2026-03-02 23:59:59", "2026-03-03 00:00:00"},
      {"weekdays, on a Monday", RingMode::kWeekdays, "09:00:00", "2026-03-02 08:15:30", "2026-03-02 09:00:00"},
      {"weekdays, on a Friday evening", RingMode::kWeekdays, "07:00:00", "2026-03-06 20:00:00",
       "2026-03-09 07:00:00"},
      {"weekend, on a Friday evening", RingMode::kWeekend, "09:00:00", "2026-03-06 20:00:00", "2026-03-07 09:00:00"},
      {"weekend, on a Sunday after its time", RingMode::kWeekend, "09:00:00", "2026-03-08 10:00:00",
       "2026-03-14 09:00:00"},
      {"a clock set back a day", RingMode::kEveryDay, "08:00:00", "2026-03-01 07:00:00", "2026-03-01 08:00:00"},
      {"a time of day with a date never matches the tick", RingMode::kEveryDay, "2026-03-02 09:00:00",
       "2026-03-02 08:15:30", "none"},
      {"an unknown mode never rings", "每月都响", "09:00:00", "2026-03-02 08:15:30", "none"},
  };
  // Each case passes the alarm and the "after" moment through At, so fractional seconds are
  // honoured.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Shown(NextDueMoment(c.mode, At(c.alarm), At(c.after))), c.next);
  }
}

TEST(DueMomentsTest, ALostStretchHoldsTheDueSecondsStrictlyBetweenItsTicks) {
  const struct {
    const char* what;
    const std::string& mode;
    const char* alarm;
    const char* from;
    const char* to;
    const char* latest;
    int count;
  } cases[] = {
      {"once, inside", RingMode::kOnce, "2026-03-02 08:05:00", "2026-03-02 08:00:00", "2026-03-02 08:10:00",
       "2026-03-02 08:05:00", 1},
      {"once, at the tick before: it had its tick", RingMode::kOnce, "2026-03-02 08:00:00",
       "2026-03-02 08:00:00.020", "2026-03-02 08:10:00", "none", 0},
      {"once, at the tick after: that tick rings it", RingMode::kOnce, "2026-03-02 08:10:00",
       "2026-03-02 08:00:00", "2026-03-02 08:10:00.020", "none", 0},
      {"every day, over three days", RingMode::kEveryDay, "07:15:00", "2026-03-02 07:00:00", "2026-03-05 07:10:00",
       "2026-03-04 07:15:00", 3},
      {"every day, over midnight", RingMode::kEveryDay, "00:00:00", "2026-03-02 23:59:00", "2026-03-03 00:01:00",
       "2026-03-03 00:00:00", 1},
      {"weekdays, over a weekend", RingMode::kWeekdays, "07:00:00", "2026-03-06 20:00:00", "2026-03-09 06:00:00",
       "none", 0},
      {"weekend, over a weekend", RingMode::kWeekend, "09:00:00", "2026-03-06 20:00:00", "2026-03-09 06:00:00",
       "2026-03-08 09:00:00", 2},
      {"a clock going back holds nothing", RingMode::kEveryDay, "08:00:00", "2026-03-02 09:00:00",
       "2026-03-02 07:00:00", "none", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto span = DueBetween(c.mode, At(c.alarm), At(c.from), At(c.to));
    // No span maps to "none" and a count of 0, the same as an empty result.
    EXPECT_EQ(Shown(span ? std::optional<TDateTime>(span->Latest) : std::nullopt), c.latest);
    EXPECT_EQ(span ? span->Count : 0, c.count);
  }
}

}  // namespace
