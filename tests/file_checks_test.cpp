// Files that others may touch: every opener of the program (settings store, log, schedule and
// list files, sounds) meets a FIFO, a folder, a device, a link to a FIFO and a file over its
// bound, and neither waits nor reads without end; the single-instance lock folder that another
// user made is never used; a file saved over a link gets its own mode.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <cstring>
#include <string>

#include "BoundedChild.h"
#include "ScratchFolder.h"
#include "TestSupport.h"
#include "platform/audio/AudioEngine.h"
#include "platform/headless/VirtualAudioEngine.h"
#include "platform/os/Registry.h"
#include "platform/os/SingleInstance.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileIo.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Text.h"
#include "platform/rtl/TextFile.h"

namespace {

namespace fs = std::filesystem;

// The kinds of thing that can lie where a file is expected.
enum class Planted { Fifo, Folder, LinkToZero, LinkToFifo, Socket, OverBound };

// One row per planted kind: the kind, a label for the failure trace, and the exact refusal text
// the opener must give for it.
struct PlantedCase {
  Planted kind;
  const char* name;
  const char* reason;  // what the refusal says of it
};

// OverBound has no row here because it needs a bound; tests that check it append their own row. A
// link to a FIFO expects the FIFO's text, so the refusal judges what the link leads to, and the
// link to /dev/zero is refused as a device.
const PlantedCase kPlanted[] = {
    {Planted::Fifo, "FIFO", "它是一个管道（FIFO），不是普通文件"},
    {Planted::Folder, "folder", "它是一个文件夹，不是普通文件"},
    {Planted::LinkToZero, "link to /dev/zero", "它是一个设备，不是普通文件"},
    {Planted::LinkToFifo, "link to a FIFO", "它是一个管道（FIFO），不是普通文件"},
    {Planted::Socket, "socket", "它是一个套接字，不是普通文件"},
};

// Plant keeps each bound socket's descriptor in sockets_ so the socket stays bound until the test
// ends.
class FileChecksTest : public ScratchFolderTest {
 protected:
  void TearDown() override {
    // Closes every descriptor Plant opened before the base fixture's own teardown runs.
    for (int fd : sockets_) close(fd);
    ScratchFolderTest::TearDown();
  }

  // Puts the thing at the path; a file over the bound is sparse, so it costs no disk.
  void Plant(const std::string& path, Planted kind, std::size_t bound = 0) {
    // Only OverBound reads bound; with the default of 0 it leaves a one-byte file.
    switch (kind) {
      case Planted::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); break;
      case Planted::Folder: fs::create_directory(path); break;
      case Planted::LinkToZero: fs::create_symlink("/dev/zero", path); break;
      case Planted::LinkToFifo: {
        // The FIFO lies beside the link under a ".fifo" suffix, so tests that reuse a path remove
        // that name too, or the next mkfifo fails.
        const std::string fifo = path + ".fifo";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
        fs::create_symlink(fifo, path);
        break;
      }
      case Planted::Socket: {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // address is zero-filled, so keeping the path shorter than sun_path leaves a terminating
        // zero after the copied bytes.
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.c_str(), path.size());
        // Binding creates the socket's entry at the path, which is the thing the opener then
        // meets.
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        sockets_.push_back(fd);
        break;
      }
      case Planted::OverBound: {
        Write(path, "");
        // The file ends one byte past the bound: a bound of 1000 gives 1001 bytes, the smallest
        // size that must be refused.
        fs::resize_file(path, bound + 1);
        break;
      }
    }
  }

  std::vector<int> sockets_;
};

// ---- the opener itself ----

