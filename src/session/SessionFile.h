// The kept session file: the whole record list, each row with its tick, and whether the schedule
// was started, kept while the program starts with the desktop. It is a record-list file as "保存"
// writes one (GBK, CR LF, a section "[row]" per record), followed by one section of our own.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "records/AlarmRecord.h"

class TListView;

struct KeptSession {
  std::vector<AlarmRecord> Records;
  bool Started = false;
};

// A kept file that cannot be used; what() is the reason, for the user.
class SessionUnreadable : public std::runtime_error {
 public:
  SessionUnreadable(const std::string& reason, bool missing) : std::runtime_error(reason), Missing(missing) {}
  bool Missing;  // there is no file at all, so nothing to set aside
};

// $XDG_DATA_HOME/tamiro/session.List (else ~/.local/share/tamiro/session.List).
std::string SessionFilePath();

// The file's lines: the rows as "保存" writes them, then our section.
std::vector<std::string> SessionLines(const TListView& list, bool started);
// Replaces the file whole (its folder made when missing): a reader, or a process killed in the
// middle, finds the old file or the new one. Throws EFCreateError naming the file and the reason.
void WriteSessionFile(const std::string& path, const std::vector<std::string>& lines);

// Reads the file back. A file that is missing, cannot be read, is not GBK or is not laid out as
// we write it (rows "0", "1", … in order, then our section with "true" or "false") throws
// SessionUnreadable; a file we wrote is never taken for a part of one.
KeptSession ReadSessionFile(const std::string& path);

