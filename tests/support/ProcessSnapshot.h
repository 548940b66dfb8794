// What a test may change for the whole process, taken when a fixture starts and put back when
// it ends, so no test hands its settings to the next: the program's test hooks, the date
// conventions, the environment, the current folder and the file-mode mask.
#pragma once

#include <memory>
#include <string>

#include "TestSupport.h"

// Saves on construction, restores on destruction. Every hook a test may set belongs here,
// so a new one is added once, not in each fixture that sets it.
class ProcessSnapshot {
 public:
  ProcessSnapshot();
  ~ProcessSnapshot();
  ProcessSnapshot(const ProcessSnapshot&) = delete;
  ProcessSnapshot& operator=(const ProcessSnapshot&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

// A fresh home for a run of the main window, in a new folder "/tmp/<prefix>-XXXXXX": the
// program's folder "prog/", the work folder "work" (made current, where the log lands), the
// settings under "config" and the runtime folder "run" (the environment pointed at them, and
// the per-user data folder at "data", made when the program first asks for it). When it ends
// the process is as it was before (a ProcessSnapshot) and the folder is gone.
class WindowHome {
 public:
  explicit WindowHome(const std::string& prefix);

  const std::string& Root() const { return folder_.Path(); }
  // The program's folder, ending in "/".
  std::string ProgramDir() const { return Root() + "/prog/"; }
  std::string WorkDir() const { return Root() + "/work"; }

 private:
  TempFolder folder_;
  // Made after the folder and ended before it is removed, so the current folder is back first.
  ProcessSnapshot snapshot_;
};
