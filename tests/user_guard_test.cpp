// One rule for every action a backend reports from the user: an action on what the user cannot
// reach changes nothing and raises nothing. A control cannot be reached when it or a parent is
// disabled or hidden, or when it lies on a page that is not showing; a menu item when it is
// disabled or a separator; the tray icon when it is not in the tray; a notification once it is
// gone; the window's minimize once it is minimized. Every entry is also tried where the user can
// reach it, which shows that the table does reach the entry. A window's move counts as the
// user's only while the window is up and enabled.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/headless/HeadlessBackend.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Notifier.h"
#include "platform/vcl/TrayIcon.h"

namespace {

// Counts what the controls tell the backend, so a refused action that still pushed state shows.
struct CountingBackend : HeadlessBackend {
  using HeadlessBackend::HeadlessBackend;
  int changes = 0;
  void ControlChanged(TControl&) override { ++changes; }
  void ListRowChanged(TListView&, TListRowChange, int) override { ++changes; }
  void TrayChanged(TTrayIcon& tray) override {
    ++changes;
    HeadlessBackend::TrayChanged(tray);
  }
};

// A window deep enough for every barrier: a page control on the form, its first page showing,
// and on that page a group box that holds the control under test.
struct World {
  CountingBackend ui{EncodeDate(2026, 3, 2) + EncodeTime(8, 0, 0)};
  TApplication app{ui};
  TForm form{"Form1", "TForm1"};
  TPageControl* pages = new TPageControl(&form, "Pages", &form);
  TTabSheet* shown = new TTabSheet(&form, "Shown", pages);
  TTabSheet* other = new TTabSheet(&form, "Other", pages);
  TGroupBox* group = new TGroupBox(&form, "Group", shown);

  int events = 0;
  TNotifyEvent count = [this](TObject*) { ++events; };
  // Set by the entry: the thing acted on, the user's action (returning its answer, if any) and
  // the state of the thing beyond what every entry shares.
  TComponent* subject = nullptr;
  std::function<std::string()> act;
  std::function<std::string()> state = [] { return std::string(); };
  // The menu entry clicks `item`; a barrier may point it at the separator instead.
  TMenuItem* item = nullptr;
  TMenuItem* separator = nullptr;

  World() {
    app.Title = "Test";
    app.MainForm = &form;
    ui.OnUnscriptedBox = [](const HeadlessBackend::Box& box) { ADD_FAILURE() << "unexpected box " << box.Text; };
  }

  // Everything a user's action could change or raise.
  std::string Snapshot() const {
    return state() + " | events " + std::to_string(events) + ", told the backend " + std::to_string(ui.changes) +
           ", beeps " + std::to_string(ui.Beeps) + ", menu " + (ui.OpenedMenu ? "open" : "closed") + ", to front " +
           std::to_string(ui.BroughtToFront) + ", minimized " + std::to_string(app.Minimized());
  }