TEST_F(FileChecksTest, TheOpenerTakesOnlyARegularFileOrALinkToOne) {
  Write(PathOf("plain"), "text");
  // A link to a regular file must read exactly like the file itself; the limit of 100 is far above
  // the 4 bytes.
  fs::create_symlink(PathOf("plain"), PathOf("link"));
  for (const char* name : {"plain", "link"}) {
    SCOPED_TRACE(name);
    std::string bytes;
    FileProblem problem;
    ASSERT_TRUE(ReadRegularFileAt(PathOf(name), bytes, 100, problem)) << FileProblemText(problem);
    EXPECT_EQ(bytes, "text");
  }
  for (const PlantedCase& c : kPlanted) {
    SCOPED_TRACE(c.name);
    // Each kind gets its own name from its enum value (Fifo gives "x-0"), so no earlier case has
    // to be cleared away.
    const std::string path = PathOf(std::string("x-") + std::to_string(static_cast<int>(c.kind)));
    Plant(path, c.kind);
    // The lambda returns "read N" on success, so a kind that is wrongly read shows in the failure
    // together with how many bytes came back.
    auto said = RunBounded([&] {
      std::string bytes;
      FileProblem problem;
      // With no size limit, only the kind of thing at the path can cause a refusal here.
      if (ReadRegularFileAt(path, bytes, kNoSizeLimit, problem)) return std::string("read ") + std::to_string(bytes.size());
      return FileProblemText(problem);
    });
    ASSERT_TRUE(said) << "the open waited or read without end";
    EXPECT_EQ(*said, c.reason);
  }
  // A file over the bound, found so by its size before any byte is read, and one that grows
  // past it while it is read (as /proc files report no size).
  Plant(PathOf("big"), Planted::OverBound, 1000);
  std::string bytes;
  FileProblem problem;
  // Refused from the size check alone: 1001 bytes against a bound of 1000.
  EXPECT_FALSE(ReadRegularFileAt(PathOf("big"), bytes, 1000, problem));
  EXPECT_EQ(problem.refusal, FileRefusal::TooLarge);
  EXPECT_EQ(FileProblemText(problem), "文件大于 1000 字节的上限");
  // /proc/self/maps reports a size of 0 yet yields more than 10 bytes, so this refusal can only
  // come from counting bytes while reading.
  EXPECT_FALSE(ReadRegularFileAt("/proc/self/maps", bytes, 10, problem));
  EXPECT_EQ(problem.refusal, FileRefusal::TooLarge);
  // With a limit of exactly 16 << 20 = 16,777,216 bytes, the text gives the limit in MiB rather
  // than in bytes.
  problem.sizeLimit = std::size_t{16} << 20;
  EXPECT_EQ(FileProblemText(problem), "文件大于 16 MiB 的上限");
}

// ---- each opener of the program ----

TEST_F(FileChecksTest, TheSettingsStoreRefusesWhatIsNoStoreAndNamesIt) {
  // Points the settings store's config root at the scratch folder, which is why the expected
  // message names dir_/tamiro/HKEY_USERS.reg.
  ScopedEnv config("XDG_CONFIG_HOME", dir_.string());
  const std::string folder = PathOf("tamiro");
  const std::string store = folder + "/HKEY_USERS.reg";
  auto cases = std::vector<PlantedCase>(std::begin(kPlanted), std::end(kPlanted));
  cases.push_back({Planted::OverBound, "over 16 MiB", "文件大于 16 MiB 的上限"});
  for (const PlantedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is made anew each round so the previous kind, and any ".fifo" beside it, cannot
    // carry over.
    fs::remove_all(folder);
    fs::create_directory(folder);
    Plant(store, c.kind, std::size_t{16} << 20);
    // Both handlers are set inside the bounded call and append to told, so the result records
    // their order: the problem message first, then the box, then whether the key opened.
    auto said = RunBounded([] {
      std::string told;
      TRegistry::OnStoreProblem = [&](const std::string& message) { told += "problem:" + message + "\n"; };
      TRegistry::OnStoreUnusable = [&](const std::string&, const std::string& message) { told += "box\n"; };
      TRegistry registry(RootKey::HKEY_USERS);
      // Even with CreateIfMissing the key must not open: the planted thing is not replaced by a
      // fresh store.
      const bool opened = registry.OpenKey(".DEFAULT\\Software\\Korvelund\\Tamiro", OpenMode::CreateIfMissing);
      return told + (opened ? "opened" : "refused");
    });
    ASSERT_TRUE(said) << "the store was waited on or read without end";
    EXPECT_EQ(*said, "problem:设置存储文件 " + store + " 无法读取（" + c.reason + "），设置暂时无法保存。\nbox\nrefused");
    // The refusal must not set the planted thing aside under a ".corrupt-1" name.
    EXPECT_FALSE(fs::exists(store + ".corrupt-1")) << "left where it is, not set aside";
  }
}

