// The main window's layout: every control with its caption, initial state and
// handler, one construction function per page; the places are app/Placements.h's.
#include <stdexcept>

#include "app/Pictures.h"
#include "app/Placements.h"
#include "app/Unit_Tamiro.h"
#include "platform/audio/XaudioPlayer.h"
#include "platform/os/AppId.h"
#include "platform/os/HttpClient.h"

namespace {

// Puts a control where the table of places (app/Placements.h) has it.
template <class T>
T* Place(T* control) {
  // Looks the control up by its own name, so the name passed to its constructor must match an
  // entry in the table. A missing entry throws before the control is sized, which stops the
  // window's construction instead of leaving a control at a default place.
  const Placement* placement = FindPlacement(control->Name());
  if (!placement) throw std::logic_error("the layout has no place for " + control->Name());
  // Both the bounds and the tab order come from the same entry. Moving a control, or changing its
  // order in keyboard navigation, is an edit to the table and not to this file.
  control->SetBounds(placement->Left, placement->Top, placement->Width, placement->Height);
  control->TabOrder = placement->TabOrder;
  return control;
}

// Returns the same pointer it was given, so it wraps Place(...) in one expression and the field is
// assigned the placed, captioned control. It works for any control type that has SetCaption.
template <class T>
T* Captioned(T* control, const char* caption) {
  control->SetCaption(caption);
  return control;
}

}  // namespace

// Binds a member handler to an event.
#define ON(handler) [this](auto&&... args) { handler(std::forward<decltype(args)>(args)...); }

// Builds every control in a fixed order, then binds the form's own events last. That way
// FormCreate, FormCloseQuery and FormDestroy can reach all the fields the Build functions have
// set.
TFrm_Tamiro::TFrm_Tamiro() : TForm("Frm_Tamiro", "TFrm_Tamiro") {
  SetCaption("Velora");
  // The outer size is the 534 by 407 layout widened by kFrameWidth and kFrameHeight. The position
  // is set as given.
  SetBounds(353, 132, 534 + kFrameWidth, 407 + kFrameHeight);
  Icon = MakeClockPicture();
  BuildWindow();
  // BuildWindow must run before this and before every page builder: BuildRecordGroup parents its
  // controls to xpGroupBox5, and each page is created inside xz, both made there.
  BuildRecordGroup();
  BuildAlarmPage();
  BuildSoundPage();
  BuildEventPage();
  BuildShutdownPage();
  BuildUpdatePage();
  BuildLogPage();
  BuildAboutPage();
  // Dialogs, the audio player, timers, image lists, the tray menu and icon, the notifier and the
  // HTTP client have no place in the table, so none of them goes through Place.
  BuildComponents();
  OnCreate = ON(FormCreate);
  OnCloseQuery = ON(FormCloseQuery);
  OnDestroy = ON(FormDestroy);
}

TFrm_Tamiro::~TFrm_Tamiro() = default;

