// Text files: the two append variants and their errors, atomic saving, loading.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Path.h"
#include "platform/rtl/TextFile.h"

namespace {

namespace fs = std::filesystem;

using TextFileTest = ScratchFolderTest;

// Makes any write past the limit fail with EFBIG, even for root, and restores
// the limit and the signal on leaving the scope.
class FileSizeLimit {
 public:
  // Only the soft limit is lowered. With SIGXFSZ ignored, a write past the limit fails with EFBIG
  // instead of killing the process.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

struct IoFailure {
  std::string message;
  int code;
};

// Returns nullopt when the append succeeds; exceptions other than EInOutError, such as
// EConvertError, propagate to the caller.
std::optional<IoFailure> AppendFailure(const std::string& path, const std::string& line,
                                       OpenVariant variant) {
  try {
    AppendLine(path, line, variant);
  } catch (const EInOutError& e) {
    return IoFailure{e.what(), e.ErrorCode};
  }
  return std::nullopt;
}

// Folders come from settings and the environment with or without a final slash; the path
// never doubles it, and an empty folder stands for the root.
TEST(JoinPathTest, OneSlashBetweenFolderAndName) {
  const struct {
    const char* folder;
    const char* name;
    const char* path;
  } cases[] = {
      {"/a", "b", "/a/b"},     {"/a/", "b", "/a/b"},         {"/a", "", "/a/"},
      {"", "b", "/b"},         {"/", "b.reg", "/b.reg"},     {"/a/b", ".c/d", "/a/b/.c/d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
    EXPECT_EQ(JoinPath(c.folder, c.name), c.path);
  }
}

// The first call creates the file; each line is converted and ends in CR LF, so the expected bytes
// are written out raw.
TEST_F(TextFileTest, CreateIfMissingCreatesThenAppendsGbkLines) {
  const std::string log = PathOf("Tamiro.Log");
  AppendLine(log, "【2006-1-18】", OpenVariant::CreateIfMissing);
  AppendLine(log, "[2006-01-18 21:15:00] ok", OpenVariant::CreateIfMissing);
  EXPECT_EQ(Read(log), "\xA1\xBE" "2006-1-18\xA1\xBF\r\n[2006-01-18 21:15:00] ok\r\n");
}

// AppendOnly refuses a missing file with code 2 and, unlike CreateIfMissing, leaves it missing;
// once the file exists it appends.
TEST_F(TextFileTest, AppendOnlyNeedsTheFile) {
  const std::string log = PathOf("Tamiro.Log");
  auto failure = AppendFailure(log, "tick", OpenVariant::AppendOnly);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "File not found");
  EXPECT_EQ(failure->code, 2);
  EXPECT_FALSE(fs::exists(log));

  Write(log, "old\r\n");
  AppendLine(log, "tick", OpenVariant::AppendOnly);
  EXPECT_EQ(Read(log), "old\r\ntick\r\n");
}

// Both variants report alike. A folder at the path gets its own text and code 5, while other
// system errors such as ENOTDIR come through as "I/O error N" with code N.
TEST_F(TextFileTest, ErrorTextsOfBothVariants) {
  fs::create_directory(PathOf("Tamiro.Log"));  // a folder where the file should be
  Write(PathOf("plain"), "x");
  struct Case {
    std::string path;
    std::string message;
    int code;
  };
  const Case cases[] = {
      {PathOf("Tamiro.Log"), "File access denied", 5},
      {PathOf("plain/Tamiro.Log"), "I/O error 20", 20},  // ENOTDIR
  };
  for (const Case& c : cases) {
    for (OpenVariant variant : {OpenVariant::CreateIfMissing, OpenVariant::AppendOnly}) {
      SCOPED_TRACE(c.path + (variant == OpenVariant::AppendOnly ? " append-only" : " create"));
      auto failure = AppendFailure(c.path, "line", variant);
      ASSERT_TRUE(failure);
      EXPECT_EQ(failure->message, c.message);
      EXPECT_EQ(failure->code, c.code);
    }
  }
}

// /dev/full opens but every write fails with ENOSPC, so this reaches the write error path.
TEST_F(TextFileTest, FailedWriteIsAnIoErrorWithTheSystemCode) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  auto failure = AppendFailure("/dev/full", "line", OpenVariant::AppendOnly);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "I/O error 28");  // ENOSPC
  EXPECT_EQ(failure->code, 28);
}

// The line is converted before any file is opened, so an unconvertible character neither creates
// nor changes a file.
TEST_F(TextFileTest, UnconvertibleLineTouchesNoFile) {
  const std::string fresh = PathOf("fresh.Log");
  EXPECT_THROW(AppendLine(fresh, "闹钟😀", OpenVariant::CreateIfMissing), EConvertError);
  EXPECT_FALSE(fs::exists(fresh));

  const std::string old = PathOf("old.Log");
  Write(old, "old\r\n");
  EXPECT_THROW(AppendLine(old, "闹钟😀", OpenVariant::AppendOnly), EConvertError);
  EXPECT_EQ(Read(old), "old\r\n");
}