TEST_F(FileChecksTest, TheLogNeverWaitsOnAFifoAndNamesWhatItCannotWriteTo) {
  struct Case {
    Planted kind;
    const char* name;
    std::string said;  // the error's text, or "written"
  };
  const std::string path = PathOf("Tamiro.Log");
  // A folder yields a generic access error rather than a named kind, and a line appended to
  // /dev/zero through a link succeeds.
  const Case cases[] = {
      {Planted::Fifo, "FIFO", "threw: 无法写入文件＂" + path + "＂：它是一个管道（FIFO），不是普通文件。"},
      {Planted::LinkToFifo, "link to a FIFO", "threw: 无法写入文件＂" + path + "＂：它是一个管道（FIFO），不是普通文件。"},
      {Planted::Socket, "socket", "threw: 无法写入文件＂" + path + "＂：它是一个套接字，不是普通文件。"},
      {Planted::Folder, "folder", "threw: File access denied"},
      // A line written to a character device is bounded and harms nothing.
      {Planted::LinkToZero, "link to /dev/zero", "written"},
  };
  for (const Case& c : cases) {
    // Every kind must give the same result under both open variants.
    for (OpenVariant variant : {OpenVariant::CreateIfMissing, OpenVariant::AppendOnly}) {
      SCOPED_TRACE(std::string(c.name) + (variant == OpenVariant::AppendOnly ? " append-only" : " create"));
      // remove_all clears the path whatever was planted there (a folder included), and the ".fifo"
      // left by a link case goes too.
      fs::remove_all(path);
      fs::remove(path + ".fifo");
      Plant(path, c.kind);
      auto said = RunBounded([&] {
        // A throw from AppendLine comes back from RunBounded as "threw: " followed by the error
        // text, as the expected strings show.
        AppendLine(path, "[2026-03-02 08:15:30] 闹钟已经启动．", variant);
        return std::string("written");
      });
      ASSERT_TRUE(said) << "the append waited";
      EXPECT_EQ(*said, c.said);
    }
  }
  // A bare name is named with the folder it was looked for in.
  const fs::path before = fs::current_path();
  // The working folder is moved to dir_ so the bare name below resolves there.
  fs::current_path(dir_);
  fs::remove_all(path);
  Plant(path, Planted::Fifo);
  auto said = RunBounded([] {
    AppendLine("Tamiro.Log", "x", OpenVariant::CreateIfMissing);
    return std::string("written");
  });
  // The old working folder is restored before any ASSERT, because a failed ASSERT returns early
  // and would leave the process inside the scratch folder.
  fs::current_path(before);
  ASSERT_TRUE(said);
  // The expected text uses the canonical folder, so the message must name the resolved full path
  // and not the bare name.
  EXPECT_EQ(*said, "threw: 无法写入文件＂" + fs::canonical(dir_).string() + "/Tamiro.Log＂：它是一个管道（FIFO），不是普通文件。");
}

// The schedule file and record lists: a read names the file, a write is the ini's own failure.
TEST_F(FileChecksTest, IniFilesNameWhatIsNoIniFile) {
  const std::string path = PathOf("tamiro.ini");
  auto cases = std::vector<PlantedCase>(std::begin(kPlanted), std::end(kPlanted));
  cases.push_back({Planted::OverBound, "over 128 MiB", "文件大于 128 MiB 的上限"});
  // Gbk is the schedule file's encoding and Utf8OrGbk the record lists', as the trace labels say;
  // each must refuse alike.
  for (IniEncoding encoding : {IniEncoding::Gbk, IniEncoding::Utf8OrGbk}) {
    for (const PlantedCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (encoding == IniEncoding::Gbk ? " schedule" : " list"));
      fs::remove_all(path);
      fs::remove(path + ".fifo");
      Plant(path, c.kind, kTextFileSizeLimit);
      auto said = RunBounded([&] {
        TIniFile ini(path, encoding);
        std::string result;
        // A read failure is caught as EInOutError and a write failure as EIniFileException; both
        // are joined into one string so a single check covers the pair.
        try {
          ini.ReadSections();
          result = "read";
        } catch (const EInOutError& e) {
          result = e.what();
        }
        try {
          ini.WriteString("0", "FNxfs", "周末");
          result += "|written";
        } catch (const EIniFileException& e) {
          result += std::string("|") + e.what();
        }
        return result;
      });
      ASSERT_TRUE(said) << "the ini file was waited on or read without end";
      // The read names the file and its kind, while the write reports only the ini's own failure
      // with the path, as the comment above the test says.
      EXPECT_EQ(*said, "无法读取文件＂" + path + "＂：" + c.reason + "。|Unable to write to " + path);
    }
  }
}

