// The headless main-window fixture.
#include "TamiroFixture.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sndfile.h>

#include "TestSupport.h"
#include "app/Process.h"
#include "platform/audio/XaudioPlayer.h"
#include "platform/rtl/Text.h"
#include "records/AlarmRecord.h"

// home_ owns the test's folders and environment; resetting it in TearDown puts back what the test
// changed for the process.
void TamiroTest::SetUp() {
  home_.emplace("tamiro-test");
  root_ = home_->Root();
}

// The process was built on *backend_, so the window and process go first and the backend after
// them; the home goes last, once nothing uses its folders.
void TamiroTest::TearDown() {
  Destroy();
  backend_.reset();
  home_.reset();
}

TDateTime TamiroTest::Moment(const std::string& text) {
  // Parsing runs under reset format settings, so a test that changed them still reads moments the
  // same way; the saved settings are put back afterwards.
  TFormatSettings saved = FormatSettings();
  ResetFormatSettings();
  std::string whole = text.substr(0, 19);
  TDateTime value = StrToDateTime(whole);
  // Digits after index 20 are milliseconds, with the separator at index 19 skipped: ".250" adds
  // 250 / kMsPerDay of a day.
  if (text.size() > 20) value += std::stoi(text.substr(20)) / kMsPerDay;
  FormatSettings() = saved;
  return value;
}

// Rounding undoes the floating error of day fractions, so a moment given to the millisecond maps
// to that exact millisecond.
int64_t TamiroTest::Ms(const std::string& moment) { return std::llround(Moment(moment) * kMsPerDay); }

void TamiroTest::ExpectErrorReport(const HeadlessBackend::Box& box, const std::string& text) {
  EXPECT_EQ(box.Text, text);
  EXPECT_EQ(box.Caption, kApplicationTitle);
  EXPECT_EQ(box.Flags, MB_OK | MB_ICONERROR);
}

void TamiroTest::ExpectBox(size_t index, const std::string& text, const std::string& caption, int flags) {
  ASSERT_LT(index, Ui().Boxes.size());
  const auto& box = Ui().Boxes[index];
  EXPECT_EQ(box.Text, text);
  EXPECT_EQ(box.Caption, caption);
  EXPECT_EQ(box.Flags, flags);
  EXPECT_TRUE(box.Owned);
}

void TamiroTest::StartAt(const std::string& moment) {
  // A window still open from an earlier start ends as a killed process would: no farewell.
  form_ = nullptr;
  process_.reset();
  backend_ = std::make_unique<HeadlessBackend>(Moment(moment));
  backend_->Screen = screenWidth_;
  backend_->HasTray = hasTray_;
  backend_->ScreenWorkArea = workArea_;
  backend_->OnUnscriptedBox = [](const HeadlessBackend::Box& box) {
    ADD_FAILURE() << "unexpected message box \"" << box.Text << "\" (" << box.Caption << ")";
  };
  // The backend is new at each start, so answers queued by AnswerBoxAtStart are handed to it here
  // and then dropped.
  for (int answer : startAnswers_) backend_->AnswerBox(answer);
  startAnswers_.clear();
  sound_ = std::make_shared<VirtualEngineLoader>();
  // The loader is installed for every player and driven by the backend's clock, so playback
  // follows virtual time.
  TXaudioPlayer::SetEngineLoader(sound_);
  backend_->AddClockListener([loader = sound_](int64_t nowMs) { loader->OnClock(nowMs); });
  process_ = std::make_unique<TamiroProcess>(*backend_, ProgramDir(), startKind_);
  form_ = &process_->StartWindow();
}

void TamiroTest::Destroy() {
  // EndWindow gives the farewell; the backend is kept, so Ui() stays readable until the next
  // start.
  if (process_) process_->EndWindow();
  form_ = nullptr;
  process_.reset();
}

void TamiroTest::Quit() { Destroy(); }

void TamiroTest::RestartAt(const std::string& moment) {
  Destroy();
  StartAt(moment);
}

std::string TamiroTest::FileBytes(const std::string& path) { return ReadBytes(path); }

std::string TamiroTest::Gbk(const std::string& utf8) { return Utf8ToGbk(utf8); }

std::vector<std::string> TamiroTest::LogMessages() const {
  std::vector<std::string> messages;
  for (const auto& line : form_->Memo_Log->Lines.Items())
    messages.push_back(line.size() > 22 && line[0] == '[' ? line.substr(22) : line);
  return messages;
}

std::vector<std::string> TamiroTest::BoxTexts() const {
  std::vector<std::string> texts;
  for (const auto& box : backend_->Boxes) texts.push_back(box.Text);
  return texts;
}

TListItem* TamiroTest::AddRow(const std::string& time, const std::string& mode, const std::string& event,
                              const std::string& sound, bool checked) {
  TListItem* row = form_->List_Tamiro->Add();
  AlarmRecord{time, mode, event, sound, checked}.ToRow(*row);
  ++RecordCount;
  return row;
}

std::string TamiroTest::WriteWav(const std::string& path, int ms) {
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  // At 8000 samples a second a millisecond is 8 samples: 500 ms gives 4000 zeroed samples, which
  // is silence.
  std::vector<short> samples(static_cast<size_t>(ms) * 8);
  sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  return path;
}

std::vector<std::string> TamiroTest::RowCells(int index) {
  TListItem* row = form_->List_Tamiro->Item(index);
  std::vector<std::string> cells{row->Caption()};
  for (const auto& sub : row->SubItems.Items()) cells.push_back(sub);
  return cells;
}
