// The real wake helper: what it accepts, the timer it holds (read back from /proc), what it gives
// up at start, and that it ends with its input or with the program that started it. Run as root
// it may set the timer; through setpriv as a user without the capability it may not.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TamiroFixture.h"
#include "platform/os/FileLayout.h"
#include "platform/os/WakeTimer.h"
#include "records/AlarmRecord.h"

namespace {

// Helper passes this to posix_spawn as the program path, and posix_spawn does no PATH search, so
// the value must name the helper file itself.
const std::string kHelper = TAMIRO_WAKE_HELPER;
// setpriv runs whatever follows with uid and gid 65534 and no supplementary groups; appending a
// program path gives the unprivileged command line that the permission cases use.
const std::vector<std::string> kAsNobody = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};

// A path that cannot be opened reads as empty text, so a descriptor that is not open gives ""
// rather than an error.
std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The value after "name:" in a /proc file, blanks trimmed.
std::string Field(const std::string& text, const std::string& name) {
  // Takes the first place where the name and a colon appear, and a missing field gives "". For
  // example, "CapEff:\t0000000800000000\n" skips the tab and returns the sixteen digits up to the
  // newline.
  size_t at = text.find(name + ":");
  if (at == std::string::npos) return "";
  size_t start = text.find_first_not_of(" \t", at + name.size() + 1);
  // If no newline follows the value, find returns npos and substr takes the rest of the text.
  return text.substr(start, text.find('\n', start) - start);
}