void TFrm_Tamiro::BuildWindow() {
  // Parented directly to the form. Each button's click handler is bound right after it is created,
  // through ON, which forwards the event's arguments to the member handler.
  Btn_Sz = Captioned(Place(new TButton(this, "Btn_Sz", this)), "设置");
  Btn_Sz->OnClick = ON(Btn_SzClick);
  Btn_Add = Captioned(Place(new TButton(this, "Btn_Add", this)), "添加");
  Btn_Add->OnClick = ON(Btn_AddClick);
  Btn_Cancel = Captioned(Place(new TButton(this, "Btn_Cancel", this)), "重置");
  Btn_Cancel->OnClick = ON(Btn_CancelClick);
  Btn_del = Captioned(Place(new TButton(this, "Btn_del", this)), "删除");
  Btn_del->OnClick = ON(Btn_delClick);
  Btn_Clear = Captioned(Place(new TButton(this, "Btn_Clear", this)), "清空");
  Btn_Clear->OnClick = ON(Btn_ClearClick);
  Btn_StopNl = Captioned(Place(new TButton(this, "Btn_StopNl", this)), "停止铃声");
  // Starts disabled, like the other stop and pause buttons below. Only the handlers elsewhere can
  // turn it on.
  Btn_StopNl->SetEnabled(false);
  Btn_StopNl->OnClick = ON(Btn_StopNlClick);
  Chk_Zd = Captioned(Place(new TCheckBox(this, "Chk_Zd", this)), "整点报时");
  Chk_Zd->OnChange = ON(Chk_ZdChange);
  Btn_ExeUpdate = Captioned(Place(new TButton(this, "Btn_ExeUpdate", this)), "在线升级");
  Btn_ExeUpdate->OnClick = ON(Btn_ExeUpdateClick);
  xz = Place(new TPageControl(this, "xz", this));
  xz->AccessibleName = "选项卡";
  xpGroupBox5 = Captioned(Place(new TGroupBox(this, "xpGroupBox5", this)), "记录列表");
  // The status bar is aligned to the bottom and given two panels, each with initial text and a
  // width of 190 and 84.
  sBar = Place(new TStatusBar(this, "sBar", this));
  sBar->AccessibleName = "状态栏";
  sBar->SetAlign(TAlign::alBottom);
  sBar->AddPanel("电子闹钟", 190);
  sBar->AddPanel("定时关机尚未启动", 84);
  // Hidden and left out of tab navigation, yet still placed. Both List_Box and Memo_Save therefore
  // need entries in the table, or construction throws.
  List_Box = Place(new TListBox(this, "List_Box", this));
  List_Box->SetVisible(false);
  List_Box->TabStop = false;
  Chk_Qx = Captioned(Place(new TCheckBox(this, "Chk_Qx", this)), "全选");
  Chk_Qx->OnChange = ON(Chk_QxChange);
  Memo_Save = Place(new TMemo(this, "Memo_Save", this));
  Memo_Save->SetVisible(false);
  Memo_Save->TabStop = false;
}

void TFrm_Tamiro::BuildRecordGroup() {
  TGroupBox* g = xpGroupBox5;
  // Everything in this group is parented to xpGroupBox5, not to the form.
  Btn_Start = Captioned(Place(new TButton(this, "Btn_Start", g)), "启动");
  Btn_Start->OnClick = ON(Btn_StartClick);
  Btn_Stop = Captioned(Place(new TButton(this, "Btn_Stop", g)), "终止");
  Btn_Stop->SetEnabled(false);
  Btn_Stop->OnClick = ON(Btn_StopClick);
  Btn_List_Save = Captioned(Place(new TButton(this, "Btn_List_Save", g)), "保存");
  Btn_List_Save->OnClick = ON(Btn_List_SaveClick);
  Btn_List_Open = Captioned(Place(new TButton(this, "Btn_List_Open", g)), "读取");
  Btn_List_Open->OnClick = ON(Btn_List_OpenClick);
  List_Tamiro = Place(new TListView(this, "List_Tamiro", g));
  // Four columns, each with a heading and a width. The last and widest is 300.
  List_Tamiro->Columns = {{"闹响时间", 130}, {"响铃方式", 80}, {"提醒事件", 100}, {"闹钟铃声", 300}};
  List_Tamiro->OnChange = ON(List_TamiroChange);
}

void TFrm_Tamiro::BuildAlarmPage() {
  xpTabSheet1 = Captioned(new TTabSheet(this, "xpTabSheet1", xz), "闹钟设置");
  xpGroupBox3 = Captioned(Place(new TGroupBox(this, "xpGroupBox3", xpTabSheet1)), "响铃方式");
  // The four radio buttons share xpGroupBox3 as their parent. This one is checked at start, so one
  // option is already chosen before the user touches the group.
  sRadioButton2 = Captioned(Place(new TRadioButton(this, "sRadioButton2", xpGroupBox3)), "只响一次");
  sRadioButton2->SetChecked(true);
  sRadioButton2->OnChange = ON(sRadioButton2Change);
  sRadioButton1 = Captioned(Place(new TRadioButton(this, "sRadioButton1", xpGroupBox3)), "每天都响");
  sRadioButton1->OnChange = ON(sRadioButton1Change);
  sRadioButton3 = Captioned(Place(new TRadioButton(this, "sRadioButton3", xpGroupBox3)), "周一到五");
  sRadioButton3->OnChange = ON(sRadioButton3Change);
  sRadioButton4 = Captioned(Place(new TRadioButton(this, "sRadioButton4", xpGroupBox3)), "周末");
  sRadioButton4->OnChange = ON(sRadioButton4Change);
  xpGroupBox4 = Captioned(Place(new TGroupBox(this, "xpGroupBox4", xpTabSheet1)), "时间设置");
  sLabel8 = Captioned(Place(new TLabel(this, "sLabel8", xpGroupBox4)), "请选择日期时间");
  // Date and time are two separate pickers, one of each kind, within the same group. Only the date
  // picker gets a fixed starting value here.
  DateTime_Date = Place(new TDateTimePicker(this, "DateTime_Date", xpGroupBox4, TDateTimeKind::dtkDate));
  DateTime_Date->SetDateTime(EncodeDate(2006, 1, 18));
  DateTime_Time = Place(new TDateTimePicker(this, "DateTime_Time", xpGroupBox4, TDateTimeKind::dtkTime));
}

