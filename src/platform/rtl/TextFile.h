// Text files on disk: GBK, CR LF, no byte-order mark.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/FileReplace.h"

enum class OpenVariant {
  CreateIfMissing,  // append to the file, creating it empty when missing
  AppendOnly,       // append to an existing file; a missing one is an error
};

// The largest text file read whole (a record list, the schedule): far above any real list (a
// hundred thousand records take some 15 MB), so only a file that is no list is refused.
inline constexpr std::size_t kTextFileSizeLimit = std::size_t{128} << 20;

// Opens, writes one line with CR LF, closes. Throws EInOutError: "File not
// found" (2), "File access denied" (5), "I/O error %d" otherwise; a FIFO, block device or
// socket at the path is never opened for writing nor waited on (a character device such as
// /dev/null takes the line): EInOutError naming the file
// ("无法写入文件＂<absolute path>＂：它是一个管道（FIFO），不是普通文件。"). A line that
// cannot be converted to GBK throws EConvertError before the file is touched.
void AppendLine(const std::string& path, std::string_view line, OpenVariant variant);

// Replaces the file with the lines, each ended by CR LF. The new text goes to a
// temporary file beside it and is renamed over, so a failure leaves the old file.
// Throws EFCreateError "Cannot create file \"%s\". %s" (path, system reason).
void SaveLines(const std::string& path, const std::vector<std::string>& lines);

// Replaces the file with bytes already in their file form, the way SaveLines
// does (ReplaceFileWith: a temporary file that a killed save does not leave
// behind, one rename, the old file's permissions kept). Refuses a directory or
// a file this process may not write. Throws EFCreateError.
void ReplaceFileBytes(const std::string& path, std::string_view bytes, SyncMode sync);

// Whole file as UTF-8 lines; a missing file gives no lines. Other failures
// throw EInOutError as AppendLine does (a file that is no regular file, or one over
// kTextFileSizeLimit, named: "无法读取文件＂…＂：…。"), bytes that are no GBK EConvertError.
std::vector<std::string> LoadLines(const std::string& path);
bool FileExists(const std::string& path);
bool DeleteFile(const std::string& path);
