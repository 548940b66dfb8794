// Where the layout puts each control of the main window: its place in its parent, in the
// layout's pixels, and its tab order. The layout builds from this table and the layout test
// checks the built window against it, so a control is moved in this one place.
#pragma once

#include <string_view>

struct Placement {
  std::string_view Name;
  int Left, Top, Width, Height;
  int TabOrder;  // -1 for the controls outside the keyboard's numbering: labels, the picture
};

inline constexpr Placement kPlacements[] = {
    // the window
    {"Btn_Sz", 40, 200, 65, 25, 0},
    {"Btn_Add", 460, 250, 60, 25, 1},
    {"Btn_Cancel", 460, 300, 60, 25, 2},
    {"Btn_del", 144, 200, 65, 25, 3},
    {"Btn_Clear", 248, 200, 65, 25, 4},
    {"Btn_StopNl", 352, 200, 65, 25, 5},
    {"Chk_Zd", 456, 205, 73, 17, 6},
    {"Btn_ExeUpdate", 460, 350, 60, 25, 7},
    {"xz", 6, 238, 451, 155, 8},
    {"xpGroupBox5", 8, 4, 518, 185, 9},
    {"sBar", 0, 386, 534, 21, 10},
    {"List_Box", 0, 189, 20, 20, 11},
    {"Chk_Qx", 459, 3, 49, 17, 12},
    {"Memo_Save", 0, 208, 20, 20, 13},
    // the group "记录列表"
    {"Btn_Start", 449, 25, 60, 25, 0},
    {"Btn_Stop", 449, 65, 60, 25, 1},
    {"Btn_List_Save", 449, 105, 60, 25, 2},
    {"Btn_List_Open", 449, 145, 60, 25, 3},
    {"List_Tamiro", 10, 18, 433, 156, 4},
    // page "闹钟设置"
    {"xpGroupBox3", 40, 6, 369, 51, 0},
    {"sRadioButton2", 16, 19, 73, 17, 0},
    {"sRadioButton1", 110, 19, 73, 17, 1},
    {"sRadioButton3", 208, 19, 73, 17, 2},
    {"sRadioButton4", 302, 19, 49, 17, 3},
    {"xpGroupBox4", 40, 68, 369, 48, 1},
    {"sLabel8", 24, 21, 84, 12, -1},
    {"DateTime_Date", 136, 18, 100, 20, 0},
    {"DateTime_Time", 254, 18, 90, 20, 1},
    // page "铃声设置"
    {"sLabel2", 16, 8, 84, 12, -1},
    {"nzls", 16, 24, 401, 20, 0},
    {"Btn_OpenNl", 416, 26, 17, 15, 1},
    {"nlplay", 304, 46, 40, 20, 2},
    {"nlzt", 348, 46, 40, 20, 3},
    {"nlstop", 392, 46, 40, 20, 4},
    {"sLabel14", 16, 62, 108, 12, -1},
    {"zdls", 16, 78, 401, 20, 5},
    {"Btn_OpenZd", 416, 77, 17, 15, 6},
    {"zdplay", 304, 101, 40, 20, 7},
    {"zdzt", 348, 101, 40, 20, 8},
    {"zdstop", 392, 101, 40, 20, 9},
    // page "事件"
    {"tx", 24, 16, 193, 17, 0},
    {"sLabel1", 24, 44, 72, 12, -1},
    {"shijian", 24, 60, 193, 20, 1},
    // page "定时关机"
    {"Btn_Gj", 192, 99, 90, 25, 0},
    {"xpGroupBox1", 32, 9, 393, 80, 1},
    {"RadioButton1", 24, 19, 97, 17, 0},
    {"DateTime_Date_Gj", 158, 18, 100, 20, 1},
    {"DateTime_Time_Gj", 278, 18, 90, 20, 2},
    {"RadioButton2", 24, 48, 121, 17, 3},
    {"SpinEdit_H_Gj", 158, 46, 50, 21, 4},
    {"Label1", 213, 50, 12, 12, -1},
    {"SpinEdit_M_Gj", 230, 46, 50, 21, 5},
    {"Label2", 285, 50, 12, 12, -1},
    {"SpinEdit_S_Gj", 302, 46, 50, 21, 6},
    {"Label4", 357, 50, 12, 12, -1},
    {"Chk_Kjyx", 32, 103, 97, 17, 2},
    // page "升级信息"
    {"Memo_Update", 8, 8, 433, 113, 0},
    // page "日志"
    {"Memo_Log", 8, 8, 433, 89, 0},
    {"Btn_Log_Save", 296, 101, 65, 25, 1},
    {"Btn_Log_Clear", 376, 101, 65, 25, 2},
    {"CheckBox_Log", 7, 104, 281, 18, 3},
    // page "关于"
    {"Image1", 8, 8, 64, 64, -1},
    {"sLabel11", 80, 6, 120, 12, -1},
    {"sLabel12", 80, 22, 36, 12, -1},
    {"Label3", 120, 22, 24, 12, -1},
    {"sLabel10", 80, 44, 84, 12, -1},
    {"Label_Bq", 80, 62, 170, 12, -1},
    {"xpGroupBox2", 260, 6, 177, 109, 4},
    {"sWebLabel1", 20, 17, 132, 12, -1},
    {"sWebLabel3", 20, 40, 102, 12, -1},
    {"sWebLabel2", 20, 61, 84, 12, -1},
    {"sWebLabel4", 21, 82, 54, 12, -1},
};

// A control's entry by its name, or null when the table has none.
constexpr const Placement* FindPlacement(std::string_view name) {
  for (const Placement& placement : kPlacements)
    if (placement.Name == name) return &placement;
  return nullptr;
}
