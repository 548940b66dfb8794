// The online update check against a TLS page server of the test's own on 127.0.0.1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "UpdateFixture.h"
#include "platform/os/HttpClient.h"

namespace fs = std::filesystem;
using namespace update_test;

namespace {

// A port of 127.0.0.1 on which nothing listens.
int ClosedPort() {
  // Binding with sin_port left at zero lets the kernel choose a free port; getsockname then reads
  // that port back, and close releases it without ever listening, so a connection to it is
  // refused.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace

// Each case puts a different bad reply, or no server at all, behind the program page, and the same
// helper checks every case after a click.
TEST_F(UpdateTest, AFailedRequestTellsTheUserLeavesTheFileAndGivesTheButtonBack) {
  // The valid page sits only at /moved.htm, so a client that followed the 302 would succeed there.
  // The last loop shows that no request ever reaches it.
  const std::string valid = PageServer::Ok(ProgramPage("2026-3-1 12:00:00"));
  struct Case {
    const char* name;
    std::string reply;  // empty: nothing listens on the port
  } cases[] = {
      {"server not reachable", ""},
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found"},
      // Following the redirect would find a valid page; it must not be followed.
      {"redirect", "HTTP/1.1 302 Found\r\nLocation: /moved.htm\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
      {"connection broken mid-body",
       "HTTP/1.1 200 OK\r\nContent-Length: 500\r\nConnection: close\r\n\r\n[Tamiro]\r\nDateTime=2026-3-1"},
      {"no HTTP reply", "SSH-2.0-OpenSSH_9.2\r\n\r\n"},
  };
  server_->Serve("/moved.htm", valid);
  // The file is written once, before the loop, so every case starts from the same bytes on disk.
  WriteBytes(ProgramIni(), "old page");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Boxes are cleared per case so the helper only sees boxes raised by this case's click.
    Ui().Boxes.clear();
    if (c.reply.empty()) {
      // An https address on a port from ClosedPort, so the connection itself fails before any HTTP
      // exchange.
      UpdateServerAddress() = "https://127.0.0.1:" + std::to_string(ClosedPort());
    } else {
      UpdateServerAddress() = server_->Address();
      // Each case replaces what the shared server gives for the program page.
      server_->Serve(kProgramPage, c.reply);
    }
    ExpectFailedRequestOnClick();
    // A fatal failure inside the helper ends the whole test rather than running later cases on a
    // half-checked state.
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Ui().ProgramStarts.empty());
    EXPECT_FALSE(F().Closed());
  }
  // Only the program page is ever requested: no redirect target and no follow-up requests.
  for (const auto& path : server_->Paths()) EXPECT_EQ(path, kProgramPage);
}

TEST_F(UpdateTest, ThePublishedTimeIsComparedWithTheProgramFileInWholeSeconds) {
  struct Case {
    const char* name;
    long fileNanoseconds;
    const char* published;
    bool newer;
  } cases[] = {
      {"same second", 0, "2026-3-1 12:00:00", false},
      {"a fraction counts as its whole second", 999000000, "2026-3-1 12:00:00", false},
      {"one second later", 0, "2026-3-1 12:00:01", true},
      {"one second later than a fraction", 999000000, "2026-3-1 12:00:01", true},
      {"published long ago", 0, "2025-12-31 23:59:59", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ui().Boxes.clear();
    SetFileTime(ProgramDir() + "Tamiro", "2026-03-01 12:00:00", c.fileNanoseconds);
    const std::string page = ProgramPage(c.published);
    server_->Serve(kProgramPage, PageServer::Ok(page));
    // A newer page asks yes/no and is declined with IDNO; an up-to-date one only shows an OK box.
    Ui().AnswerBox(c.newer ? IDNO : IDOK);
    F().Btn_ExeUpdate->UserClick();
    ASSERT_EQ(Ui().Boxes.size(), 1u);
    if (c.newer)
      ExpectBox(0, kNewer, "发现新版", MB_YESNO | MB_ICONINFORMATION);
    else
      ExpectBox(0, kUpToDate, "已经是最新版", MB_OK | MB_ICONINFORMATION);
    // Declined or not, the page stays on disk and the button can be used again.
    EXPECT_EQ(FileBytes(ProgramIni()), page);
    EXPECT_TRUE(F().Btn_ExeUpdate->Enabled());
    EXPECT_FALSE(F().Closed());
  }
  // One request per case: declining the newer version fetches nothing further.
  EXPECT_EQ(server_->Paths().size(), std::size(cases));
  EXPECT_TRUE(Ui().ProgramStarts.empty());
}

TEST_F(UpdateTest, YesBringsTheUpdaterUpToDateStartsItAndClosesTheWindow) {
  const char updaterBytes[] = "MZ\0\x01\xff\xfe\r\n\n\r binary \x80\x81";
  const std::string newUpdater(updaterBytes, sizeof updaterBytes - 1);
  enum class Local { SameAsPublished, OneSecondOlder, Missing };
  struct Case {
    const char* name;
    Local local;
    bool scheduleRunning;  // the close then asks, and is refused
  } cases[] = {
      {"updater as new as published", Local::SameAsPublished, false},
      {"older updater", Local::OneSecondOlder, false},
      {"no updater yet", Local::Missing, false},
      {"schedule running, close refused", Local::SameAsPublished, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestartAt("2026-03-02 08:15:30");
    // A fresh server per case keeps Paths() to this case's requests alone.
    server_ = NewServer();
    UpdateServerAddress() = server_->Address();
    const std::string updaterPage = UpdaterPage(kUpdaterDate, release_.Sign(newUpdater));
    server_->Serve(kProgramPage, PageServer::Ok(ProgramPage("2026-3-1 12:00:01")));
    server_->Serve(kUpdaterPage, PageServer::Ok(updaterPage));
    server_->Serve(kUpdater, PageServer::Ok(newUpdater));
    // Removing first makes the Missing case start without a file; the other cases write their own.
    fs::remove(Updater());
    if (c.local != Local::Missing) {
      // One as new as the published one is that one, signature and all.
      WriteBytes(Updater(), c.local == Local::SameAsPublished ? newUpdater : "old updater");
      SetFileTime(Updater(), c.local == Local::SameAsPublished ? kUpdaterFileTime : kUpdaterFileTimeOlder);
    }
    if (c.scheduleRunning) {
      AddRow("07:30:00", "每天都响", "", "", true);
      F().Btn_Start->UserClick();
    }
    const auto logBefore = LogMessages();
    Ui().AnswerBox(IDYES);
    // Answers are queued in order: IDYES for the newer-version box, then IDNO for the close
    // question a running schedule raises.
    if (c.scheduleRunning) Ui().AnswerBox(IDNO);
    F().Btn_ExeUpdate->UserClick();

    // A local updater with the published time and a valid signature is used as it is; only an
    // older or missing one is downloaded.
    const bool fetched = c.local != Local::SameAsPublished;
    std::vector<std::string> paths{kProgramPage, kUpdaterPage};
    if (fetched) paths.push_back(kUpdater);
    EXPECT_EQ(server_->Paths(), paths);
    EXPECT_EQ(FileBytes(ProgramDir() + "chis.ini"), updaterPage);
    EXPECT_EQ(FileBytes(Updater()), newUpdater);
    if (fetched) {
      // A downloaded updater must be marked executable before it is started.
      EXPECT_EQ(access(Updater().c_str(), X_OK), 0);
    }
    EXPECT_EQ(Ui().ProgramStarts, std::vector<std::string>{Updater()});
    EXPECT_EQ(F().Closed(), !c.scheduleRunning);
    // The button stays disabled even when the close is refused, as the updater has already been
    // started.
    EXPECT_FALSE(F().Btn_ExeUpdate->Enabled());
    EXPECT_EQ(Ui().Boxes.size(), c.scheduleRunning ? 2u : 1u);
    // None of the update steps write to the log.
    EXPECT_EQ(LogMessages(), logBefore);
  }
}

TEST_F(UpdateTest, AFailedUpdaterDownloadKeepsTheOldUpdaterAndTheProgramRunning) {
  server_->Serve(kProgramPage, PageServer::Ok(ProgramPage("2026-3-1 12:00:01")));
  const std::string updaterPage = UpdaterPage(kUpdaterDate, release_.Sign("MZ complete"));
  server_->Serve(kUpdaterPage, PageServer::Ok(updaterPage));
  // Part of the new updater arrives, then the connection breaks.
  server_->Serve(kUpdater, "HTTP/1.1 200 OK\r\nContent-Length: 4000\r\nConnection: close\r\n\r\nMZ partial");
  WriteBytes(Updater(), "old updater");
  SetFileTime(Updater(), "2026-01-01 00:00:00");
  Ui().AnswerBox(IDYES);
  // IDOK answers the failure box that follows the accepted newer-version box.
  Ui().AnswerBox(IDOK);
  F().Btn_ExeUpdate->UserClick();

  ASSERT_EQ(Ui().Boxes.size(), 2u);
  ExpectBox(1, kFailed, kApplicationTitle, MB_OK);
  EXPECT_EQ(FileBytes(Updater()), "old updater");
  // The updater page is saved even though the download that follows it fails.
  EXPECT_EQ(FileBytes(ProgramDir() + "chis.ini"), updaterPage);
  EXPECT_TRUE(F().Btn_ExeUpdate->Enabled());
  EXPECT_TRUE(Ui().ProgramStarts.empty());
  EXPECT_FALSE(F().Closed());
}

TEST_F(UpdateTest, AnErrorOutsideARequestIsReportedAndLeavesTheButtonDisabled) {
  struct Case {
    const char* name;
    bool updateFolder;
    std::string page;
    std::string report;
  } cases[] = {
      {"no Update folder", false, ProgramPage("2026-3-1 12:00:01"),
       "Cannot create file \"" + ProgramDir() + "/Update/Update.ini\". No such file or directory"},
      {"page without the program's section", true, "[Tamiro.exe]\r\nDateTime=2026-3-1 12:00:01\r\n",
       "'' is not a valid date and time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ui().Boxes.clear();
    // Each case rebuilds the Update folder so the first case lacks it. The report then shows the
    // failed create of Update/Update.ini.
    fs::remove_all(ProgramDir() + "Update");
    if (c.updateFolder) fs::create_directories(ProgramDir() + "Update");
    server_->Serve(kProgramPage, PageServer::Ok(c.page));
    // The button is disabled from the first case on; the tray item still runs the check.
    Ui().AnswerBox(IDOK);
    // The tray item starts the check because the button remains disabled after an error.
    F().numupdate->UserClick();
    ASSERT_EQ(Ui().Boxes.size(), 1u);
    ExpectBox(0, c.report, kApplicationTitle, MB_OK | MB_ICONERROR);
    EXPECT_FALSE(F().Btn_ExeUpdate->Enabled());
  }
  // The tray item still starts a new check, which now finds everything in place.
  fs::create_directories(ProgramDir() + "Update");
  // Publishing the file's own second makes the final check end as up to date, which gives the
  // button back.
  server_->Serve(kProgramPage, PageServer::Ok(ProgramPage("2026-3-1 12:00:00")));
  Ui().Boxes.clear();
  Ui().AnswerBox(IDOK);
  F().numupdate->UserClick();
  ASSERT_EQ(Ui().Boxes.size(), 1u);
  ExpectBox(0, kUpToDate, "已经是最新版", MB_OK | MB_ICONINFORMATION);
  EXPECT_TRUE(F().Btn_ExeUpdate->Enabled());
}

TEST_F(UpdateTest, RequestsCarryTheClientHeadersAndTheServersCookies) {
  // The cookie arrives only with the first reply, so later requests can carry it back.
  server_->Serve(kProgramPage, PageServer::Ok(ProgramPage("2026-3-1 12:00:01"), "Set-Cookie: sid=4711; Path=/\r\n"));
  server_->Serve(kUpdaterPage, PageServer::Ok(UpdaterPage(kUpdaterDate, release_.Sign("MZ"))));
  server_->Serve(kUpdater, PageServer::Ok("MZ"));
  Ui().AnswerBox(IDYES);
  F().Btn_ExeUpdate->UserClick();

  const auto requests = server_->Requests();
  ASSERT_EQ(requests.size(), 3u);
  const char* paths[] = {kProgramPage, kUpdaterPage, kUpdater};
  for (size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    const auto& r = requests[i];
    EXPECT_EQ(r.line, std::string("GET ") + paths[i] + " HTTP/1.1");
    // The Host header includes the server's port.
    EXPECT_EQ(r.Header("Host"), "127.0.0.1:" + std::to_string(server_->Port()));
    EXPECT_EQ(r.Header("Accept"), "text/html, */*");
    EXPECT_EQ(r.Header("Content-Type"), "text/html");
    EXPECT_EQ(r.Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(r.Header("Cookie"), i == 0 ? "<none>" : "sid=4711");
  }
}

// While the server is slow, the window goes on handling its messages; a second check started
// from the tray meanwhile is ignored rather than sharing the one request.
TEST_F(UpdateTest, TheWindowKeepsWorkingWhileARequestWaits) {
  bool ranDuringWait = false, buttonWasDisabled = false;
  // The server holds its reply back and runs the callback, which posts work to the window loop. It
  // runs only if the client keeps pumping messages while it waits.
  server_->Serve(kProgramPage, PageServer::Ok(ProgramPage("2026-3-1 12:00:00")), 1500, [&] {
    Ui().Post([&] {
      ranDuringWait = true;
      buttonWasDisabled = !F().Btn_ExeUpdate->Enabled();
      F().numupdate->UserClick();
    });
  });
  Ui().AnswerBox(IDOK);
  F().Btn_ExeUpdate->UserClick();

  EXPECT_TRUE(ranDuringWait);
  // The button is already disabled while the request is still pending.
  EXPECT_TRUE(buttonWasDisabled);
  // A single request shows that the tray click during the wait started no second check.
  EXPECT_EQ(server_->Paths().size(), 1u);
  ASSERT_EQ(Ui().Boxes.size(), 1u);
  ExpectBox(0, kUpToDate, "已经是最新版", MB_OK | MB_ICONINFORMATION);
  EXPECT_TRUE(F().Btn_ExeUpdate->Enabled());
}
