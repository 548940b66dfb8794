// The main window's layout: every control's kind, parent, place, tab order, caption and state.
#include <functional>

#include "TamiroFixture.h"
#include "app/Placements.h"

namespace {

// The places themselves are the layout's table (app/Placements.h); these are told apart from it,
// so a control built as the wrong kind, on the wrong parent or in the wrong order shows here.
struct Placed {
  // One expected row per control: its class name, the name of its parent, its TabOrder (-1 for the
  // labels) and its caption.
  const char* name;
  const char* kind;
  const char* parent;
  int tab;
  const char* caption;
};

const Placed kLayout[] = {
    {"Btn_Sz", "TsButton", "Frm_Tamiro", 0, "设置"},
    {"Btn_Add", "TsButton", "Frm_Tamiro", 1, "添加"},
    {"Btn_Cancel", "TsButton", "Frm_Tamiro", 2, "重置"},
    {"Btn_del", "TsButton", "Frm_Tamiro", 3, "删除"},
    {"Btn_Clear", "TsButton", "Frm_Tamiro", 4, "清空"},
    {"Btn_StopNl", "TsButton", "Frm_Tamiro", 5, "停止铃声"},
    {"Chk_Zd", "TsCheckBox", "Frm_Tamiro", 6, "整点报时"},
    {"Btn_ExeUpdate", "TsButton", "Frm_Tamiro", 7, "在线升级"},
    {"xz", "TxpPageControl", "Frm_Tamiro", 8, ""},
    {"xpGroupBox5", "TxpGroupBox", "Frm_Tamiro", 9, "记录列表"},
    {"sBar", "TsStatusBar", "Frm_Tamiro", 10, ""},
    {"List_Box", "TListBox", "Frm_Tamiro", 11, ""},
    {"Chk_Qx", "TsCheckBox", "Frm_Tamiro", 12, "全选"},
    {"Memo_Save", "TMemo", "Frm_Tamiro", 13, ""},
    {"Btn_Start", "TsButton", "xpGroupBox5", 0, "启动"},
    {"Btn_Stop", "TsButton", "xpGroupBox5", 1, "终止"},
    {"Btn_List_Save", "TsButton", "xpGroupBox5", 2, "保存"},
    {"Btn_List_Open", "TsButton", "xpGroupBox5", 3, "读取"},
    {"List_Tamiro", "TListView", "xpGroupBox5", 4, ""},
    {"xpGroupBox3", "TxpGroupBox", "xpTabSheet1", 0, "响铃方式"},
    {"sRadioButton2", "TsRadioButton", "xpGroupBox3", 0, "只响一次"},
    {"sRadioButton1", "TsRadioButton", "xpGroupBox3", 1, "每天都响"},
    {"sRadioButton3", "TsRadioButton", "xpGroupBox3", 2, "周一到五"},
    {"sRadioButton4", "TsRadioButton", "xpGroupBox3", 3, "周末"},
    {"xpGroupBox4", "TxpGroupBox", "xpTabSheet1", 1, "时间设置"},
    {"sLabel8", "TsLabel", "xpGroupBox4", -1, "请选择日期时间"},
    {"DateTime_Date", "TDateTimePicker", "xpGroupBox4", 0, ""},
    {"DateTime_Time", "TDateTimePicker", "xpGroupBox4", 1, ""},
    {"sLabel2", "TsLabel", "xpTabSheet2", -1, "请选择闹钟铃声"},
    {"nzls", "TEdit", "xpTabSheet2", 0, ""},
    {"Btn_OpenNl", "TsBitBtn", "xpTabSheet2", 1, ""},
    {"nlplay", "TsButton", "xpTabSheet2", 2, "播放"},
    {"nlzt", "TsButton", "xpTabSheet2", 3, "暂停"},
    {"nlstop", "TsButton", "xpTabSheet2", 4, "停止"},
    {"sLabel14", "TsLabel", "xpTabSheet2", -1, "请选择整点报时铃声"},
    {"zdls", "TEdit", "xpTabSheet2", 5, ""},
    {"Btn_OpenZd", "TsBitBtn", "xpTabSheet2", 6, ""},
    {"zdplay", "TsButton", "xpTabSheet2", 7, "播放"},
    {"zdzt", "TsButton", "xpTabSheet2", 8, "暂停"},
    {"zdstop", "TsButton", "xpTabSheet2", 9, "停止"},
    {"tx", "TsCheckBox", "xpTabSheet3", 0, "到预定时间是否提醒要做什么事"},
    {"sLabel1", "TsLabel", "xpTabSheet3", -1, "请输入或选择"},
    {"shijian", "TsComboBox", "xpTabSheet3", 1, ""},
    {"Btn_Gj", "TsButton", "xpTabSheet4", 0, "开始记时"},
    {"xpGroupBox1", "TxpGroupBox", "xpTabSheet4", 1, "时间设置"},
    {"Chk_Kjyx", "TsCheckBox", "xpTabSheet4", 2, "开机自动运行"},
    {"RadioButton1", "TsRadioButton", "xpGroupBox1", 0, "指定关机时间"},
    {"DateTime_Date_Gj", "TDateTimePicker", "xpGroupBox1", 1, ""},
    {"DateTime_Time_Gj", "TDateTimePicker", "xpGroupBox1", 2, ""},
    {"RadioButton2", "TsRadioButton", "xpGroupBox1", 3, "从计时后多长时间"},
    {"SpinEdit_H_Gj", "TSpinEdit", "xpGroupBox1", 4, ""},
    {"Label1", "TLabel", "xpGroupBox1", -1, "时"},
    {"SpinEdit_M_Gj", "TSpinEdit", "xpGroupBox1", 5, ""},
    {"Label2", "TLabel", "xpGroupBox1", -1, "分"},
    {"SpinEdit_S_Gj", "TSpinEdit", "xpGroupBox1", 6, ""},
    {"Label4", "TLabel", "xpGroupBox1", -1, "秒"},
    {"Memo_Update", "TMemo", "xpTabSheet5", 0, ""},
    {"Memo_Log", "TMemo", "xpTabSheet6", 0, ""},
    {"Btn_Log_Save", "TsButton", "xpTabSheet6", 1, "保存日志"},
    {"Btn_Log_Clear", "TsButton", "xpTabSheet6", 2, "清空日志"},
    {"CheckBox_Log", "TsCheckBox", "xpTabSheet6", 3, "自动保存日志（保存到根目录下的Tamiro.Log）"},
    {"sLabel12", "TsLabel", "xpTabSheet7", -1, "版本："},
    {"xpGroupBox2", "TxpGroupBox", "xpTabSheet7", 4, "联系作者"},
    {"sWebLabel1", "TsWebLabel", "xpGroupBox2", -1, "www.example.com"},
    {"sWebLabel3", "TsWebLabel", "xpGroupBox2", -1, "velora@example.org"},
    {"sWebLabel2", "TsWebLabel", "xpGroupBox2", -1, "hw@example.com"},
    {"sWebLabel4", "TsWebLabel", "xpGroupBox2", -1, "QQ:10001"},
};

class LayoutTest : public TamiroTest {};

TEST_F(LayoutTest, EveryControlSitsWhereTheLayoutPutsIt) {
  StartAt("2026-03-02 08:00:00");
  // At the unfolded height of 443 the status bar docks where the table expects it.
  F().SetHeight(443);  // the layout is drawn unfolded; the docked status bar follows the height
  for (const Placement& place : kPlacements) {
    SCOPED_TRACE(std::string(place.Name));
    // A name that finds no component, or a component that is no control, gives null here and stops
    // the case.
    auto* control = dynamic_cast<TControl*>(F().FindComponent(std::string(place.Name)));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Left(), place.Left);
    EXPECT_EQ(control->Top(), place.Top);
    EXPECT_EQ(control->Width(), place.Width);
    EXPECT_EQ(control->Height(), place.Height);
    EXPECT_EQ(control->TabOrder, place.TabOrder);
  }
  for (const Placed& p : kLayout) {
    SCOPED_TRACE(p.name);
    // This ties the two tables: a name in kLayout with no placement fails here.
    EXPECT_NE(FindPlacement(p.name), nullptr);
    auto* control = dynamic_cast<TControl*>(F().FindComponent(p.name));
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(control->ClassName(), p.kind);
    ASSERT_NE(control->Parent(), nullptr);
    EXPECT_EQ(control->Parent()->Name(), p.parent);
    EXPECT_EQ(control->TabOrder, p.tab);
    EXPECT_EQ(control->Caption(), p.caption);
  }
}

