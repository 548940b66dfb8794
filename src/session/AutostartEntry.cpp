// The autostart entry: its place, its text and its Exec line.
#include "session/AutostartEntry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/os/AppId.h"
#include "platform/os/FileLayout.h"
#include "platform/rtl/FileIo.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/Path.h"

namespace {

std::string ConfigHome() {
  // A relative $XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
  const char* value = std::getenv("XDG_CONFIG_HOME");
  if (value && value[0] == '/') return value;
  return JoinPath(SystemFolderFacts().Home, ".config");
}

// The characters that make the desktop-entry rules ask for a quoted argument.
bool NeedsQuotes(char c) { return std::strchr(" \t\"'\\><~|&;$*?#()`", c) != nullptr; }

}  // namespace

std::string AutostartEntryPath() { return JoinPath(ConfigHome(), std::string("autostart/") + kDesktopEntryId + ".desktop"); }

std::string DesktopExecProgram(const std::string& program) {
  if (program.empty()) return "";
  bool quote = false;
  for (char c : program) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "";
    quote = quote || NeedsQuotes(c);
  }
  std::string argument;
  if (quote) argument += '"';
  for (char c : program) {
    // Inside quotes, the shell's specials are backslash-escaped; then the string value's own
    // rule doubles every backslash, so a literal backslash becomes four.
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) argument += "\\\\";
    if (c == '\\') argument += "\\\\";
    else if (c == '%') argument += "%%";  // a field code otherwise
    else argument += c;
  }
  if (quote) argument += '"';
  return argument;
}

std::string AutostartEntryText(const std::string& program) {
  std::string exec = DesktopExecProgram(program);
  if (exec.empty()) return "";
  return std::string("[Desktop Entry]\n") +
         "Type=Application\n"
         "Name=Velora 电子闹钟\n"
         "Comment=登录时在托盘中启动，恢复上次的闹钟列表\n"
         "Exec=" + exec + " " + kAutostartArgument + "\n" +
         "Icon=" + kDesktopEntryId + "\n" +
         "Terminal=false\n"
         "StartupNotify=false\n";
}

std::string WriteAutostartEntry(const std::string& path, const std::string& program) {
  if (program.empty()) return "无法得知程序文件所在的位置";
  std::string text = AutostartEntryText(program);
  if (text.empty()) return "程序所在的路径含有控制字符，无法写进启动项：" + program;
  const std::string folder = path.substr(0, path.rfind('/'));
  for (std::size_t i = 1; i <= folder.size(); ++i)
    if (i == folder.size() || folder[i] == '/') ::mkdir(folder.substr(0, i).c_str(), 0700);
  if (int error = ReplaceFileWith(path, text, SyncMode::SyncToDisk, 0644)) return std::strerror(error);
  return "";
}

std::string RemoveAutostartEntry(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return std::strerror(errno);
  NoteFileChanged();
  return "";
}