void TFrm_Tamiro::BuildSoundPage() {
  xpTabSheet2 = Captioned(new TTabSheet(this, "xpTabSheet2", xz), "铃声设置");
  TTabSheet* p = xpTabSheet2;
  sLabel2 = Captioned(Place(new TLabel(this, "sLabel2", p)), "请选择闹钟铃声");
  nzls = Place(new TEdit(this, "nzls", p));
  // The extra class-name argument makes a picture button. Its only face is the folder glyph, which
  // is why it gets an accessible name.
  Btn_OpenNl = Place(new TButton(this, "Btn_OpenNl", p, "TsBitBtn"));
  Btn_OpenNl->Glyph = MakeFolderGlyph();
  Btn_OpenNl->AccessibleName = "浏览";  // a picture alone: it opens a file chooser
  Btn_OpenNl->OnClick = ON(Btn_OpenNlClick);
  nlplay = Captioned(Place(new TButton(this, "nlplay", p)), "播放");
  nlplay->OnClick = ON(nlplayClick);
  // Pause and stop begin disabled, while play is enabled. The same pattern repeats for the
  // hourly-chime row below.
  nlzt = Captioned(Place(new TButton(this, "nlzt", p)), "暂停");
  nlzt->SetEnabled(false);
  nlzt->OnClick = ON(nlztClick);
  nlstop = Captioned(Place(new TButton(this, "nlstop", p)), "停止");
  nlstop->SetEnabled(false);
  nlstop->OnClick = ON(nlstopClick);
  sLabel14 = Captioned(Place(new TLabel(this, "sLabel14", p)), "请选择整点报时铃声");
  zdls = Place(new TEdit(this, "zdls", p));
  // A second browse button for the hourly-chime sound, built the same way as Btn_OpenNl with its
  // own glyph instance.
  Btn_OpenZd = Place(new TButton(this, "Btn_OpenZd", p, "TsBitBtn"));
  Btn_OpenZd->Glyph = MakeFolderGlyph();
  Btn_OpenZd->AccessibleName = "浏览";
  Btn_OpenZd->OnClick = ON(Btn_OpenZdClick);
  zdplay = Captioned(Place(new TButton(this, "zdplay", p)), "播放");
  zdplay->OnClick = ON(zdplayClick);
  zdzt = Captioned(Place(new TButton(this, "zdzt", p)), "暂停");
  zdzt->SetEnabled(false);
  zdzt->OnClick = ON(zdztClick);
  zdstop = Captioned(Place(new TButton(this, "zdstop", p)), "停止");
  zdstop->SetEnabled(false);
  zdstop->OnClick = ON(zdstopClick);
}

void TFrm_Tamiro::BuildEventPage() {
  xpTabSheet3 = Captioned(new TTabSheet(this, "xpTabSheet3", xz), "事件");
  tx = Captioned(Place(new TCheckBox(this, "tx", xpTabSheet3)), "到预定时间是否提醒要做什么事");
  tx->OnChange = ON(txChange);
  sLabel1 = Captioned(Place(new TLabel(this, "sLabel1", xpTabSheet3)), "请输入或选择");
  // The label and the combo box both start hidden. The combo box is given a preset list of items
  // the user can pick from.
  sLabel1->SetVisible(false);
  shijian = Place(new TComboBox(this, "shijian", xpTabSheet3));
  shijian->Items.Assign({"起床", "睡觉", "去上课", "去上班", "去约会"});
  shijian->SetVisible(false);
}

