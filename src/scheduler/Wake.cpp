// Waking the computer for the next alarm: one wake, kept before the schedule's next due second.
#include <cmath>

#include "app/Unit_Tamiro.h"
#include "app/Unit_Var.h"
#include "platform/os/WakeTimer.h"
#include "platform/rtl/Exceptions.h"
#include "records/AlarmRecord.h"
#include "scheduler/DueMoments.h"

// Scans every schedule section, keeps the earliest due moment found by NextDueMoment, and returns
// it moved earlier by kWakeLeadSeconds; empty when there is no schedule file, its sections cannot
// be read, or no record is due.
std::optional<TDateTime> TFrm_Tamiro::NextWakeMoment() {
  if (!ScheduleIni) return std::nullopt;
  const TDateTime now = Now();
  TIniFile::ReadPass pass(*ScheduleIni);
  std::vector<std::string> sections;
  try {
    sections = ScheduleIni->ReadSections();
  } catch (const EConvertError&) {
    return std::nullopt;  // the tick reports the file
  } catch (const EInOutError&) {
    return std::nullopt;  // no regular file in its place: the tick reports that too
  }
  std::optional<TDateTime> first;
  for (const std::string& section : sections) {
    TDateTime alarm;
    try {
      alarm = StrToDateTime(ScheduleIni->ReadString(section, RecordKey::kTimeRead));
    } catch (const EConvertError&) {
      continue;  // the tick reports the record
    }
    std::optional<TDateTime> due = NextDueMoment(ScheduleIni->ReadString(section, RecordKey::kMode), alarm, now);
    // The strict less-than keeps the first section among equal moments; a record with no due
    // moment is skipped.
    if (due && (!first || *due < *first)) first = due;
  }
  if (!first) return std::nullopt;
  // TDateTime counts days, so seconds become a day fraction: a lead of 30 seconds subtracts
  // 30/86400 ≈ 0.000347.
  return *first - static_cast<TDateTime>(kWakeLeadSeconds) / 86400.0;
}

void TFrm_Tamiro::MoveWake(WakeNote note) {
  WakeTimer* wake = Application->GetBackend().Wake();
  // Any wake already set stays as it is while the schedule is not started.
  if (!wake || AlarmState != "Start") return;
  std::optional<TDateTime> wanted = NextWakeMoment();
  // A silent call skips the backend when the moment is unchanged since the last request; other
  // calls always set it again.
  if (note == WakeNote::Silent && wakeAsked_ && wanted == wakeWanted_) return;
  wakeWanted_ = wanted;
  wakeAsked_ = true;
  // An empty wanted clears the wake; an empty reply means it was accepted.
  const std::string refusal = wake->Set(wanted);
  if (note != WakeNote::TellUser) return;
  if (!refusal.empty())
    AppendLogLine("无法设定唤醒电脑：" + refusal + "，电脑休眠时闹钟不会响．", LogVariant::AppendOnly);
  else if (wanted)
    AppendLogLine("下次闹钟前将自动唤醒电脑（" + TimeStamp(*wanted) + "）．", LogVariant::AppendOnly);
}

void TFrm_Tamiro::RemoveWake() {
  if (!wakeAsked_) return;
  wakeAsked_ = false;
  wakeWanted_.reset();
  if (WakeTimer* wake = Application->GetBackend().Wake()) wake->Set(std::nullopt);
}
