// The updater that starts is the release's own: signed for the date it is published under,
// newer than the program, and the very bytes that were checked; a bad one on disk gives way to
// the published one; a server that trickles cannot hold the check.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "UpdateFixture.h"
#include "update/UpdateSeams.h"

namespace fs = std::filesystem;
using namespace update_test;
using Then = PageServer::Then;

// The check's one way in between verification and start exists in the test program alone.
std::function<void(const std::string& checkedPath)> UpdaterVerifiedHook;

TEST_F(UpdateTest, TheSignatureHoldsOnlyForTheUpdaterUnderItsPublishedDate) {
  const std::string genuine = "MZ the release's updater";
  std::string changed = genuine;
  changed.back() ^= 0x01;
  struct Case {
    const char* name;
    std::string published;  // the page's Update_DateTime
    std::string signature;
    std::string served;
    bool started;
  } cases[] = {
      {"signed for its date", kUpdaterDate, release_.Sign(genuine), genuine, true},
      {"the same date written with leading zeros", "2026-03-01 12:30:00", release_.Sign(genuine), genuine, true},
      {"signed for another date", kUpdaterDate, release_.Sign(genuine, "2026-3-1 12:30:01"), genuine, false},
      {"signed in the old form, the bytes alone", kUpdaterDate, release_.SignBytesOnly(genuine), genuine, false},
      {"one byte changed", kUpdaterDate, release_.Sign(genuine), changed, false},
      // An old release's updater, rightly signed for its own date, offered for a newer program.
      {"an old release under its own date", "2026-2-20 9:30:00", release_.Sign(genuine, "2026-2-20 9:30:00"), genuine,
       false},
      {"published the program's own second", "2026-3-1 12:00:00", release_.Sign(genuine, "2026-3-1 12:00:00"), genuine,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestartAt("2026-03-02 08:15:30");
    fs::remove(Updater());
    server_->Serve(kProgramPage, PageServer::Ok(ProgramPage("2026-3-1 12:00:01")));
    server_->Serve(kUpdaterPage, PageServer::Ok(UpdaterPage(c.published, c.signature)));
    server_->Serve(kUpdater, PageServer::Ok(c.served));
    Ui().AnswerBox(IDYES);
    if (!c.started) Ui().AnswerBox(IDOK);
    F().Btn_ExeUpdate->UserClick();

    EXPECT_EQ(BoxTexts().back(), c.started ? kNewer : kRefused);
    EXPECT_EQ(Ui().ProgramStartBytes, c.started ? std::vector<std::string>{genuine} : std::vector<std::string>{});
    EXPECT_EQ(FileBytes(Updater()), c.started ? genuine : "");
    EXPECT_EQ(F().Closed(), c.started);
    EXPECT_EQ(F().Btn_ExeUpdate->Enabled(), !c.started);
  }
}

// Whatever lies beside the program as new as the published updater but not fit to start is
// passed over: the published one is fetched, verified, started and put in its place.
TEST_F(UpdateTest, AnUpdaterOnDiskThatFailsGivesWayToThePublishedOne) {
  const std::string genuine = "#!/bin/sh\n: the release's updater\n";
  const std::string elsewhere = Root() + "/elsewhere";
  enum class Plant { Bytes, Fifo, Folder, Link };
  struct Case {
    const char* name;
    Plant plant;
    std::string bytes;
    mode_t mode;
  } cases[] = {
      {"fails its signature", Plant::Bytes, "#!/bin/sh\n: planted\n", 0755},
      {"a signed copy that others may write", Plant::Bytes, genuine, 0757},
      {"a signed copy its group may write", Plant::Bytes, genuine, 0775},
      {"larger than an updater may be", Plant::Bytes, std::string(5001, 'U'), 0755},
      {"a FIFO", Plant::Fifo, "", 0600},
      {"a folder", Plant::Folder, "", 0700},
      {"a link to a signed copy", Plant::Link, genuine, 0755},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestartAt("2026-03-02 08:15:30");
    UpdateLimits() = UpdateSizeLimits{1000, 5000};
    fs::remove_all(Updater());
    fs::remove(elsewhere);
    switch (c.plant) {
      case Plant::Bytes:
        WriteBytes(Updater(), c.bytes);
        ASSERT_EQ(chmod(Updater().c_str(), c.mode), 0);
        break;
      case Plant::Fifo: ASSERT_EQ(mkfifo(Updater().c_str(), c.mode), 0); break;
      case Plant::Folder: fs::create_directory(Updater()); break;
      case Plant::Link:
        WriteBytes(elsewhere, c.bytes);
        ASSERT_EQ(chmod(elsewhere.c_str(), c.mode), 0);
        fs::create_symlink(elsewhere, Updater());
        break;
    }
    SetFileTime(Updater(), kUpdaterFileTime);
    server_->Serve(kProgramPage, PageServer::Ok(ProgramPage("2026-3-1 12:00:01")));
    server_->Serve(kUpdaterPage, PageServer::Ok(UpdaterPage(kUpdaterDate, release_.Sign(genuine))));
    server_->Serve(kUpdater, PageServer::Ok(genuine));
    const std::size_t requestsBefore = server_->Paths().size();
    Ui().AnswerBox(IDYES);
    F().Btn_ExeUpdate->UserClick();

    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kNewer});
    const auto paths = server_->Paths();
    EXPECT_EQ(std::vector<std::string>(paths.begin() + requestsBefore, paths.end()),
              (std::vector<std::string>{kProgramPage, kUpdaterPage, kUpdater}));
    EXPECT_EQ(Ui().ProgramStarts, std::vector<std::string>{Updater()});
    EXPECT_EQ(Ui().ProgramStartBytes, std::vector<std::string>{genuine});
    EXPECT_TRUE(F().Closed());
    // In its place a fresh file of ours, runnable, that nobody else may write.
    struct stat st {};
    ASSERT_EQ(lstat(Updater().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0022, 0u);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);
    EXPECT_EQ(FileBytes(Updater()), genuine);
    if (c.plant == Plant::Link) {
      // Never written through the link: what it pointed to is as it was.
      EXPECT_EQ(FileBytes(elsewhere), c.bytes);
      EXPECT_EQ(fs::status(elsewhere).permissions(), static_cast<fs::perms>(c.mode));
    }
  }
}