void TFrm_Tamiro::BuildShutdownPage() {
  xpTabSheet4 = Captioned(new TTabSheet(this, "xpTabSheet4", xz), "定时关机");
  Btn_Gj = Captioned(Place(new TButton(this, "Btn_Gj", xpTabSheet4)), "开始记时");
  Btn_Gj->OnClick = ON(Btn_GjClick);
  xpGroupBox1 = Captioned(Place(new TGroupBox(this, "xpGroupBox1", xpTabSheet4)), "时间设置");
  TGroupBox* g = xpGroupBox1;
  RadioButton1 = Captioned(Place(new TRadioButton(this, "RadioButton1", g)), "指定关机时间");
  RadioButton1->SetChecked(true);
  // Both radio buttons in this group bind OnChange to the same RadioButton1Click handler. That
  // handler has to tell the two cases apart itself.
  RadioButton1->OnChange = ON(RadioButton1Click);
  DateTime_Date_Gj = Place(new TDateTimePicker(this, "DateTime_Date_Gj", g, TDateTimeKind::dtkDate));
  DateTime_Date_Gj->SetDateTime(EncodeDate(2006, 1, 18));
  DateTime_Time_Gj = Place(new TDateTimePicker(this, "DateTime_Time_Gj", g, TDateTimeKind::dtkTime));
  RadioButton2 = Captioned(Place(new TRadioButton(this, "RadioButton2", g)), "从计时后多长时间");
  RadioButton2->OnChange = ON(RadioButton1Click);
  SpinEdit_H_Gj = Place(new TSpinEdit(this, "SpinEdit_H_Gj", g));
  // Unit labels use the plain "TLabel" class name, unlike the labels elsewhere that take the
  // default.
  Label1 = Captioned(Place(new TLabel(this, "Label1", g, "TLabel")), "时");
  SpinEdit_M_Gj = Place(new TSpinEdit(this, "SpinEdit_M_Gj", g));
  Label2 = Captioned(Place(new TLabel(this, "Label2", g, "TLabel")), "分");
  SpinEdit_S_Gj = Place(new TSpinEdit(this, "SpinEdit_S_Gj", g));
  Label4 = Captioned(Place(new TLabel(this, "Label4", g, "TLabel")), "秒");
  // Beside the power-off: what happens when the computer comes on again.
  Chk_Kjyx = Captioned(Place(new TCheckBox(this, "Chk_Kjyx", xpTabSheet4)), "开机自动运行");
  // Parented to the tab sheet, outside xpGroupBox1. The check box is not part of the time choice.
  Chk_Kjyx->OnChange = ON(Chk_KjyxChange);
}

void TFrm_Tamiro::BuildUpdatePage() {
  xpTabSheet5 = Captioned(new TTabSheet(this, "xpTabSheet5", xz), "升级信息");
  Memo_Update = Place(new TMemo(this, "Memo_Update", xpTabSheet5));
  Memo_Update->ScrollBarVertical = true;
  // The memo is filled once, at construction, from ReleaseNotes().
  Memo_Update->Lines.Assign(ReleaseNotes());
  // Uses the log memo's key handler, so both memos react to key presses the same way.
  Memo_Update->OnKeyPress = ON(Memo_LogKeyPress);
}

void TFrm_Tamiro::BuildLogPage() {
  xpTabSheet6 = Captioned(new TTabSheet(this, "xpTabSheet6", xz), "日志");
  Memo_Log = Place(new TMemo(this, "Memo_Log", xpTabSheet6));
  Memo_Log->ScrollBarVertical = true;
  Memo_Log->OnKeyPress = ON(Memo_LogKeyPress);
  Btn_Log_Save = Captioned(Place(new TButton(this, "Btn_Log_Save", xpTabSheet6)), "保存日志");
  Btn_Log_Save->OnClick = ON(Btn_Log_SaveClick);
  Btn_Log_Clear = Captioned(Place(new TButton(this, "Btn_Log_Clear", xpTabSheet6)), "清空日志");
  Btn_Log_Clear->OnClick = ON(Btn_Log_ClearClick);
  CheckBox_Log = Captioned(Place(new TCheckBox(this, "CheckBox_Log", xpTabSheet6)),
                           "自动保存日志（保存到根目录下的Tamiro.Log）");
  // Checked at start, so saving the log is on unless the user clears it.
  CheckBox_Log->SetChecked(true);
  CheckBox_Log->OnChange = ON(CheckBox_LogChange);
}