TEST_F(FileChecksTest, ASoundThatIsNoFileIsSilentAndNeverWaitedOn) {
  const std::string wav = PathOf("ok.wav");
  {
    // A second of silence: 8 kHz, 8-bit mono.
    std::string data(8000, '\x80');
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    // The RIFF size 36 + 8000 counts "WAVE" (4), the fmt chunk (8 + 16) and the data header (8)
    // plus the samples. The fmt fields are PCM, one channel, 8000 samples/s, 8000 bytes/s, block
    // align 1 and 8 bits, so 8000 bytes last one second.
    Write(wav, "RIFF" + le32(36 + 8000) + "WAVEfmt " + le32(16) + std::string("\x01\x00\x01\x00", 4) + le32(8000) +
                   le32(8000) + std::string("\x01\x00\x08\x00", 4) + "data" + le32(8000) + data);
  }
  // The sink's text stays "silent" unless the engine reports a stream length.
  struct Sink : EngineSink {
    std::string said = "silent";
    void StreamDuration(uint32_t seconds) override { said = "length " + std::to_string(seconds); }
    void InputTimecode(uint8_t, uint8_t, uint8_t, uint8_t) override {}
  };
  // Each open runs bounded: the engine opens the path, then OpenSoundFile is called on it
  // separately, and a non-negative result counts as opened.
  auto openWith = [](const std::string& path) {
    return RunBounded([path] {
      Sink sink;
      VirtualEngineLoader loader;
      auto engine = loader.Load("xaudio.dll");
      engine->SetSink(&sink);
      engine->Open(path);
      return std::string(OpenSoundFile(path) >= 0 ? "opened, " : "refused, ") + sink.said;
    });
  };
  auto said = openWith(wav);
  ASSERT_TRUE(said);
  // The one-second file must both open and report a length of 1.
  EXPECT_EQ(*said, "opened, length 1");
  for (const PlantedCase& c : kPlanted) {
    SCOPED_TRACE(c.name);
    const std::string path = PathOf(std::string("s-") + std::to_string(static_cast<int>(c.kind)));
    Plant(path, c.kind);
    said = openWith(path);
    ASSERT_TRUE(said) << "the sound was waited on";
    // Every planted kind must be refused by OpenSoundFile and must leave the engine reporting no
    // length.
    EXPECT_EQ(*said, "refused, silent");
  }
}

// ---- a file saved over a link ----