// A racer swaps the checked file for its own between the check and the start; the program
// still starts what it checked, from the file it opened.
TEST_F(UpdateTest, OnlyTheVerifiedUpdaterStartsWhenTheFileIsSwappedAfterItsCheck) {
  const std::string genuine = "#!/bin/sh\n: the release's updater\n";
  const std::string racer = "#!/bin/sh\n: the racer's script\n";
  struct Case {
    const char* name;
    bool onDisk;  // else downloaded
  } cases[] = {{"the updater on disk", true}, {"a fresh download", false}};
  std::string swapped;
  UpdaterVerifiedHook = [&](const std::string& checked) {
    swapped = checked;
    WriteBytes(checked + ".racer", racer);
    chmod((checked + ".racer").c_str(), 0755);
    ASSERT_EQ(rename((checked + ".racer").c_str(), checked.c_str()), 0);
  };
  struct EndHook {
    ~EndHook() { UpdaterVerifiedHook = nullptr; }
  } endHook;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestartAt("2026-03-02 08:15:30");
    swapped.clear();
    fs::remove(Updater());
    if (c.onDisk) {
      WriteBytes(Updater(), genuine);
      SetFileTime(Updater(), kUpdaterFileTime);
    }
    server_->Serve(kProgramPage, PageServer::Ok(ProgramPage("2026-3-1 12:00:01")));
    server_->Serve(kUpdaterPage, PageServer::Ok(UpdaterPage(kUpdaterDate, release_.Sign(genuine))));
    server_->Serve(kUpdater, PageServer::Ok(genuine));
    Ui().AnswerBox(IDYES);
    F().Btn_ExeUpdate->UserClick();

    ASSERT_FALSE(swapped.empty()) << "the hook never ran";
    EXPECT_EQ(Ui().ProgramStarts, std::vector<std::string>{Updater()});
    EXPECT_EQ(Ui().ProgramStartBytes, std::vector<std::string>{genuine});
    if (c.onDisk) {
      EXPECT_EQ(swapped, Updater());
      EXPECT_EQ(FileBytes(Updater()), racer);  // the swap took place; it was never started
    } else {
      // Checked in a private folder of its own, gone once the updater is on its way.
      EXPECT_NE(swapped, Updater());
      EXPECT_FALSE(fs::exists(swapped));
      EXPECT_FALSE(fs::exists(fs::path(swapped).parent_path()));
      EXPECT_EQ(FileBytes(Updater()), genuine);
    }
  }
}

// A server that drips a few bytes a second falls under the pace a reply must keep; one that keeps
// the pace but would take too long is cut at the request's deadline. Either is a failed request.
TEST_F(UpdateTest, ATricklingServerEndsInAFailedRequest) {
  ShortTimeLimits();
  struct Case {
    const char* name;
    Then then;
    int pageDeadlineMs;
    // Small enough that, were the cut missing, the reply would end within seconds and show
    // another box (the page holds no date).
    int contentLength;
  } cases[] = {
      {"10 bytes a second", Then::Trickle, 60000, 110},
      {"1000 bytes a second, past the deadline", Then::Steady, 2000, 20000},
  };
  WriteBytes(ProgramIni(), "old page");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ui().Boxes.clear();
    UpdateDeadlines().PageMs = c.pageDeadlineMs;
    server_->Serve(kProgramPage,
                   "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(c.contentLength) + "\r\n\r\n[Tamiro]\r\n", 0,
                   {}, c.then);
    ExpectFailedRequestOnClick();
    if (HasFatalFailure()) return;
  }
  EXPECT_TRUE(Ui().ProgramStarts.empty());
}

// The updater's deadline grows with the size it may have: a minute, and its limit at 256 KiB/s.
TEST_F(UpdateTest, TheUpdatersDeadlineFollowsItsSizeLimit) {
  EXPECT_EQ(UpdateDeadlines().PageMs, 60000);
  EXPECT_EQ(UpdaterDeadlineMs(), 60000 + 256000);  // 64 MiB
  UpdateLimits().Updater = std::size_t{1} << 20;
  EXPECT_EQ(UpdaterDeadlineMs(), 60000 + 4000);
}