void TFrm_Tamiro::BuildAboutPage() {
  xpTabSheet7 = Captioned(new TTabSheet(this, "xpTabSheet7", xz), "关于");
  TTabSheet* p = xpTabSheet7;
  Image1 = Place(new TImage(this, "Image1", p));
  Image1->Picture = AboutPicture();
  sLabel11 = Captioned(Place(new TLabel(this, "sLabel11", p)), "Velora（晨曦版）");
  sLabel12 = Captioned(Place(new TLabel(this, "sLabel12", p)), "版本：");
  Label3 = Captioned(Place(new TLabel(this, "Label3", p, "TLabel")), "版本");
  Label3->SetFontColor(clRed);
  sLabel10 = Captioned(Place(new TLabel(this, "sLabel10", p)), "本软件授权给：");
  Label_Bq = Place(new TLabel(this, "Label_Bq", p, "TLabel"));
  xpGroupBox2 = Captioned(Place(new TGroupBox(this, "xpGroupBox2", p)), "联系作者");
  TGroupBox* g = xpGroupBox2;
  // The link labels use the "TsWebLabel" class name, and each has its own click handler.
  sWebLabel1 = Captioned(Place(new TLabel(this, "sWebLabel1", g, "TsWebLabel")), "www.example.com");
  sWebLabel1->OnClick = ON(sWebLabel1Click);
  sWebLabel3 = Captioned(Place(new TLabel(this, "sWebLabel3", g, "TsWebLabel")), "velora@example.org");
  sWebLabel3->OnClick = ON(sWebLabel3Click);
  sWebLabel2 = Captioned(Place(new TLabel(this, "sWebLabel2", g, "TsWebLabel")), "hw@example.com");
  sWebLabel2->OnClick = ON(sWebLabel2Click);
  sWebLabel4 = Captioned(Place(new TLabel(this, "sWebLabel4", g, "TsWebLabel")), "QQ:10001");
  sWebLabel4->OnClick = ON(sWebLabel4Click);
  // Colours all four links in one pass after they exist. A new link label must be added to this
  // list to match.
  for (TLabel* link : {sWebLabel1, sWebLabel2, sWebLabel3, sWebLabel4}) link->SetFontColor(clBlue);
}

