// The alarm tick: every second the schedule file is read back and each armed
// record whose second has come rings by its ring mode.
#include <cmath>

#include "app/Unit_Tamiro.h"
#include "app/Unit_Var.h"
#include "platform/rtl/FileIo.h"
#include "platform/rtl/Text.h"
#include "records/AlarmRecord.h"
#include "scheduler/DueMoments.h"

namespace {

// Whether the record's mode lets it ring today, asked by the day's name (ModeAllowsOn says
// why). Unknown modes never ring.
bool ModeAllowsToday(const std::string& mode) { return ModeAllowsOn(mode, Date()); }

long long WholeSecondsOf(TDateTime value) { return std::llround(value * 86400.0); }

}  // namespace

// Reported once, before the box opens (the ticks inside it find it reported), and
// again only when the file has changed and is still bad.
void TFrm_Tamiro::ReportBadSchedule(const std::exception& error) {
  std::string mark = FileStamp::TextAt(ScheduleIni->FileName()) + "|" + error.what();
  if (mark != reportedBadSchedule_) {
    reportedBadSchedule_ = std::move(mark);
    Application->ShowException(error);
  }
}

void TFrm_Tamiro::Time_NzTimer(TObject*) {
  if (!ScheduleIni) return;
  const TickGap gap = NoteTick();
  // The file is checked once per tick; changes from outside show at the next one.
  TIniFile::ReadPass pass(*ScheduleIni);
  std::vector<std::string> sections;
  try {
    sections = ScheduleIni->ReadSections();
  } catch (const EConvertError& error) {
    ReportBadSchedule(error);
    return;
  } catch (const EInOutError& error) {  // no regular file: a FIFO or a device put in its place
    ReportBadSchedule(error);
    return;
  }
  reportedBadSchedule_.clear();  // readable: should it break again, that is news
  List_Box->Items.Assign(std::move(sections));
  // What a lost stretch passed over is told before what rings now, and never rung.
  const std::vector<MissedAlarm> missed = gap.Lost ? FindMissed(gap) : std::vector<MissedAlarm>{};
  LogMissed(missed);
  bool rang = false;
  const int count = List_Box->Items.Count();
  for (int i = 0; i < count; ++i) {
    // A tick nested inside a reminder box may have re-read a shorter list.
    if (i >= List_Box->Items.Count()) break;
    const std::string section = List_Box->Items[i];
    const std::string mode = ScheduleIni->ReadString(section, RecordKey::kMode);
    if (!ModeAllowsToday(mode)) continue;
    const bool once = mode == RingMode::kOnce;

    TDateTime now = Now();
    TDateTime current = StrToDateTime(once ? TimeStamp(now) : FormatDateTime("HH:NN:SS", now));
    const std::string timeText = ScheduleIni->ReadString(section, RecordKey::kTimeRead);
    TDateTime alarm;
    try {
      alarm = StrToDateTime(timeText);
    } catch (const EConvertError& error) {
      // Reported once per text; the other records go on ringing.
      auto [it, fresh] = reportedBadTimes_.try_emplace(section, timeText);
      if (fresh || it->second != timeText) {
        it->second = timeText;
        Application->ShowException(error);
      }
      continue;
    }
    if (!reportedBadTimes_.empty()) reportedBadTimes_.erase(section);  // mended: report it again should it break
    if (WholeSecondsOf(alarm) != WholeSecondsOf(current)) continue;
    // Read only for the record that rings.
    const std::string event = ScheduleIni->ReadString(section, RecordKey::kEvent);
    const std::string sound = ScheduleIni->ReadString(section, RecordKey::kSound);

    StartRinging(sound, kRingSourceAlarm);
    rang = true;
    if (once) {
      long long row = -1;
      if (TryStrToInt(section, row) && row >= 0 && row < List_Tamiro->Count())
        List_Tamiro->Item(static_cast<int>(row))->SetChecked(false);
      --ActiveCount;
    }
    if (!event.empty()) {
      const std::string text = "时间到了,该【" + event + "】了";
      NotifyRing("闹铃", text, kRingSourceAlarm);
      Application->MessageBox(this, text, "闹铃", MB_OK | MB_ICONINFORMATION);
      Notifier1->Close();  // the box has answered it
      AppendLogLine("闹钟响了，该" + event + "了．", LogVariant::AppendOnly);
    } else {
      // No box: the notification stays until the ring stops.
      NotifyRing("闹铃", "闹钟响了，没有设定提醒事件．", kRingSourceAlarm);
      AppendLogLine("闹钟响了，没有设定提醒事件．", LogVariant::AppendOnly);
    }
    if (once && ActiveCount == 0) {
      Btn_Stop->Click();
      AppendLogLine("列表中选中的记录已经提醒完毕（您设置的全是只响一次），闹钟终止．", LogVariant::AppendOnly);
    }
  }
  // The next due second moves after a ring, with the day and with the clock.
  if (rang || gap.Lost || gap.ClockSet || gap.DayTurned) MoveWake(WakeNote::Silent);
  ShowMissed(missed);
}
