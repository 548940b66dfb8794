// The kept session file: written whole in the record-list format, read back strictly.
#include "session/SessionFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os/FileLayout.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileIo.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Text.h"
#include "platform/rtl/TextFile.h"
#include "platform/vcl/ListView.h"

namespace {

[[noreturn]] void Unreadable(const std::string& reason) { throw SessionUnreadable(reason, false); }

}  // namespace

std::string SessionFilePath() { return PerUserDataFolder(SystemFolderFacts()) + "session.List"; }

std::vector<std::string> SessionLines(const TListView& list, bool started) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(list.Count()) * 6 + 2);
  for (int i = 0; i < list.Count(); ++i) AlarmRecord::FromRow(*list.Item(i)).AddListLines(lines, i);
  lines.push_back("[" + SessionKey::kSection + "]");
  lines.push_back(SessionKey::kStarted + (started ? "=true" : "=false"));
  return lines;
}

void WriteSessionFile(const std::string& path, const std::vector<std::string>& lines) {
  MakePerUserFolder(path.substr(0, path.rfind('/') + 1));  // one that cannot be made: the write says why
  SaveLines(path, lines);
}

KeptSession ReadSessionFile(const std::string& path) {
  // Opened first for the reason the user is told: the ini reader takes any failure for no file.
  // Never waiting on a FIFO; a folder keeps the system's own reason, as other refusals their text.
  FileProblem problem;
  const int fd = OpenRegularFile(path, O_RDONLY | O_CLOEXEC, problem, 0, kTextFileSizeLimit);
  if (fd < 0) {
    if (problem.refusal == FileRefusal::SystemError && problem.error == ENOENT)
      throw SessionUnreadable("文件不存在", true);
    const bool systemReason = problem.refusal == FileRefusal::SystemError || problem.refusal == FileRefusal::Directory;
    Unreadable(systemReason ? std::strerror(problem.error) : FileProblemText(problem));
  }
  ::close(fd);

  TIniFile file(path);
  TIniFile::ReadPass pass(file);
  std::vector<std::string> sections;
  try {
    sections = file.ReadSections();
  } catch (const EConvertError&) {
    Unreadable("文件不是 GBK 编码的文本");
  }
  // Our section comes last, so a file that lacks it is not one we wrote whole.
  if (sections.empty() || sections.back() != SessionKey::kSection) Unreadable("文件内容不完整");
  const std::string started = file.ReadString(SessionKey::kSection, SessionKey::kStarted);
  if (started != "true" && started != "false") Unreadable("文件内容不完整");

  KeptSession kept;
  kept.Started = started == "true";
  kept.Records.reserve(sections.size() - 1);
  for (std::size_t i = 0; i + 1 < sections.size(); ++i) {
    if (sections[i] != IntToStr(static_cast<long long>(i))) Unreadable("文件中的记录不是本程序保存的样子");
    kept.Records.push_back(AlarmRecord::FromListSection(file, sections[i]));
  }
  return kept;
}
