// Starting with the desktop: how this run was started, and the state of the kept session that
// lives as long as the process.
#pragma once

#include <string>

// Started by the user, or by the desktop at login through the autostart entry ("--autostart").
enum class StartKind { ByUser, AtLogin };

// "--autostart" among the arguments; every other argument is ignored.
StartKind StartKindOf(int argc, char** argv);

// Back to a fresh process's state, started as given (each test starts as one).
void ResetSession(StartKind kind);

// The program file the autostart entry starts: this copy, in the program folder it runs from;
// empty when the system cannot tell.
std::string AutostartProgram();