// Every control but the pages (which their page control places) has its entry in the table, and
// lies inside its parent: on a page, inside the page control.
TEST_F(LayoutTest, EveryControlIsPlacedByTheTableInsideItsParent) {
  StartAt("2026-03-02 08:00:00");
  F().SetHeight(443);
  // Counts every control but the tab sheets; the total must equal the table's size, so a row with
  // no control behind it shows as a mismatch.
  int placed = 0;
  for (TComponent* component : F().Components()) {
    auto* control = dynamic_cast<TControl*>(component);
    if (!control || dynamic_cast<TTabSheet*>(control)) continue;
    SCOPED_TRACE(control->Name());
    EXPECT_NE(FindPlacement(control->Name()), nullptr);
    ++placed;
    const TWinControl* area = control->Parent();
    ASSERT_NE(area, nullptr);
    // A control on a page is measured against the page control's client area, since the pages
    // themselves are placed by it.
    if (dynamic_cast<const TTabSheet*>(area)) area = area->Parent();
    EXPECT_GE(control->Left(), 0);
    EXPECT_GE(control->Top(), 0);
    // The right and bottom edges may touch the parent's client edge but not pass it.
    EXPECT_LE(control->Left() + control->Width(), area->ClientWidth()) << "inside " << area->Name();
    EXPECT_LE(control->Top() + control->Height(), area->ClientHeight()) << "inside " << area->Name();
  }
  EXPECT_EQ(placed, static_cast<int>(std::size(kPlacements)));
}

