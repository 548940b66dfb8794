// Program files opened once and checked through the open file, their private copies, their
// start from the descriptor, and the message a release's signature covers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "TestSupport.h"
#include "platform/os/ProgramFile.h"
#include "platform/os/Shell.h"
#include "update/SignedUpdater.h"

namespace fs = std::filesystem;

namespace {

const char* StateName(ProgramFileState state) {
  switch (state) {
    case ProgramFileState::Taken: return "Taken";
    case ProgramFileState::Missing: return "Missing";
    case ProgramFileState::Link: return "Link";
    case ProgramFileState::NotRegular: return "NotRegular";
    case ProgramFileState::OtherOwner: return "OtherOwner";
    case ProgramFileState::WritableByOthers: return "WritableByOthers";
    case ProgramFileState::TooLarge: return "TooLarge";
    case ProgramFileState::Unreadable: return "Unreadable";
  }
  return "?";
}

}  // namespace

TEST(ProgramFileTest, OnlyARegularFileThatNobodyElseMayChangeIsTaken) {
  const TempFolder folder("tamiro-program");
  const std::string good = folder.PathOf("good");
  WriteBytes(good, "MZ good");
  // Mode 0755 lets group and others read and run the file but not write it, so this file alone
  // passes the writability check that the 0757 and 0775 cases below fail.
  ASSERT_EQ(chmod(good.c_str(), 0755), 0);
  struct Case {
    const char* name;
    std::function<std::string()> make;  // makes the file, returns its path
    ProgramFileState state;
  } cases[] = {
      {"a regular file of the user's", [&] { return good; }, ProgramFileState::Taken},
      {"missing", [&] { return folder.PathOf("missing"); }, ProgramFileState::Missing},
      // Opened without waiting for a writer, or this would hang.
      {"a FIFO",
       [&] {
         const std::string path = folder.PathOf("fifo");
         // EXPECT rather than ASSERT here, because gtest's ASSERT macros return void and cannot be
         // used inside a lambda that returns a string.
         EXPECT_EQ(mkfifo(path.c_str(), 0700), 0);
         return path;
       },
       ProgramFileState::NotRegular},
      {"a folder",
       [&] {
         fs::create_directory(folder.PathOf("dir"));
         return folder.PathOf("dir");
       },
       ProgramFileState::NotRegular},
      {"a device", [] { return std::string("/dev/null"); }, ProgramFileState::NotRegular},
      {"a link to a good file",
       [&] {
         // The link's target would itself be taken, so the Link state comes from the path being a
         // link and not from what it points at.
         fs::create_symlink(good, folder.PathOf("link"));
         return folder.PathOf("link");
       },
       ProgramFileState::Link},
      {"others may write it",
       [&] {
         WriteBytes(folder.PathOf("o+w"), "MZ");
         // Only the others-write bit differs from the accepted file's 0755.
         EXPECT_EQ(chmod(folder.PathOf("o+w").c_str(), 0757), 0);
         return folder.PathOf("o+w");
       },
       ProgramFileState::WritableByOthers},
      {"its group may write it",
       [&] {
         WriteBytes(folder.PathOf("g+w"), "MZ");
         // Only the group-write bit differs from 0755, and it is refused under the same state as
         // others-write.
         EXPECT_EQ(chmod(folder.PathOf("g+w").c_str(), 0775), 0);
         return folder.PathOf("g+w");
       },
       ProgramFileState::WritableByOthers},
      {"one byte over the bound",
       [&] {
         // The files hold 101 bytes against a bound of 100, one byte too many; the 100-byte file
         // further down is taken, so the bound is inclusive.
         WriteBytes(folder.PathOf("big"), std::string(101, 'U'));
         return folder.PathOf("big");
       },
       ProgramFileState::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // make() runs inside the loop, so each case's file is created just before it is opened. The
    // bound of 100 is well above the accepted file's 7 bytes.
    OpenedProgram opened = OpenProgramFile(c.make(), 100);
    EXPECT_STREQ(StateName(opened.State()), StateName(c.state));
    // A descriptor exists exactly when the file is taken; every refused state leaves Fd negative.
    EXPECT_EQ(opened.Fd() >= 0, c.state == ProgramFileState::Taken);
    if (c.state == ProgramFileState::Taken) {
      // Bytes is the content read from the opened file, checked only for the accepted case.
      EXPECT_EQ(opened.Bytes(), "MZ good");
    }
  }

  // Exactly at the bound is taken.
  WriteBytes(folder.PathOf("bound"), std::string(100, 'U'));
  EXPECT_TRUE(OpenProgramFile(folder.PathOf("bound"), 100).Taken());
}

// Another user's file is refused, root's taken. As root the test hands a file to another
// user; otherwise it asks as another user about its own file.
TEST(ProgramFileTest, AnotherUsersFileIsRefusedAndRootsTaken) {
  const TempFolder folder("tamiro-program");
  const std::string path = folder.PathOf("theirs");
  WriteBytes(path, "MZ");
  // Handing a file to another owner needs root. Without root, the test instead passes a different
  // uid to ask as.
  if (geteuid() == 0) {
    EXPECT_TRUE(OpenProgramFile(path, 100).Taken()) << "root's own file";
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    EXPECT_EQ(OpenProgramFile(path, 100).State(), ProgramFileState::OtherOwner);
  } else {
    // The third argument is the uid the owner is compared with; geteuid() + 1 differs from this
    // file's owner, so the file counts as another user's.
    EXPECT_EQ(OpenProgramFile(path, 100, geteuid() + 1).State(), ProgramFileState::OtherOwner);
    // The bound of 1 << 30 bytes keeps size from refusing the shell, so only its owner and mode
    // decide.
    EXPECT_TRUE(OpenProgramFile("/bin/sh", 1u << 30, geteuid() + 1).Taken()) << "root's file";
  }
}

// With umask 0, any group or other bits would show up in the copy, so the 0700 modes checked below
// must come from the copy itself.
TEST(ProgramFileTest, APrivateCopyIsOnlyTheUsersWhateverTheUmaskAndGoesWhenDropped) {
  const TempFolder folder("tamiro-program");
  // umask returns the previous mask. It is restored right after construction, before the ASSERT
  // that could end the test.
  const mode_t oldMask = umask(0);
  std::string path;
  {
    PrivateProgramCopy copy(folder.Path(), "Update.exe", "#!/bin/sh\n", 100);
    umask(oldMask);
    ASSERT_TRUE(copy.Opened().Taken()) << copy.Error();
    path = copy.Path();
    EXPECT_EQ(fs::path(path).filename(), "Update.exe");
    // The copy sits in a new subfolder of the given folder, so the folder's grandparent is the
    // given folder.
    EXPECT_EQ(fs::path(path).parent_path().parent_path(), fs::path(folder.Path()));
    struct stat file {}, dir {};
    ASSERT_EQ(lstat(path.c_str(), &file), 0);
    ASSERT_EQ(lstat(fs::path(path).parent_path().c_str(), &dir), 0);
    // Masking with 07777 drops the file-type bits and keeps the permissions plus the setuid,
    // setgid and sticky bits, so none of the latter may be set either.
    EXPECT_EQ(file.st_mode & 07777, 0700u);
    EXPECT_EQ(dir.st_mode & 07777, 0700u);
    EXPECT_EQ(copy.Opened().Bytes(), "#!/bin/sh\n");
  }
  umask(oldMask);
  // Leaving the scope destroyed the copy, and with it both the file and its subfolder.
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(fs::path(path).parent_path()));

  // Where no copy can be made, it says where and why.
  PrivateProgramCopy none(folder.PathOf("missing"), "Update.exe", "MZ", 100);
  EXPECT_FALSE(none.Opened().Taken());
  EXPECT_EQ(none.Error(), ENOENT);
  // rfind(prefix, 0) == 0 is a starts-with test: the reported path lies inside the missing folder,
  // which is where the copy was attempted.
  EXPECT_EQ(none.Path().rfind(folder.PathOf("missing/"), 0), 0u) << none.Path();
}