// The helper's timers: each descriptor's fdinfo that names a clock.
std::vector<std::string> Timers(pid_t pid) {
  std::vector<std::string> timers;
  // Only descriptors 0 to 15 are read, which is enough for the three standard ones plus a timer.
  for (int fd = 0; fd < 16; ++fd) {
    std::string info = FileText("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
    // A timer descriptor's fdinfo carries a clockid line and the pipe descriptors' do not, so only
    // timers are kept.
    if (info.find("clockid:") != std::string::npos) timers.push_back(info);
  }
  return timers;
}

// Seconds left on the helper's one wake timer, -1 when there is none of clock 8 (CLOCK_REALTIME_ALARM).
long long SecondsLeft(pid_t pid) {
  auto timers = Timers(pid);
  // No timer, two or more timers, or a timer on another clock all give -1, so a check against a
  // positive bound fails in each case.
  if (timers.size() != 1 || Field(timers[0], "clockid") != "8") return -1;
  long long seconds = -1, nanoseconds = 0;
  // it_value reads as "(seconds, nanoseconds)". Only the whole seconds are kept, and text that
  // does not match leaves seconds at -1.
  std::sscanf(Field(timers[0], "it_value").c_str(), "(%lld, %lld)", &seconds, &nanoseconds);
  return seconds;
}

bool IsRoot() { return geteuid() == 0; }

// The helper on two pipes, as a test drives it.
class Helper {
 public:
  // command is the full argument vector: command[0] is the program path and the rest are its
  // arguments.
  explicit Helper(std::vector<std::string> command) {
    int in[2], out[2];
    // O_CLOEXEC keeps the test's pipe ends out of the child. The dup2 actions below give the child
    // new descriptors 0 and 1 without that flag, so only those two pipe ends survive the exec.
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> args;
    // data() on the non-const strings gives the char* that posix_spawn's argv needs. command is a
    // by-value parameter, so the strings outlive the spawn.
    for (auto& part : command) args.push_back(part.data());
    args.push_back(nullptr);
    char* none[] = {nullptr};
    // The child gets an empty environment, and the root case checks this through
    // /proc/<pid>/environ.
    EXPECT_EQ(posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), none), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends. Closing input_ later then gives the helper end of file,
    // and a helper that dies gives fgets end of file instead of blocking.
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = fdopen(out[0], "r");
  }
  ~Helper() {
    CloseInput();
    // Closing the input first lets the helper end by itself. SIGKILL covers a helper that has not
    // ended, and Wait reaps it. After an earlier Wait, pid_ is -1 and nothing is sent.
    if (pid_ > 0) kill(pid_, SIGKILL), Wait();
    if (output_) fclose(output_);
  }
  pid_t Pid() const { return pid_; }
  // Writes the bytes and reads the answer line.
  std::string Ask(const std::string& bytes) {
    // The bytes go out in one write call. An empty string writes nothing and only waits for a
    // line, which the usage case relies on.
    EXPECT_EQ(write(input_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    char line[128] = {};
    // fgets stops at a newline or after 127 bytes. End of file before any byte gives "<no
    // answer>", so a helper that exits silently fails the comparison instead of hanging.
    if (!fgets(line, sizeof line, output_)) return "<no answer>";
    std::string answer = line;
    if (!answer.empty() && answer.back() == '\n') answer.pop_back();
    return answer;
  }
  void CloseInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }
  // The exit status; the helper is gone.
  int Wait() {
    // waitpid blocks until the helper exits. Setting pid_ to -1 keeps the destructor from killing
    // or waiting again.
    int status = -1;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  FILE* output_ = nullptr;
};

TEST(WakeHelperTest, AsRootItHoldsOneWakeTimerAtTheMomentWrittenMovesItAndEndsWithItsInput) {
  // Without effective uid 0 the helper answers "error permission", so this case is skipped.
  if (!IsRoot()) GTEST_SKIP() << "the wake timer needs root or the file capability";
  Helper helper({kHelper});
  // The helper takes Unix seconds, and on success it echoes the moment after "ok ".
  const long long inAnHour = static_cast<long long>(std::time(nullptr)) + 3600;
  EXPECT_EQ(helper.Ask(std::to_string(inAnHour) + "\n"), "ok " + std::to_string(inAnHour));
  auto timers = Timers(helper.Pid());
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_EQ(Field(timers[0], "clockid"), "8");
  EXPECT_EQ(Field(timers[0], "settime flags"), "01") << "an absolute moment";
  // The bounds leave two minutes for the time between taking the moment and reading /proc; an
  // absolute timer counting toward it cannot show more than 3600.
  EXPECT_GT(SecondsLeft(helper.Pid()), 3600 - 120);
  EXPECT_LE(SecondsLeft(helper.Pid()), 3600);

  // inAnHour + 86400 - 3600 is now + 86400, one day ahead, so the same timer must be moved further
  // out.
  const long long inADay = inAnHour + 86400 - 3600;
  EXPECT_EQ(helper.Ask(std::to_string(inADay) + "\n"), "ok " + std::to_string(inADay));
  EXPECT_GT(SecondsLeft(helper.Pid()), 86400 - 120);

  // What it keeps: the wake capability alone, nothing to pass on, no way to gain more, no
  // environment, no descriptor beyond its own three and the timer.
  const std::string status = FileText("/proc/" + std::to_string(helper.Pid()) + "/status");
  // The effective, permitted and bounding sets all hold just this mask. With the bounding set
  // reduced as well, no later exec can raise the permitted set beyond it.
  const std::string wakeOnly = "0000000800000000";
  EXPECT_EQ(Field(status, "CapEff"), wakeOnly);
  EXPECT_EQ(Field(status, "CapPrm"), wakeOnly);
  EXPECT_EQ(Field(status, "CapBnd"), wakeOnly);
  EXPECT_EQ(Field(status, "CapInh"), "0000000000000000");
  EXPECT_EQ(Field(status, "CapAmb"), "0000000000000000");
  EXPECT_EQ(Field(status, "NoNewPrivs"), "1");
  EXPECT_EQ(FileText("/proc/" + std::to_string(helper.Pid()) + "/environ"), "");

  // "0" stops the timer without closing it: the descriptor stays in fdinfo with it_value (0, 0).
  EXPECT_EQ(helper.Ask("0\n"), "ok none");
  EXPECT_EQ(Field(Timers(helper.Pid())[0], "it_value"), "(0, 0)");
  // An empty line is also taken as "no wake".
  EXPECT_EQ(helper.Ask("\n"), "ok none");

  // Closing its input is the only signal sent, and exit status 0 shows that the helper ends
  // cleanly on end of file.
  helper.CloseInput();
  int status2 = helper.Wait();
  EXPECT_TRUE(WIFEXITED(status2) && WEXITSTATUS(status2) == 0);
}

TEST(WakeHelperTest, AnyOtherLineIsRefusedAndChangesNothing) {
  Helper helper({kHelper});
  const long long moment = static_cast<long long>(std::time(nullptr)) + 7200;
  // This case runs with or without root. Without root the good moment is answered "error
  // permission" and no timer is compared.
  const std::string armed = IsRoot() ? "ok " + std::to_string(moment) : "error permission";
  EXPECT_EQ(helper.Ask(std::to_string(moment) + "\n"), armed);
  // When not root, left stays -1 and SecondsLeft is never called.
  const long long left = IsRoot() ? SecondsLeft(helper.Pid()) : -1;
  // Each line is a near miss of plain decimal seconds: signs, blanks, carriage returns, leading
  // zeros, an exponent, overlong numbers, a non-ASCII digit and a fraction.
  const char* lines[] = {"abc\n", "-5\n", "+5\n", " 12\n", "12 \n", "12\r\n", "0123\n", "00\n",
                         "1e9\n", "1234567890123\n", "99999999999999999999999999999999\n",
                         "\xd9\xa3\n",  // an Arabic-Indic digit three
                         "1.5\n", "12\t\n", "\r\n"};
  for (const char* line : lines) {
    // PrintToString shows the line with its escapes, so a failure names the exact case.
    SCOPED_TRACE(::testing::PrintToString(std::string(line)));
    EXPECT_EQ(helper.Ask(line), "error bad-line");
    if (IsRoot()) {
      // A 5 s window absorbs the time the loop takes. A refused line that moved or reset the timer
      // would show as a far larger change.
      EXPECT_LE(std::abs(SecondsLeft(helper.Pid()) - left), 5) << "the timer stays where it was";
    }
  }
  // A line longer than the helper holds is refused whole, never read from its tail.
  for (size_t length : {52u, 100u, 4096u}) {
    SCOPED_TRACE(length);
    // Eight digits follow the filler, so a helper that kept only the end of an overlong line would
    // see a plausible number.
    EXPECT_EQ(helper.Ask(std::string(length, 'x') + "12345678\n"), "error bad-line");
  }
  // A NUL inside a line is refused too.
  EXPECT_EQ(helper.Ask(std::string("1\0" "2\n", 4)), "error bad-line");
  // After all that, a good line still works.
  EXPECT_EQ(helper.Ask(std::to_string(moment) + "\n"), armed);
}

TEST(WakeHelperTest, WithoutTheCapabilityItSaysSoForEveryMomentAndTakesNoArgument) {
  // Run as the unprivileged user, every moment, even 0, is refused with "error permission", while
  // a malformed line is still answered "error bad-line".
  std::vector<std::string> command = kAsNobody;
  command.push_back(kHelper);
  Helper helper(command);
  EXPECT_EQ(helper.Ask("1900000000\n"), "error permission");
  EXPECT_EQ(helper.Ask("0\n"), "error permission");
  EXPECT_EQ(helper.Ask("x\n"), "error bad-line");
  // The unprivileged helper holds no timer descriptor at all.
  EXPECT_TRUE(Timers(helper.Pid()).empty());

  // Started with an argument, the helper answers "error usage" without any input being written,
  // then exits with status 2.
  Helper withArgument({kHelper, "1900000000"});
  EXPECT_EQ(withArgument.Ask(""), "error usage");
  int status = withArgument.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
}

// As the package installs it: a copy carrying cap_wake_alarm+ep, run by a user without privileges.
TEST(WakeHelperTest, WithItsFileCapabilityAUserRunsItAndItKeepsThatCapabilityAlone) {
  if (!IsRoot()) GTEST_SKIP() << "setting a file capability needs root";
  // mkdtemp creates the folder readable by its owner only. chmod 0755 lets the uid that setpriv
  // switches to reach the copy inside.
  char folder[] = "/tmp/tamiro-wake-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  chmod(folder, 0755);
  const std::string copy = std::string(folder) + "/tamiro-wake";
  // The copy and setcap run through the shell. Any failure in either step gives a nonzero status,
  // and the case is skipped.
  const std::string setcap = "cp " + kHelper + " " + copy + " && setcap cap_wake_alarm+ep " + copy;
  if (std::system(setcap.c_str()) != 0) {
    // The folder is removed before skipping, because GTEST_SKIP returns from the test body.
    std::filesystem::remove_all(folder);
    GTEST_SKIP() << "this file system keeps no file capabilities";
  }
  {
    // The inner scope destroys Helper, ending the helper process, before the folder holding its
    // copy is removed.
    std::vector<std::string> command = kAsNobody;
    command.push_back(copy);
    Helper helper(command);
    const long long inAnHour = static_cast<long long>(std::time(nullptr)) + 3600;
    EXPECT_EQ(helper.Ask(std::to_string(inAnHour) + "\n"), "ok " + std::to_string(inAnHour));
    EXPECT_GT(SecondsLeft(helper.Pid()), 3600 - 120);
    const std::string status = FileText("/proc/" + std::to_string(helper.Pid()) + "/status");
    // All four Uid fields (real, effective, saved, filesystem) show the unprivileged user, so the
    // capability came from the file and not from root.
    EXPECT_EQ(Field(status, "Uid"), "65534\t65534\t65534\t65534");
    EXPECT_EQ(Field(status, "CapEff"), "0000000800000000");
    EXPECT_EQ(Field(status, "CapPrm"), "0000000800000000");
    EXPECT_EQ(Field(status, "CapInh"), "0000000000000000");
    EXPECT_EQ(Field(status, "CapAmb"), "0000000000000000");
    EXPECT_EQ(Field(status, "NoNewPrivs"), "1");
  }
  std::filesystem::remove_all(folder);
}

TEST(WakeHelperTest, TheProgramsWakeTimerStartsTheHelperAndEndsItWhenTheWakeIsRemoved) {
  if (!IsRoot()) GTEST_SKIP() << "the wake timer needs root or the file capability";
  // TDateTime counts days: 1.0/24 is one hour and + 1 is one day, as the bound of 86400 + 3600 -
  // 120 seconds below shows.
  const TDateTime inAnHour = SystemClockNow() + 1.0 / 24;
  {
    HelperWakeTimer wake({kHelper});
    // Constructing HelperWakeTimer spawns nothing; the helper starts at the first Set.
    EXPECT_EQ(wake.HelperPid(), -1) << "started at the first moment only";
    EXPECT_EQ(wake.Set(inAnHour), "");
    const pid_t pid = wake.HelperPid();
    ASSERT_GT(pid, 0);
    EXPECT_GT(SecondsLeft(pid), 3600 - 120);
    EXPECT_LE(SecondsLeft(pid), 3600);
    EXPECT_EQ(wake.Set(inAnHour + 1), "");
    EXPECT_EQ(wake.HelperPid(), pid) << "moved by the same helper";
    EXPECT_GT(SecondsLeft(pid), 86400 + 3600 - 120);
    // nullopt ends the helper. Timers(pid) is then empty because the old pid's fdinfo no longer
    // lists a timer.
    EXPECT_EQ(wake.Set(std::nullopt), "");
    EXPECT_EQ(wake.HelperPid(), -1);
    EXPECT_TRUE(Timers(pid).empty()) << "the helper and its timer are gone";
    EXPECT_EQ(wake.Set(inAnHour), "") << "a new moment starts a new helper";
    EXPECT_GT(wake.HelperPid(), 0);
  }
  const TDateTime tomorrow = inAnHour + 1;
  // A path with no file behind it gives kNoHelper, and the setpriv command gives kNoPermission;
  // both hold even when run as root.
  HelperWakeTimer missing({"/nonexistent/tamiro-wake"});
  EXPECT_EQ(missing.Set(tomorrow), HelperWakeTimer::kNoHelper);
  std::vector<std::string> command = kAsNobody;
  command.push_back(kHelper);
  HelperWakeTimer refused(command);
  EXPECT_EQ(refused.Set(tomorrow), HelperWakeTimer::kNoPermission);
}

TEST(WakeHelperTest, AKilledProgramTakesTheHelperAndItsTimerAlong) {
  if (!IsRoot()) GTEST_SKIP() << "the wake timer needs root or the file capability";
  // The forked program reports its helper's pid through this pipe, because the parent cannot see
  // the child's HelperWakeTimer.
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  pid_t program = fork();
  ASSERT_GE(program, 0);
  // The child sets a wake an hour ahead and then waits in pause. It is killed there, so
  // HelperWakeTimer's destructor never runs.
  if (program == 0) {
    HelperWakeTimer wake({kHelper});
    wake.Set(SystemClockNow() + 1.0 / 24);
    pid_t helper = wake.HelperPid();
    (void)!write(report[1], &helper, sizeof helper);
    pause();
    _exit(0);
  }
  // With its own write end closed, the parent's read returns end of file instead of hanging if the
  // child dies before writing.
  close(report[1]);
  pid_t helper = -1;
  ASSERT_EQ(read(report[0], &helper, sizeof helper), static_cast<ssize_t>(sizeof helper));
  close(report[0]);
  ASSERT_GT(helper, 0);
  EXPECT_EQ(Timers(helper).size(), 1u);
  // SIGKILL lets no cleanup code in the program run; the helper must end by itself.
  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
  // Its input closes with the program; the descriptors go as it ends (a zombie holds none).
  for (int i = 0; i < 500 && !Timers(helper).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(Timers(helper).empty());
}

TEST(WakeHelperTest, TheInstalledProgramFindsTheHelperInLibexecAndTheBuiltOneBesideIt) {
  const struct {
    const char* programDir;
    bool libexec;
    const char* helper;
  } cases[] = {{"/usr/bin/", true, "/usr/libexec/tamiro/tamiro-wake"},
               {"/usr/local/bin/", true, "/usr/local/libexec/tamiro/tamiro-wake"},
               {"/home/ann/tamiro/build/", false, "/home/ann/tamiro/build/tamiro-wake"},
               {"/home/ann/bin/", false, "/home/ann/bin/tamiro-wake"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.programDir);
    // FolderFacts answers in place of the file system. Every folder is writable, and a
    // libexec/tamiro folder exists only in the cases marked libexec.
    FolderFacts facts;
    facts.Writable = [](const std::string&) { return true; };
    facts.IsFolder = [&](const std::string& path) { return c.libexec && path.ends_with("libexec/tamiro"); };
    facts.Home = "/home/ann";
    // With a libexec/tamiro folder beside the bin folder, the helper is taken from there.
    // Otherwise it is taken from the program's own folder.
    EXPECT_EQ(DecideFileLayout(c.programDir, facts).WakeHelper, c.helper);
  }
}

// The whole program through the real helper without its capability: one line at Start, the
// schedule as before.
class WakeWithoutCapabilityTest : public TamiroTest {};

TEST_F(WakeWithoutCapabilityTest, TheProgramSaysOnceThatItCannotWakeTheComputerAndRingsAsBefore) {
  // Starting ten seconds before the eight o'clock record covers both arming and one ring.
  StartAt("2026-03-02 07:59:50");
  std::vector<std::string> command = kAsNobody;
  command.push_back(kHelper);
  // The real helper run through setpriv is offered, so Set gets a real permission refusal.
  Ui().OfferWake(std::make_unique<HelperWakeTimer>(command));
  AddRow("08:00:00", RingMode::kEveryDay, "", "", true);
  F().Btn_Start->UserClick();
  EXPECT_EQ(LogMessages().back(), "无法设定唤醒电脑：没有唤醒电脑的权限，电脑休眠时闹钟不会响．");
  AdvanceTo("2026-03-02 08:00:05");
  int cannot = 0, rings = 0;
  for (const std::string& m : LogMessages()) {
    // rfind(prefix, 0) == 0 is a starts-with test.
    cannot += m.rfind("无法设定唤醒电脑", 0) == 0;
    rings += m == "闹钟响了，没有设定提醒事件．";
  }
  EXPECT_EQ(cannot, 1);
  EXPECT_EQ(rings, 1);
  F().Btn_Stop->UserClick();
}

}  // namespace
