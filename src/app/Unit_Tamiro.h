// The main window: every control and component by its name, and every handler.
// The handlers of each subsystem are defined in that subsystem's folder.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/TextFile.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Notifier.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/TrayIcon.h"

class TXaudioPlayer;
class TIdAntiFreeze;
class TIdHTTP;

// Mirrors of the stored settings, the log file's name, the schedule file and the list-file reader.
extern std::string LogChkValue;
extern std::string ZdbsValue;
extern std::string DateValue;
extern std::string LogFile;
extern std::unique_ptr<TIniFile> ScheduleIni;
extern std::unique_ptr<TIniFile> ListIni;
void ResetUnit_Tamiro();

// How a log line reaches the file.
using LogVariant = OpenVariant;

class TFrm_Tamiro : public TForm {
 public:
  TFrm_Tamiro();
  ~TFrm_Tamiro() override;

  // --- on the window
  TButton* Btn_Sz;
  TButton* Btn_Add;
  TButton* Btn_Cancel;
  TButton* Btn_del;
  TButton* Btn_Clear;
  TButton* Btn_StopNl;
  TCheckBox* Chk_Zd;
  TButton* Btn_ExeUpdate;
  TPageControl* xz;
  TGroupBox* xpGroupBox5;
  TStatusBar* sBar;
  TListBox* List_Box;
  TCheckBox* Chk_Qx;
  TMemo* Memo_Save;
  // record list group
  TButton* Btn_Start;
  TButton* Btn_Stop;
  TButton* Btn_List_Save;
  TButton* Btn_List_Open;
  TListView* List_Tamiro;
  // page "闹钟设置"
  TTabSheet* xpTabSheet1;
  TGroupBox* xpGroupBox3;
  TRadioButton* sRadioButton2;
  TRadioButton* sRadioButton1;
  TRadioButton* sRadioButton3;
  TRadioButton* sRadioButton4;
  TGroupBox* xpGroupBox4;
  TLabel* sLabel8;
  TDateTimePicker* DateTime_Date;
  TDateTimePicker* DateTime_Time;
  // page "铃声设置"
  TTabSheet* xpTabSheet2;
  TLabel* sLabel2;
  TEdit* nzls;
  TButton* Btn_OpenNl;
  TButton* nlplay;
  TButton* nlzt;
  TButton* nlstop;
  TLabel* sLabel14;
  TEdit* zdls;
  TButton* Btn_OpenZd;
  TButton* zdplay;
  TButton* zdzt;
  TButton* zdstop;
  // page "事件"
  TTabSheet* xpTabSheet3;
  TCheckBox* tx;
  TLabel* sLabel1;
  TComboBox* shijian;
  // page "定时关机"
  TTabSheet* xpTabSheet4;
  TButton* Btn_Gj;
  TGroupBox* xpGroupBox1;
  TRadioButton* RadioButton1;
  TDateTimePicker* DateTime_Date_Gj;
  TDateTimePicker* DateTime_Time_Gj;
  TRadioButton* RadioButton2;
  TSpinEdit* SpinEdit_H_Gj;
  TLabel* Label1;
  TSpinEdit* SpinEdit_M_Gj;
  TLabel* Label2;
  TSpinEdit* SpinEdit_S_Gj;
  TLabel* Label4;
  TCheckBox* Chk_Kjyx;  // "开机自动运行": start with the desktop and keep the list
  // page "升级信息"
  TTabSheet* xpTabSheet5;
  TMemo* Memo_Update;
  // page "日志"
  TTabSheet* xpTabSheet6;
  TMemo* Memo_Log;
  TButton* Btn_Log_Save;
  TButton* Btn_Log_Clear;
  TCheckBox* CheckBox_Log;
  // page "关于"
  TTabSheet* xpTabSheet7;
  TImage* Image1;
  TLabel* sLabel11;
  TLabel* sLabel12;
  TLabel* Label3;
  TLabel* sLabel10;
  TLabel* Label_Bq;
  TGroupBox* xpGroupBox2;
  TLabel* sWebLabel1;
  TLabel* sWebLabel3;
  TLabel* sWebLabel2;
  TLabel* sWebLabel4;
  // --- non-visual
  TOpenDialog* OpenDialog_Tamiro;
  TSaveDialog* SaveDialog_Tamiro;
  TXaudioPlayer* XaudioPlayer1;
  TTimer* Time_Ls;
  TTimer* Time_Zd;
  TTimer* Time_Nz;
  TTimer* Timer_Gj;
  TImageList* iglIcons1;
  TImageList* iglIcons;
  TTrayIcon* TrayIcon1;
  TNotifier* Notifier1;
  TPopupMenu* PopupMenu1;
  TMenuItem* mnuShowHide;
  TMenuItem* N3;
  TMenuItem* numqd;
  TMenuItem* numzz;
  TMenuItem* N2;
  TMenuItem* numupdate;
  TMenuItem* N4;
  TMenuItem* numkj;
  TMenuItem* N1;
  TMenuItem* Animate1;
  TIdAntiFreeze* IdAntiFreeze1;
  TIdHTTP* IdHTTP1;