  // A control of the kind under test, held by the group box.
  template <class Control, class... Args>
  Control* Make(Args... args) {
    auto* control = new Control(&form, "Subject", group, args...);
    subject = control;
    return control;
  }
};

std::string Said(bool taken) { return taken ? "taken" : "refused"; }

// The user's edit of a control that keeps one text (an edit, a combo box, a spin edit).
template <class Kind>
void EditText(World& w, const char* text) {
  auto* c = w.Make<Kind>();
  w.act = [c, text] {
    c->UserEdit(text);
    return "";
  };
  w.state = [c] { return c->Text(); };
}

// What the user can reach of each kind, and so which barriers apply to it.
enum class Reach { Control, Form, MenuItem, TrayIcon, Notification, Window };

struct Entry {
  const char* name;
  Reach reach;
  std::function<void(World&)> build;
  std::string refused = "";  // the answer of an entry that answers, when it refuses
};

const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = {
      {"TButton_UserClick", Reach::Control,
       [](World& w) {
         auto* c = w.Make<TButton>();
         c->OnClick = w.count;
         w.act = [c] { c->UserClick(); return ""; };
       }},
      {"TCheckBox_UserToggle", Reach::Control,
       [](World& w) {
         auto* c = w.Make<TCheckBox>();
         c->OnChange = w.count;
         w.act = [c] { c->UserToggle(); return ""; };
         w.state = [c] { return "checked " + std::to_string(c->Checked()); };
       }},
      {"TRadioButton_UserClick", Reach::Control,
       [](World& w) {
         auto* sibling = new TRadioButton(&w.form, "Sibling", w.group);
         sibling->SetChecked(true);
         auto* c = w.Make<TRadioButton>();
         c->OnChange = w.count;
         w.act = [c] { c->UserClick(); return ""; };
         w.state = [c, sibling] {
           return "checked " + std::to_string(c->Checked()) + ", sibling " + std::to_string(sibling->Checked());
         };
       }},
      {"TLabel_UserClick", Reach::Control,
       [](World& w) {
         auto* c = w.Make<TLabel>("TsWebLabel");
         c->OnClick = w.count;
         w.act = [c] { c->UserClick(); return ""; };
       }},
      {"TEdit_UserEdit", Reach::Control, [](World& w) { EditText<TEdit>(w, "起床"); }},
      {"TMemo_UserKeyPress", Reach::Control,
       [](World& w) {
         auto* c = w.Make<TMemo>();
         c->OnKeyPress = [&w](TObject*, char32_t&) { ++w.events; };
         w.act = [c] { return Said(c->UserKeyPress(U'a')); };
       },
       "refused"},
      {"TMemo_UserEdit", Reach::Control,
       [](World& w) {
         auto* c = w.Make<TMemo>();
         w.act = [c] { c->UserEdit("起床\r\n上班"); return ""; };
         w.state = [c] { return c->Lines.Text(); };
       }},
      {"TComboBox_UserEdit", Reach::Control, [](World& w) { EditText<TComboBox>(w, "nl.mp3"); }},
      {"TDateTimePicker_UserSetDateTime", Reach::Control,
       [](World& w) {
         auto* c = w.Make<TDateTimePicker>(TDateTimeKind::dtkTime);
         w.act = [c] { c->UserSetDateTime(EncodeTime(7, 30, 0)); return ""; };
         w.state = [c] { return std::to_string(c->DateTime()); };
       }},
      {"TSpinEdit_UserMayEdit", Reach::Control,
       [](World& w) {
         auto* c = w.Make<TSpinEdit>();
         w.act = [c] { return Said(c->UserMayEdit("7")); };
       },
       "refused"},
      {"TSpinEdit_UserMayEditBeeps", Reach::Control,
       [](World& w) {
         auto* c = w.Make<TSpinEdit>();
         w.act = [c] { return Said(c->UserMayEdit("7x")); };
       },
       "refused"},
      {"TSpinEdit_UserEdit", Reach::Control, [](World& w) { EditText<TSpinEdit>(w, "42"); }},
      {"TSpinEdit_UserStep", Reach::Control,
       [](World& w) {
         auto* c = w.Make<TSpinEdit>();
         w.act = [c] { c->UserStep(1); return ""; };
         w.state = [c] { return c->Text(); };
       }},
      {"TPageControl_UserSelectPage", Reach::Control,
       [](World& w) {
         auto* c = w.Make<TPageControl>();
         new TTabSheet(&w.form, "First", c);
         new TTabSheet(&w.form, "Second", c);
         w.act = [c] { c->UserSelectPage(1); return ""; };
         w.state = [c] { return "page " + std::to_string(c->ActivePageIndex()); };
       }},
      {"TListView_UserCheck", Reach::Control,
       [](World& w) {
         auto* c = w.Make<TListView>();
         c->Add()->SetCaption("08:00:00");
         c->OnChange = [&w](TObject*, TListItem*, TItemChange) { ++w.events; };
         w.act = [c] { c->UserCheck(0, true); return ""; };
         w.state = [c] {
           return "ticked " + std::to_string(c->Item(0)->Checked()) + ", count " + std::to_string(c->CheckedCount());
         };
       }},
      {"TListView_UserSelect", Reach::Control,
       [](World& w) {
         auto* c = w.Make<TListView>();
         c->Add()->SetCaption("08:00:00");
         c->OnChange = [&w](TObject*, TListItem*, TItemChange) { ++w.events; };
         w.act = [c] { c->UserSelect(0); return ""; };
         w.state = [c] { return std::string("selected ") + (c->Selected() ? "a row" : "none"); };
       }},
      {"TMenuItem_UserClick", Reach::MenuItem,
       [](World& w) {
         auto* menu = new TPopupMenu(&w.form, "Menu");
         w.item = menu->Add("Item", "显示/隐藏(&G)");
         w.separator = menu->Add("N1", "-");
         w.item->OnClick = w.separator->OnClick = w.count;
         w.subject = w.item;
         w.act = [&w] { w.item->UserClick(); return ""; };
       }},
      {"TTrayIcon_UserMouseUpLeft", Reach::TrayIcon,
       [](World& w) {
         auto* c = new TTrayIcon(&w.form, "Tray");
         c->SetVisible(true);
         c->OnClick = w.count;
         w.subject = c;
         w.act = [c] { c->UserMouseUp(MouseButton::Left, 10, 10); return ""; };
       }},
      {"TTrayIcon_UserMouseUpRight", Reach::TrayIcon,
       [](World& w) {
         auto* c = new TTrayIcon(&w.form, "Tray");
         c->SetVisible(true);
         c->PopupMenu = new TPopupMenu(&w.form, "Menu");
         w.subject = c;
         w.act = [c] { c->UserMouseUp(MouseButton::Right, 100, 200); return ""; };
       }},
      {"TNotifier_UserAction", Reach::Notification,
       [](World& w) {
         auto* c = new TNotifier(&w.form, "Notifier");
         c->ActionCaption = "停止铃声";
         c->OnAction = w.count;
         c->Notify();
         w.subject = c;
         w.act = [c] { c->UserAction(); return ""; };
       }},
      {"TNotifier_UserDismissed", Reach::Notification,
       [](World& w) {
         auto* c = new TNotifier(&w.form, "Notifier");
         c->Notify();
         w.subject = c;
         w.act = [c] { c->UserDismissed(); return ""; };
         w.state = [c] { return "showing " + std::to_string(c->Showing()); };
       }},
      {"TForm_UserMoved", Reach::Form,
       [](World& w) {
         w.form.SetBounds(100, 200, 534, 250);
         w.subject = &w.form;
         w.act = [&w] { w.form.UserMoved(20, 30); return ""; };
         w.state = [&w] {
           return "at " + std::to_string(w.form.Left()) + "," + std::to_string(w.form.Top()) + ", placed " +
                  std::to_string(w.form.PlacedTop());
         };
       }},
      {"TApplication_UserMinimized", Reach::Window,
       [](World& w) {
         w.app.OnMinimize = [&w] { ++w.events; };
         w.act = [&w] { w.app.UserMinimized(); return ""; };
       }},
  };
  return entries;
}