// The script that was opened runs, though another now lies at its path: the interpreter reads
// the same open file.
TEST(ProgramFileTest, AStartFromTheOpenFileRunsWhatWasOpened) {
  const TempFolder folder("tamiro-program");
  const std::string path = folder.PathOf("Update.exe"), out = folder.PathOf("ran");
  // The script writes to a temporary name and then moves it onto the output path, so the output
  // appears complete and WaitFor never reads a half-written file.
  auto script = [&](const std::string& who) {
    return "#!/bin/sh\nprintf '%s:%s' '" + who + "' \"$0\" > '" + out + ".tmp' && mv '" + out + ".tmp' '" + out +
           "'\n";
  };
  WriteBytes(path, script("verified"));
  ASSERT_EQ(chmod(path.c_str(), 0700), 0);
  OpenedProgram opened = OpenProgramFile(path, 4096);
  ASSERT_TRUE(opened.Taken());

  WriteBytes(path + ".racer", script("racer"));
  ASSERT_EQ(chmod((path + ".racer").c_str(), 0700), 0);
  // The rename replaces the directory entry, while the opened descriptor still refers to the first
  // file's contents.
  ASSERT_EQ(rename((path + ".racer").c_str(), path.c_str()), 0);

  // The descriptor from before the swap is what gets started; the path is passed alongside it.
  ASSERT_GT(StartProgramFile(opened.Fd(), path), 0);
  ASSERT_TRUE(WaitFor([&] { return fs::exists(out); }));
  const std::string ran = ReadBytes(out);
  // Only the text before the colon is compared; the $0 part after it is left unchecked.
  EXPECT_EQ(ran.substr(0, ran.find(':')), "verified");
}

// The layout of the signed message, byte by byte.
TEST(SignedUpdaterTest, TheMessageIsTheContextTheDateAndTheBytes) {
  // value() throws if the date is rejected. Single-digit fields are zero-padded, so month 3
  // becomes "03" and second 7 becomes "07".
  const std::string date = ReleaseDateText(2026, 3, 1, 9, 5, 7).value();
  EXPECT_EQ(date, "2026-03-01 09:05:07");
  // The length is given explicitly so the embedded NUL stays in the bytes.
  const std::string message = UpdaterSignedMessage(date, std::string("MZ\0x", 4));
  // The NUL after the date is its own literal, because "\0" followed by a digit would be read as
  // one octal escape. Lengths: 22-character context + NUL = 23, 19-character date + NUL = 20, plus
  // 4 bytes.
  EXPECT_EQ(message, std::string("Tamiro updater release\0" "2026-03-01 09:05:07\0" "MZ\0x", 23 + 20 + 4));
  // Month 13 and a five-digit year both yield an empty result instead of a text.
  EXPECT_FALSE(ReleaseDateText(2026, 13, 1, 0, 0, 0));
  EXPECT_FALSE(ReleaseDateText(10000, 1, 1, 0, 0, 0));
}
