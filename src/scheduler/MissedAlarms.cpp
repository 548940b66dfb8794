// Alarms that could not ring: a tick that finds time lost since the tick before it (the computer
// slept, the program was stopped or starved) tells of every record due in between, never rings it.
#include <algorithm>
#include <cmath>

#include "app/Unit_Tamiro.h"
#include "app/Unit_Var.h"
#include "records/AlarmRecord.h"
#include "scheduler/DueMoments.h"

namespace {

// Ticks come once a second; more than this between two is time lost, on both clocks.
constexpr int64_t kLostAfterMs = 2000;
// The box names at most this many; the log names them all.
constexpr size_t kMissedShownInBox = 10;

// "2026-03-02 08:00:00，该【起床】了（共 3 次）"
std::string MissedText(TDateTime latest, int count, const std::string& event) {
  std::string text = TimeStamp(latest);
  if (!event.empty()) text += "，该【" + event + "】了";
  if (count > 1) text += "（共 " + std::to_string(count) + " 次）";
  return text;
}

}  // namespace

// A clock set by hand moves the wall clock alone; a sleep or a stall moves the boot-time clock too.
TFrm_Tamiro::TickGap TFrm_Tamiro::NoteTick() {
  const TickReading now{Now(), Application->GetBackend().BootTimeMs()};
  TickGap gap;
  if (lastTick_) {
    const int64_t wallMs = std::llround((now.Wall - lastTick_->Wall) * kMsPerDay);
    const int64_t bootMs = now.BootMs - lastTick_->BootMs;
    gap.Lost = wallMs > kLostAfterMs && bootMs > kLostAfterMs;
    gap.ClockSet = std::llabs(wallMs - bootMs) > kLostAfterMs;
    gap.DayTurned = std::floor(now.Wall) != std::floor(lastTick_->Wall);
    gap.LostFrom = lastTick_->Wall;
    gap.LostTo = now.Wall;
  }
  lastTick_ = now;
  return gap;
}

std::vector<TFrm_Tamiro::MissedAlarm> TFrm_Tamiro::FindMissed(const TickGap& gap) {
  std::vector<MissedAlarm> missed;
  for (int i = 0; i < List_Box->Items.Count(); ++i) {
    const std::string section = List_Box->Items[i];
    TDateTime alarm;
    try {
      alarm = StrToDateTime(ScheduleIni->ReadString(section, RecordKey::kTimeRead));
    } catch (const EConvertError&) {
      continue;  // the ring below reports it
    }
    auto span = DueBetween(ScheduleIni->ReadString(section, RecordKey::kMode), alarm, gap.LostFrom, gap.LostTo);
    if (span) missed.push_back({span->Latest, span->Count, ScheduleIni->ReadString(section, RecordKey::kEvent)});
  }
  std::stable_sort(missed.begin(), missed.end(),
                   [](const MissedAlarm& a, const MissedAlarm& b) { return a.Latest < b.Latest; });
  return missed;
}

void TFrm_Tamiro::LogMissed(const std::vector<MissedAlarm>& missed) {
  for (const MissedAlarm& alarm : missed) AppendLogLine("错过闹钟：" + MissedText(alarm.Latest, alarm.Count, alarm.Event) + "．", LogVariant::AppendOnly);
}

// One box for a lost stretch; while it is open, a later one goes to the log alone.
void TFrm_Tamiro::ShowMissed(const std::vector<MissedAlarm>& missed) {
  if (missed.empty() || missedBoxOpen_) return;
  std::string text = "电脑休眠或程序暂停期间错过了 " + std::to_string(missed.size()) + " 个闹钟：";
  for (size_t i = 0; i < missed.size() && i < kMissedShownInBox; ++i) text += "\n" + MissedText(missed[i].Latest, missed[i].Count, missed[i].Event);
  if (missed.size() > kMissedShownInBox) text += "\n……";
  struct OpenFlag {
    bool& open;
    explicit OpenFlag(bool& flag) : open(flag) { open = true; }
    ~OpenFlag() { open = false; }
  } flag(missedBoxOpen_);
  Application->MessageBox(this, text, "错过闹钟", MB_OK | MB_ICONINFORMATION);
}
