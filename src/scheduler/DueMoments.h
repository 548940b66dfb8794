// When an armed record falls due, by its ring mode: the next moment, which the wake timer is set
// before, and the moments a lost stretch of time passed over.
#pragma once

#include <optional>
#include <string>

#include "platform/rtl/DateTime.h"

// How far ahead the wake looks, and how long before the record's second the computer wakes: time
// for the machine, the sound server and the tick to be up when the second comes.
constexpr int kWakeHorizonDays = 7;
constexpr int kWakeLeadSeconds = 60;

// Whether a record of the mode rings on the day. Unknown modes never ring.
bool ModeAllowsOn(const std::string& mode, TDateTime day);

// The record's first due second after the second of `after`, at most kWakeHorizonDays ahead. A
// "只响一次" record is due at its date and time (`alarm`); the others at their time of day (an
// `alarm` of day 0) on each day their mode allows.
std::optional<TDateTime> NextDueMoment(const std::string& mode, TDateTime alarm, TDateTime after);

// The record's due seconds strictly between the seconds of `from` and `to`: the latest and how many.
struct DueSpan {
  TDateTime Latest;
  int Count;
};
std::optional<DueSpan> DueBetween(const std::string& mode, TDateTime alarm, TDateTime from, TDateTime to);