TEST_F(LayoutTest, TheStatusBarKeepsToTheBottomEdgeAtTheClientWidth) {
  StartAt("2026-03-02 08:00:00");
  const struct {
    const char* step;
    std::function<void()> act;
    int top, width;
  } steps[] = {
      {"started folded", [] {}, 235, 534},
      {"unfolded", [&] { F().Btn_Sz->UserClick(); }, 386, 534},
      {"folded again", [&] { F().Btn_Sz->UserClick(); }, 235, 534},
      {"a taller window", [&] { F().SetHeight(500); }, 443, 534},
      {"a wider client area", [&] { F().SetClientSize(600, 407); }, 386, 600},
      {"the desktop's frame", [&] { F().SetFrameWidth(14); }, 386, 600},
  };
  // The steps run in order and each keeps the state the one before left: 235 + 21 = 256 is the
  // folded client height, 386 + 21 = 407 the unfolded one, and a height of 500 gives a top of 443
  // and a client height of 464.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.act();
    EXPECT_EQ(F().sBar->Left(), 0);
    EXPECT_EQ(F().sBar->Top(), s.top);
    // The bar's bottom edge must match the client height exactly at every step, which is how it
    // keeps to the bottom.
    EXPECT_EQ(F().sBar->Top() + F().sBar->Height(), F().ClientHeight());
    EXPECT_EQ(F().sBar->Width(), s.width);
    EXPECT_EQ(F().sBar->Height(), 21);
  }
}

TEST_F(LayoutTest, InitialStatesPagesColumnsAndMenu) {
  StartAt("2026-03-02 08:00:00");
  // These pause and stop buttons start disabled.
  for (TControl* off : {static_cast<TControl*>(F().Btn_StopNl), static_cast<TControl*>(F().Btn_Stop),
                        static_cast<TControl*>(F().nlzt), static_cast<TControl*>(F().nlstop),
                        static_cast<TControl*>(F().zdzt), static_cast<TControl*>(F().zdstop)}) {
    SCOPED_TRACE(off->Name());
    EXPECT_FALSE(off->Enabled());
  }
  for (TControl* hidden : {static_cast<TControl*>(F().List_Box), static_cast<TControl*>(F().Memo_Save),
                           static_cast<TControl*>(F().sLabel1), static_cast<TControl*>(F().shijian)}) {
    SCOPED_TRACE(hidden->Name());
    EXPECT_FALSE(hidden->Visible());
  }
  // Even the hidden scratch controls must be kept out of the tab order.
  EXPECT_FALSE(F().List_Box->TabStop);
  EXPECT_FALSE(F().Memo_Save->TabStop);
  EXPECT_TRUE(F().sRadioButton2->Checked());
  EXPECT_TRUE(F().RadioButton1->Checked());
  EXPECT_TRUE(F().CheckBox_Log->Checked());
  EXPECT_FALSE(F().tx->Checked());
  EXPECT_EQ(F().shijian->Items.Items(), (std::vector<std::string>{"起床", "睡觉", "去上课", "去上班", "去约会"}));

  std::vector<std::string> pages;
  for (TTabSheet* page : F().xz->Pages()) pages.push_back(page->Caption());
  EXPECT_EQ(pages, (std::vector<std::string>{"闹钟设置", "铃声设置", "事件", "定时关机", "升级信息", "日志", "关于"}));
  EXPECT_EQ(F().xz->ActivePageIndex(), 0);

  int width = 0;
  std::vector<std::string> columns;
  // Sums the column widths while collecting the captions in the same pass.
  for (const TListColumn& c : F().List_Tamiro->Columns) columns.push_back(c.Caption), width += c.Width;
  EXPECT_EQ(columns, (std::vector<std::string>{"闹响时间", "响铃方式", "提醒事件", "闹钟铃声"}));
  EXPECT_EQ(width, 610) << "wider than the 433-pixel view, which scrolls sideways";

  EXPECT_EQ(F().sBar->PanelCount(), 2);
  EXPECT_EQ(F().sBar->Panels(1)->Text(), "定时关机尚未启动");
  // The upgrade notes memo starts with 19 lines.
  EXPECT_EQ(F().Memo_Update->Lines.Count(), 19);

  std::vector<std::string> menu;
  for (TMenuItem* item : F().PopupMenu1->Items) menu.push_back(item->Caption());
  EXPECT_EQ(menu, (std::vector<std::string>{"显示/隐藏(&G)", "-", "启动闹钟(&S)", "终止闹钟(&Z)", "-", "在线升级(&U)",
                                            "-", "开机自动运行(&A)", "-", "退出程序(&E)"}));
  EXPECT_EQ(F().Image1->Picture.Width, 64) << "the About picture decodes";
  // The alarm timer starts with an interval of 0 and the shutdown timer at 1000.
  EXPECT_EQ(F().Time_Nz->Interval(), 0);
  EXPECT_EQ(F().Timer_Gj->Interval(), 1000);
}

}  // namespace