  // --- timed power-off state
  // What the power-off waits for. The radio buttons' Tag carries it: both are smNone, so
  // choosing either disarms a running power-off.
  enum TShutdownMode : int { smNone = 0, smAtMoment = 1, smAfterCountdown = 2 };
  TShutdownMode ShutdownMode = smNone;
  TDateTime ShutdownAt = 0;

  // --- start-up and life of the window
  void FormCreate(TObject* Sender);
  void Btn_SzClick(TObject* Sender);
  void sWebLabel1Click(TObject* Sender);
  void sWebLabel2Click(TObject* Sender);
  void sWebLabel3Click(TObject* Sender);
  void sWebLabel4Click(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormDestroy(TObject* Sender);
  void Memo_LogKeyPress(TObject* Sender, char32_t& Key);
  // --- tray menu
  void mnuShowHideClick(TObject* Sender);
  void numqdClick(TObject* Sender);
  void numzzClick(TObject* Sender);
  void numupdateClick(TObject* Sender);
  void Animate1Click(TObject* Sender);
  // --- settings
  // A settings file set aside as unreadable is told to the user in a box, once.
  void WatchSettingsStore();
  void LoadSettings();
  void SaveSettings();
  void SaveDate();
  void CheckBox_LogChange(TObject* Sender);
  // --- activity log
  void AppendLogLine(const std::string& message, LogVariant variant);
  void WriteDayHeader(LogVariant variant);
  // Where a new day of the log begins: at start-up (the first run, a start on a later day), or
  // at the running clock's turn of the day.
  enum class LogDayStart { AtStartUp, AtClockTick };
  // A new log day: LogDay is stored as Date and its header reaches the log file.
  void BeginLogDay(LogDayStart where);
  void StartupDayCheck();
  void Btn_Log_ClearClick(TObject* Sender);
  void Btn_Log_SaveClick(TObject* Sender);
  // --- record editor
  void Btn_AddClick(TObject* Sender);
  void Btn_delClick(TObject* Sender);
  void Btn_ClearClick(TObject* Sender);
  void Chk_QxChange(TObject* Sender);
  void List_TamiroChange(TObject* Sender, TListItem* Item, TItemChange Change);
  void Btn_CancelClick(TObject* Sender);
  void txChange(TObject* Sender);
  void sRadioButton1Change(TObject* Sender);
  void sRadioButton2Change(TObject* Sender);
  void sRadioButton3Change(TObject* Sender);
  void sRadioButton4Change(TObject* Sender);
  // The moment set on a date and a time picker, "yyyy-mm-dd HH:NN:SS" (an alarm's, the power-off's).
  static std::string PickedMoment(const TDateTimePicker& date, const TDateTimePicker& time);
  // A moment already past is refused: the box "你设置的时间已经过去了，请重新设置！" and both
  // pickers back at now. True when it was refused.
  bool RefusePastMoment(const std::string& moment, TDateTimePicker& date, TDateTimePicker& time);
  // An empty list is told in the box "列表中没有记录！"; true when it was.
  bool TellIfListEmpty();
  // --- record-list files
  void Btn_List_SaveClick(TObject* Sender);
  void Btn_List_OpenClick(TObject* Sender);
  // --- schedule
  void Btn_StartClick(TObject* Sender);
  void Btn_StopClick(TObject* Sender);
  void Time_NzTimer(TObject* Sender);
  // --- waking the computer for the next alarm, and alarms missed while it slept
  // Whether the user hears of the outcome: once at Start, in the log; later moves are silent.
  enum class WakeNote { Silent, TellUser };
  // Sets the wake before the next due second of the schedule, where it changed (always when told).
  void MoveWake(WakeNote note);
  // No wake any more: the schedule stopped or the program ends.
  void RemoveWake();
  // --- ringing (start, stop, the watcher) and the sound rows' previews
  // One sound row of the page "铃声设置": whose sound it previews, its path, its buttons, and
  // the other row's play button, which is off while this row's sound is in the player.
  struct SoundRow {
    const std::string& Source;  // kRingSourceAlarm or kRingSourceChime
    TEdit* Path;
    TButton* Open;
    TButton* Play;
    TButton* Pause;
    TButton* Stop;
    TButton* OtherPlay;
  };
  // When the tray shows its steady clock again.
  enum class TrayTiming { AtNextStep, AtOnce };
  void XaudioPlayer1NotifyInputTimecode(TObject* Sender, uint8_t Hours, uint8_t Minutes, uint8_t Seconds,
                                        uint8_t Fractions);
  void XaudioPlayer1NotifyStreamDuration(TObject* Sender, uint32_t Duration);
  void XaudioPlayer1NotifyRefusedInput(TObject* Sender, const std::string& Message);
  void StartRinging(const std::string& soundPath, const std::string& ringSource);
  // The end-of-stream watcher starts afresh for the sound just played, a ring's or a preview's.
  void StartRingWatcher(const std::string& ringSource);
  // A row's stop action, shared by both rows: the sound ends, the row is idle, the watcher stops.
  void StopRowSound(const SoundRow& row);
  // Ends the blinking: the steady clock, at the next animation step or at once. The animation
  // runs on, so a later ring blinks again.
  void StopTrayFlashing(TrayTiming when);
  void SetDefaultSoundPaths();
  // While the window is away (hidden to the tray, minimised, or with no tray to come back
  // from), the desktop shows the ring too: the box's caption and text, urgent for an alarm.
  void NotifyRing(const std::string& caption, const std::string& text, const std::string& ringSource);
  // The notification's "停止铃声": the same stop as the button's.
  void Notifier1Action(TObject* Sender);
  void Btn_StopNlClick(TObject* Sender);
  void nlplayClick(TObject* Sender);
  void nlztClick(TObject* Sender);
  void nlstopClick(TObject* Sender);
  void zdplayClick(TObject* Sender);
  void zdztClick(TObject* Sender);
  void zdstopClick(TObject* Sender);
  void Btn_OpenNlClick(TObject* Sender);
  void Btn_OpenZdClick(TObject* Sender);
  void Time_LsTimer(TObject* Sender);
  // --- hourly chime
  void SwitchOnChimeAtStartup();
  void Chk_ZdChange(TObject* Sender);
  void Time_ZdTimer(TObject* Sender);
  // --- clock tick and timed power-off
  void Timer_GjTimer(TObject* Sender);
  void Btn_GjClick(TObject* Sender);
  void RadioButton1Click(TObject* Sender);
  void PowerOff();
  // --- online update
  void Btn_ExeUpdateClick(TObject* Sender);
  // --- start with the desktop, and the kept list (src/session)
  // Started by the autostart entry: hidden to the tray before the window shows.
  void HideAtLogin();
  // Start-up, after the welcome line: the switch on both controls and, while it is on, the kept rows.
  void RestoreSession();
  // End of start-up: the row count of the kept rows, and Start when the kept schedule was started.
  void ResumeSession();
  // A change worth keeping: the kept file is written at the next return to the event loop.
  void KeepSession();
  // A row changed: kept when its text or the ticks changed, not for a mere selection.
  void SessionRowChanged(TItemChange Change);
  // Writes the kept file now.
  void WriteSession();
  void KeepSessionAtExit();
  // The switch: the autostart entry written or removed, the setting stored, the log line.
  void SetAutostart(bool on);
  void ShowAutostart(bool on);
  void Chk_KjyxChange(TObject* Sender);
  void numkjClick(TObject* Sender);

  // The About links' addresses.
  static const char* const kWebSite;
  static const char* const kMail1;
  static const char* const kMail2;
  static const char* const kImNumber;

 private:
  void BuildWindow();
  void BuildRecordGroup();
  void BuildAlarmPage();
  void BuildSoundPage();
  void BuildEventPage();
  void BuildShutdownPage();
  void BuildUpdatePage();
  void BuildLogPage();
  void BuildAboutPage();
  void BuildComponents();
  void ShowVersion();
  // The unreadable alarm-time text last reported per section, so a bad record is reported once.
  std::map<std::string, std::string> reportedBadTimes_;
  // The schedule file last reported as unreadable (its size, time and error), so it is reported once.
  std::string reportedBadSchedule_;
  // The previous alarm tick's clocks, to find time lost between two ticks (none before the first).
  struct TickReading {
    TDateTime Wall;
    int64_t BootMs;
  };
  std::optional<TickReading> lastTick_;
  // What the tick learned from its clocks and the previous tick's.
  struct TickGap {
    bool Lost = false;       // the computer slept or the program stood still
    bool ClockSet = false;   // the wall clock jumped by hand
    bool DayTurned = false;
    TDateTime LostFrom = 0;  // the lost stretch, on the wall clock
    TDateTime LostTo = 0;
  };
  TickGap NoteTick();
  // A record's due moments that a lost stretch passed over.
  struct MissedAlarm {
    TDateTime Latest;
    int Count;
    std::string Event;
  };
  // Logs each missed record now; the box comes once the tick has rung what is due.
  std::vector<MissedAlarm> FindMissed(const TickGap& gap);
  void LogMissed(const std::vector<MissedAlarm>& missed);
  void ShowMissed(const std::vector<MissedAlarm>& missed);
  bool missedBoxOpen_ = false;
  // The wake last asked for, and whether one may be set now.
  std::optional<TDateTime> NextWakeMoment();
  std::optional<TDateTime> wakeWanted_;
  bool wakeAsked_ = false;
  void ReportBadSchedule(const std::exception& error);
  // After "读取": each loaded row whose ring mode is none of the four, named in the log.
  void LogUnknownRingModes(const std::string& path, int firstRow, int rows);
};

// The main window of the process.
extern TFrm_Tamiro* Frm_Tamiro;

// The application title, which captions the default exception report.
extern const char* const kApplicationTitle;
