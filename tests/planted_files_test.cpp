// Files planted where the program keeps its own (a FIFO at the settings store, the log, a record
// list, the schedule): the window comes up or the action ends with a box that names the file,
// and the program goes on or ends in order. Each story runs in a child process, so a program
// that waited on the FIFO fails the test instead of hanging the suite.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "BoundedChild.h"
#include "TamiroFixture.h"

namespace {

namespace fs = std::filesystem;

const std::string kFifoReason = "它是一个管道（FIFO），不是普通文件";

class PlantedFilesTest : public TamiroTest {
 protected:
  // The texts of the boxes the story saw, each ended by a line feed, then what it adds itself;
  // nullopt when it hung.
  std::optional<std::string> Story(const std::function<std::string()>& story) {
    return RunBounded([&] {
      std::string told = story();
      std::string texts;
      for (const auto& box : Ui().Boxes) texts += box.Text + "\n";
      return texts + told;
    });
  }
  static void Fifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }
};

TEST_F(PlantedFilesTest, AFifoAtTheSettingsStoreIsNamedAndTheWindowComesUp) {
  const std::string store = Root() + "/config/tamiro/HKEY_USERS.reg";
  fs::create_directories(Root() + "/config/tamiro");
  Fifo(store);
  auto said = Story([&] {
    AnswerBoxAtStart(IDOK);
    StartAt("2026-03-02 08:15:30");
    Ui().AnswerBox(IDOK);
    Advance(3000);
    const bool shown = Ui().WindowShown;
    Quit();
    return std::string(shown ? "shown" : "not shown");
  });
  ASSERT_TRUE(said) << "the program waited on the FIFO";
  EXPECT_EQ(*said, "Failed to set data for 'Date'\n"
                   "设置存储文件 " + store + " 无法读取（" + kFifoReason + "），设置暂时无法保存。\n"
                   "shown");
  EXPECT_TRUE(fs::is_fifo(store)) << "left as it is";
}

TEST_F(PlantedFilesTest, AFifoAtTheLogIsNamedAtEachLineAndTheProgramEndsInOrder) {
  const std::string log = WorkDir() + "/Tamiro.Log";
  Fifo(log);
  const std::string refusal = "无法写入文件＂" + log + "＂：" + kFifoReason + "。";
  auto said = Story([&] {
    AnswerBoxAtStart(IDOK);
    StartAt("2026-03-02 08:15:30");
    const bool shown = Ui().WindowShown;
    Ui().AnswerBox(IDOK);
    Quit();  // the farewell line meets it again
    return std::string(shown ? "shown" : "not shown");
  });
  ASSERT_TRUE(said) << "the program waited on the FIFO";
  EXPECT_EQ(*said, refusal + "\n" + refusal + "\nshown");
}

TEST_F(PlantedFilesTest, AFifoChosenAsARecordListIsNamedAndTheListStays) {
  const std::string list = WorkDir() + "/planted.List";
  Fifo(list);
  auto said = Story([&] {
    StartAt("2026-03-02 08:15:30");
    AddRow("08:00:00", "每天都响");
    Ui().AnswerBox(IDOK);
    Ui().AnswerFileDialog(list);
    F().Btn_List_Open->UserClick();
    return "rows " + std::to_string(F().List_Tamiro->Count());
  });
  ASSERT_TRUE(said) << "the program waited on the FIFO";
  EXPECT_EQ(*said, "无法读取文件＂" + list + "＂：" + kFifoReason + "。\nrows 1");
}

// The schedule file replaced by a FIFO while the alarm runs: told once, not at every tick.
TEST_F(PlantedFilesTest, AFifoInPlaceOfTheScheduleIsToldOnce) {
  const std::string schedule = ProgramDir() + "/tamiro.ini";  // as the program spells it
  auto said = Story([&] {
    StartAt("2026-03-02 08:15:30");
    AddRow("09:00:00", "每天都响")->SetChecked(true);
    F().Btn_Start->Click();
    fs::remove(schedule);
    Fifo(schedule);
    Ui().AnswerBox(IDOK);
    Advance(5000);
    return std::string(F().Time_Nz->Interval() == 1000 ? "still armed" : "stopped");
  });
  ASSERT_TRUE(said) << "the tick waited on the FIFO";
  EXPECT_EQ(*said, "无法读取文件＂" + schedule + "＂：" + kFifoReason + "。\nstill armed");
}

// A FIFO in place of the kept list while "开机自动运行" is on: the start names it, sets it aside
// and starts with an empty list.
TEST_F(PlantedFilesTest, AFifoAtTheKeptListIsNamedSetAsideAndTheListStartsEmpty) {
  const std::string kept = Root() + "/data/tamiro/session.List";
  auto said = Story([&] {
    StartAt("2026-03-02 08:15:30");
    F().numkj->UserClick();  // switched on: the kept list is written from now on
    Quit();
    fs::remove(kept);
    Fifo(kept);
    AnswerBoxAtStart(IDOK);
    StartAt("2026-03-02 08:15:30");
    Ui().ProcessMessages();
    return "rows " + std::to_string(F().List_Tamiro->Count()) + (fs::is_fifo(kept + ".corrupt-1") ? " set aside" : "");
  });
  ASSERT_TRUE(said) << "the start waited on the FIFO";
  EXPECT_EQ(*said, "上次保存的闹钟列表无法恢复：\r\n" + kept + "\r\n原因：" + kFifoReason +
                       "\r\n已改名保留为：\r\n" + kept + ".corrupt-1\r\n闹钟列表从空列表开始。\nrows 0 set aside");
}

// A FIFO or a device chosen as the alarm sound: the preview stays silent and the user is told
// which file it was, once the click has done its work; a missing sound stays silent, untold, as
// ever.
TEST_F(PlantedFilesTest, ASoundThatIsNoFileIsNamedAndPlaysSilently) {
  const std::string fifo = WorkDir() + "/planted.mp3";
  Fifo(fifo);
  struct Case {
    std::string path;
    std::string box;  // "" for none
  } cases[] = {
      {fifo, "无法播放声音文件＂" + fifo + "＂：" + kFifoReason + "。"},
      {"/dev/zero", "无法播放声音文件＂/dev/zero＂：它是一个设备，不是普通文件。"},
      {WorkDir() + "/missing.mp3", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto said = Story([&] {
      StartAt("2026-03-02 08:15:30");
      F().nzls->SetText(c.path);
      if (!c.box.empty()) Ui().AnswerBox(IDOK);
      F().nlplay->Click();
      Advance(2000);
      const bool rowPlaying = F().nlstop->Enabled();
      return (Ui().Boxes.empty() ? "" : Ui().Boxes[0].Caption + "|") + (rowPlaying ? "playing" : "idle");
    });
    ASSERT_TRUE(said) << "the player waited on the file";
    // The row goes on as for any sound that cannot be played.
    EXPECT_EQ(*said, c.box.empty() ? "playing" : c.box + "\n声音文件|playing");
  }
}

}  // namespace