void TFrm_Tamiro::BuildComponents() {
  OpenDialog_Tamiro = new TOpenDialog(this, "OpenDialog_Tamiro");
  SaveDialog_Tamiro = new TSaveDialog(this, "SaveDialog_Tamiro");
  XaudioPlayer1 = new TXaudioPlayer(this, "XaudioPlayer1");
  // The audio library is named by file only, with no folder.
  XaudioPlayer1->XaudioPath = "xaudio.dll";
  // The player passes work to Post, which queues it on the application's backend. The notify
  // handlers bound below are reached through that path.
  XaudioPlayer1->Post = [](std::function<void()> work) { Application->GetBackend().Post(std::move(work)); };
  XaudioPlayer1->OnNotifyInputTimecode = ON(XaudioPlayer1NotifyInputTimecode);
  XaudioPlayer1->OnNotifyStreamDuration = ON(XaudioPlayer1NotifyStreamDuration);
  XaudioPlayer1->OnNotifyRefusedInput = ON(XaudioPlayer1NotifyRefusedInput);
  // Time_Ls gets no interval and is not clock-aligned. The other three timers are aligned, and
  // Timer_Gj alone is given an interval argument of 1000.
  Time_Ls = new TTimer(this, "Time_Ls");
  Time_Ls->OnTimer = ON(Time_LsTimer);
  Time_Zd = new TTimer(this, "Time_Zd");
  Time_Zd->OnTimer = ON(Time_ZdTimer);
  Time_Zd->SetClockAligned(true);
  Time_Nz = new TTimer(this, "Time_Nz");
  Time_Nz->OnTimer = ON(Time_NzTimer);
  Time_Nz->SetClockAligned(true);
  Timer_Gj = new TTimer(this, "Timer_Gj", 1000);
  Timer_Gj->OnTimer = ON(Timer_GjTimer);
  Timer_Gj->SetClockAligned(true);

  // Both lists hold 32 by 32 pictures. iglIcons1 has only the clock at index 0. iglIcons has the
  // clock at 0 and a transparent picture at 1.
  iglIcons1 = new TImageList(this, "iglIcons1", 32, 32);
  iglIcons1->Add(MakeClockPicture());
  iglIcons = new TImageList(this, "iglIcons", 32, 32);
  iglIcons->Add(MakeClockPicture());
  iglIcons->Add(MakeTransparentPicture());

  PopupMenu1 = new TPopupMenu(this, "PopupMenu1");
  mnuShowHide = PopupMenu1->Add("mnuShowHide", "显示/隐藏(&G)");
  mnuShowHide->OnClick = ON(mnuShowHideClick);
  // Items named with "-" are separators. The menu shows items in the order they are added.
  N3 = PopupMenu1->Add("N3", "-");
  numqd = PopupMenu1->Add("numqd", "启动闹钟(&S)");
  numqd->OnClick = ON(numqdClick);
  numzz = PopupMenu1->Add("numzz", "终止闹钟(&Z)");
  numzz->OnClick = ON(numzzClick);
  N2 = PopupMenu1->Add("N2", "-");
  numupdate = PopupMenu1->Add("numupdate", "在线升级(&U)");
  numupdate->OnClick = ON(numupdateClick);
  N4 = PopupMenu1->Add("N4", "-");
  numkj = PopupMenu1->Add("numkj", "开机自动运行(&A)");
  // Checkable, so this menu item can show a tick.
  numkj->Checkable = true;
  numkj->OnClick = ON(numkjClick);
  N1 = PopupMenu1->Add("N1", "-");
  Animate1 = PopupMenu1->Add("Animate1", "退出程序(&E)");
  Animate1->OnClick = ON(Animate1Click);

  // Hide is set to true, yet the icon is still made visible at the end. The tray draws from
  // iglIcons1 at index 0.
  TrayIcon1 = new TTrayIcon(this, "TrayIcon1");
  TrayIcon1->SetHint(std::string("Harwen（") + kWebSite + "）━电子闹钟");
  TrayIcon1->PopupMenu = PopupMenu1;
  TrayIcon1->PopupMenuOn = imRightClickUp;
  TrayIcon1->Hide = true;
  TrayIcon1->SetIcons(iglIcons1);
  TrayIcon1->SetIconIndex(0);
  // A left click on the icon runs the same handler as the show/hide menu item. The menu itself
  // opens on a right-button release.
  TrayIcon1->OnClick = ON(mnuShowHideClick);
  TrayIcon1->SetAnimate(true);
  TrayIcon1->SetVisible(true);

  Notifier1 = new TNotifier(this, "Notifier1");
  Notifier1->AppName = "Velora";
  // The icon and the desktop entry use the same identifier.
  Notifier1->AppIcon = kDesktopEntryId;
  Notifier1->DesktopEntry = kDesktopEntryId;
  // The notification's action carries the same caption as Btn_StopNl and goes to Notifier1Action.
  Notifier1->ActionCaption = "停止铃声";
  Notifier1->OnAction = ON(Notifier1Action);

  IdAntiFreeze1 = new TIdAntiFreeze(this, "IdAntiFreeze1");
  IdHTTP1 = new TIdHTTP(this, "IdHTTP1");
  // A server that cannot be reached, or stops sending, fails the request instead of holding it.
  IdHTTP1->ConnectTimeout = 30000;
  // A reply slower than 100 bytes a second for half a minute is given up: a server dripping a
  // byte at a time cannot hold the window's check for days.
  IdHTTP1->ReadTimeout = 30000;
  IdHTTP1->LowSpeedLimit = 100;
  // Cookies are kept, and each request carries fixed Accept, Content-Type and User-Agent headers.
  IdHTTP1->AllowCookies = true;
  IdHTTP1->Request.Accept = "text/html, */*";
  IdHTTP1->Request.ContentType = "text/html";
  IdHTTP1->Request.UserAgent = "Mozilla/3.0 (compatible; Indy Library)";
}