TEST_F(TextFileTest, SaveLinesWritesGbkCrLfAndLeavesNoTemporary) {
  const std::string path = PathOf("x.Log");
  // 500 bytes is longer than the new text, so a leftover tail would show; an empty list then gives
  // an empty file, not a bare line end.
  Write(path, std::string(500, 'z'));
  SaveLines(path, {"【2006-1-18】", "", "abc"});
  EXPECT_EQ(Read(path), "\xA1\xBE" "2006-1-18\xA1\xBF\r\n\r\nabc\r\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"x.Log"});

  SaveLines(path, {});
  EXPECT_EQ(Read(path), "");
}

TEST_F(TextFileTest, SaveLinesKeepsThePermissionsOfTheFileItReplaces) {
  const std::string path = PathOf("x.List");
  Write(path, "old");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  SaveLines(path, {"new"});
  // Masking with perms::all compares only the permission bits, not the file type.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Returns the EFCreateError text or "no error"; other exception types propagate.
std::string CreateErrorOf(const std::string& path, const std::vector<std::string>& lines) {
  try {
    SaveLines(path, lines);
  } catch (const EFCreateError& e) {
    return e.what();
  }
  return "no error";
}

TEST_F(TextFileTest, SaveLinesRefusesAFolderAndAMissingFolder) {
  const std::string folder = PathOf("x.Log");
  fs::create_directory(folder);
  // The message quotes the path in double quotes and appends the system text; the folder stays
  // empty and nothing is left beside it.
  EXPECT_EQ(CreateErrorOf(folder, {"a"}), "Cannot create file \"" + folder + "\". Is a directory");
  EXPECT_EQ(Entries(), std::vector<std::string>{"x.Log"});
  EXPECT_TRUE(fs::is_empty(folder));

  const std::string inMissing = PathOf("missing/x.Log");
  EXPECT_EQ(CreateErrorOf(inMissing, {"a"}),
            "Cannot create file \"" + inMissing + "\". No such file or directory");
}

TEST_F(TextFileTest, FailedSaveLeavesTheOldFileWhole) {
  const std::string path = PathOf("x.Log");
  Write(path, "old\r\n");
  // 100 lines of 52 bytes, 5200 in all, exceed the 1024-byte limit, so the write fails partway;
  // the limit's scope ends before the checks, so reading is not affected.
  const std::vector<std::string> lines(100, std::string(50, 'n'));
  std::string error;
  {
    FileSizeLimit limit(1024);
    error = CreateErrorOf(path, lines);
  }
  EXPECT_EQ(error, "Cannot create file \"" + path + "\". File too large");
  EXPECT_EQ(Read(path), "old\r\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"x.Log"});

  // The whole text is converted before writing, so a bad second line still leaves the old file and
  // no temporary.
  EXPECT_THROW(SaveLines(path, {"fine", "闹钟😀"}), EConvertError);
  EXPECT_EQ(Read(path), "old\r\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"x.Log"});
}

TEST_F(TextFileTest, LoadLinesReadsGbkWithEitherLineEnd) {
  const std::string path = PathOf("a.List");
  Write(path, "\xC4\xD6\xD6\xD3\r\n\r\nb\nlast");
  // Lines split at CR LF or LF, an empty line is kept and a last line without an end still counts;
  // a missing file gives no lines, a folder an EInOutError.
  EXPECT_EQ(LoadLines(path), (std::vector<std::string>{"闹钟", "", "b", "last"}));
  EXPECT_TRUE(LoadLines(PathOf("missing.List")).empty());
  EXPECT_THROW(LoadLines(dir_.string()), EInOutError);
}

TEST_F(TextFileTest, SavedLinesLoadBack) {
  const std::string path = PathOf("round.List");
  const std::vector<std::string> lines{"[0]", "FNxfs=每天都响", "FShijian=提醒：喝水！", ""};
  SaveLines(path, lines);
  EXPECT_EQ(LoadLines(path), lines);
}

TEST_F(TextFileTest, ExistsAndDelete) {
  const std::string path = PathOf("a");
  Write(path, "");
  fs::create_directory(PathOf("d"));
  EXPECT_TRUE(FileExists(path));
  // FileExists is false for a folder; DeleteFile returns false once the file is gone.
  EXPECT_FALSE(FileExists(PathOf("d")));
  EXPECT_FALSE(FileExists(PathOf("none")));
  EXPECT_TRUE(DeleteFile(path));
  EXPECT_FALSE(DeleteFile(path));
  EXPECT_FALSE(FileExists(path));
}

}  // namespace