// One way the user cannot reach the subject, for the kinds it applies to.
struct Barrier {
  const char* name;
  Reach reach;
  std::function<void(World&)> raise;
};

TControl* Control(World& w) { return static_cast<TControl*>(w.subject); }

const std::vector<Barrier>& Barriers() {
  static const std::vector<Barrier> barriers = {
      {"Disabled", Reach::Control, [](World& w) { Control(w)->SetEnabled(false); }},
      {"Hidden", Reach::Control, [](World& w) { Control(w)->SetVisible(false); }},
      {"ParentDisabled", Reach::Control, [](World& w) { w.group->SetEnabled(false); }},
      {"AncestorHidden", Reach::Control, [](World& w) { w.pages->SetVisible(false); }},
      {"OnAPageNotShowing", Reach::Control, [](World& w) { w.pages->SetActivePageIndex(1); }},
      {"Disabled", Reach::Form, [](World& w) { w.form.SetEnabled(false); }},
      {"Hidden", Reach::Form, [](World& w) { w.form.SetVisible(false); }},
      {"Disabled", Reach::MenuItem, [](World& w) { w.item->SetEnabled(false); }},
      {"ASeparator", Reach::MenuItem, [](World& w) { w.item = w.separator; }},
      {"NotInTheTray", Reach::TrayIcon, [](World& w) { static_cast<TTrayIcon*>(w.subject)->SetVisible(false); }},
      {"TakenAway", Reach::Notification, [](World& w) { static_cast<TNotifier*>(w.subject)->Close(); }},
      {"AlreadyMinimized", Reach::Window, [](World& w) { w.app.Minimize(false); }},
  };
  return barriers;
}

// One entry behind one barrier, or behind none (`barrier` null): the user can reach it.
struct Row {
  const Entry* entry;
  const Barrier* barrier;
};

std::vector<Row> Rows() {
  std::vector<Row> rows;
  for (const Entry& entry : Entries()) {
    rows.push_back({&entry, nullptr});
    for (const Barrier& barrier : Barriers())
      if (barrier.reach == entry.reach) rows.push_back({&entry, &barrier});
  }
  return rows;
}

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.entry->name << " " << (row.barrier ? row.barrier->name : "reachable");
}

class UserGuardTest : public ::testing::TestWithParam<Row> {};

TEST_P(UserGuardTest, AnActionOnWhatTheUserCannotReachChangesNothing) {
  const Row& row = GetParam();
  World w;
  row.entry->build(w);
  if (row.barrier) row.barrier->raise(w);
  const std::string before = w.Snapshot();
  const std::string answer = w.act();
  const std::string after = w.Snapshot();
  if (row.barrier) {
    EXPECT_EQ(after, before) << "none of this should change or raise anything";
    EXPECT_EQ(answer, row.entry->refused);
  } else {
    EXPECT_TRUE(after != before || answer != row.entry->refused) << "the action never reached the entry: " << after;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryUserEntry, UserGuardTest, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.entry->name) + "_" +
                                  (info.param.barrier ? info.param.barrier->name : "Reachable");
                         });

}  // namespace