TEST_F(FileChecksTest, AFileSavedOverALinkGetsItsOwnModeNotTheTargets) {
  // Sets the umask so the expected modes below do not depend on the caller's.
  umask(022);  // the fixture puts the process's own back
  struct Case {
    const char* name;
    std::function<void(const std::string&)> save;
    mode_t mode;
  } cases[] = {
      {"text file", [](const std::string& p) { SaveLines(p, {"a"}); }, 0644},
      {"private file", [](const std::string& p) { ASSERT_EQ(ReplaceFileWith(p, "a", SyncMode::LeaveToSystem, 0600), 0); },
       0600},
  };
  for (const Case& c : cases) {
    // Both link targets are devices, so following the link, or taking the target's mode, would
    // show at once.
    for (const char* target : {"/dev/zero", "/dev/null"}) {
      SCOPED_TRACE(std::string(c.name) + " over a link to " + target);
      const std::string path = PathOf("saved");
      fs::remove(path);
      fs::create_symlink(target, path);
      c.save(path);
      struct stat st {};
      // lstat inspects the saved path itself, so a link left in place would fail S_ISREG.
      ASSERT_EQ(lstat(path.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      // The 07777 mask keeps the set-id and sticky bits, so any stray special bit fails the check.
      EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
  }
  // A regular file keeps its own permissions, never a set-id bit.
  const std::string path = PathOf("kept");
  Write(path, "old");
  // The file starts at 04600 (owner read and write plus set-uid); after the save only 0600 may
  // remain.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::set_uid);
  SaveLines(path, {"new"});
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// ---- the single-instance lock folder ----

class LockFolderTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();  // its snapshot puts back the environment and the lock root
    unsetenv("XDG_RUNTIME_DIR");
    setenv("XDG_DATA_HOME", PathOf("data").c_str(), 1);
    InstanceLockTempRoot() = PathOf("tmp");
    fs::create_directory(PathOf("tmp"));
    fs::permissions(PathOf("tmp"), fs::perms::all | fs::perms::sticky_bit);
  }
  // Shared is the per-user folder under the temp root and Own the fallback under the data home;
  // each case expects exactly one of the two.
  std::string Shared() const { return PathOf("tmp") + "/tamiro-" + std::to_string(getuid()); }
  std::string Own() const { return PathOf("data") + "/tamiro"; }
};

TEST_F(LockFolderTest, AFolderAnotherUserMadeIsNeverUsed) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> plant;  // given the shared folder's path
    bool used;
  } cases[] = {
      {"none yet: made private", [](const std::string&) {}, true},
      {"ours and private", [](const std::string& f) { mkdir(f.c_str(), 0700); }, true},
      {"another user's",
       [](const std::string& f) {
         mkdir(f.c_str(), 0700);
         // Handing the folder to uid and gid 65534 needs the right to change owners, and the
         // ASSERT stops the case if that right is lacking.
         ASSERT_EQ(chown(f.c_str(), 65534, 65534), 0);
       },
       false},
      {"ours but open to others",
       [](const std::string& f) {
         mkdir(f.c_str(), 0700);
         // chmod sets 0777 exactly, whereas mkdir's mode is cut by the umask.
         chmod(f.c_str(), 0777);
       },
       false},
      {"a link to a folder of ours",
       [this](const std::string& f) {
         fs::create_directory(PathOf("elsewhere"));
         chmod(PathOf("elsewhere").c_str(), 0700);
         // The target is ours and 0700, yet the link must still be refused: the shared name is
         // judged as a link, not by what it points to.
         fs::create_symlink(PathOf("elsewhere"), f);
       },
       false},
      {"a file", [](const std::string& f) { WriteBytes(f, ""); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no shared folder, no data folder and no link target.
    fs::remove_all(Shared());
    fs::remove_all(PathOf("data"));
    fs::remove_all(PathOf("elsewhere"));
    c.plant(Shared());
    const std::string folder = InstanceLockFolder();
    EXPECT_EQ(folder, c.used ? Shared() : Own());
    struct stat st {};
    // Whichever folder is chosen must be a real folder (lstat, not a link), owned by this user,
    // with mode 0700.
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, getuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
}

// The other user made the folder first and holds the claim in it: this user's program starts
// all the same, and a second copy of it is still refused.
TEST_F(LockFolderTest, AClaimHeldInAnotherUsersFolderStopsNothing) {
  mkdir(Shared().c_str(), 0777);
  const std::string planted = Shared() + "/TFrm_Tamiro.lock";
  int held = open(planted.c_str(), O_RDWR | O_CREAT, 0666);
  ASSERT_GE(held, 0);
  // The other user's lock file is held with an exclusive flock, which lasts until held is closed
  // at the end.
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(chown(planted.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown(Shared().c_str(), 65534, 65534), 0);

  // The lock held in the other user's folder must not count as this program already running.
  EXPECT_FALSE(WindowClassExists("TFrm_Tamiro"));
  {
    WindowClassClaim claim("TFrm_Tamiro");
    EXPECT_TRUE(claim.Held());
    EXPECT_TRUE(WindowClassExists("TFrm_Tamiro"));
    // The claim falls back to the lock file in this user's own folder.
    EXPECT_TRUE(fs::exists(Own() + "/TFrm_Tamiro.lock"));
  }
  // Leaving the scope releases the claim, so the name is free again.
  EXPECT_FALSE(WindowClassExists("TFrm_Tamiro"));
  close(held);
}

// ---- lists from a Linux editor ----

TEST(ListEncodingTest, Utf8IsTakenOnlyWhenValidWithCharactersBeyondAscii) {
  // True only for valid UTF-8 holding at least one non-ASCII character: pure ASCII is valid but
  // false, a single GBK line among UTF-8 ones makes the whole false, and "cut short" keeps two of
  // the three bytes of a CJK character.
  struct Case {
    const char* name;
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"UTF-8 ring modes", "FNxfs=每天都响\nFNxfs=只响一次\nFNxfs=周一到五\nFNxfs=周末\n", true},
      {"ASCII only", "[0]\r\nFDatetime=07:00:00\r\n", false},
      {"GBK ring modes", Utf8ToGbk("FNxfs=每天都响"), false},
      {"GBK of each mode alone", Utf8ToGbk("只响一次"), false},
      {"GBK of 周末", Utf8ToGbk("周末"), false},
      {"mixed: a GBK line among UTF-8", "FNxfs=每天都响\n" + Utf8ToGbk("FNxfs=周末\n"), false},
      {"overlong slash", "\xC0\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"cut short", std::string("每").substr(0, 2), false},
      {"four-byte character", "\xF0\x9F\x98\x80", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsUtf8WithNonAscii(c.bytes), c.utf8);
  }
}

}  // namespace
