// The per-user autostart entry that has the desktop start the program at login, hidden to
// the tray, with the argument "--autostart".
#pragma once

#include <string>

// The argument the entry starts the program with.
inline constexpr const char* kAutostartArgument = "--autostart";

// $XDG_CONFIG_HOME/autostart/com.example.Tamiro.desktop, else ~/.config/autostart/…; read from
// the environment at every call.
std::string AutostartEntryPath();

// The program as the entry's Exec line names it: quoted and escaped by the desktop-entry rules
// when it holds a blank or another reserved character. Empty for a path those rules cannot
// carry (a control character).
std::string DesktopExecProgram(const std::string& program);

// The entry's text, a desktop entry (UTF-8, LF, as the desktop reads it) whose Exec starts the
// program with "--autostart". Empty when the program's path cannot be written in one.
std::string AutostartEntryText(const std::string& program);

// Writes the entry whole (its folder made when missing). "" when done, else the reason.
std::string WriteAutostartEntry(const std::string& path, const std::string& program);
// Removes the entry; a missing one is fine. "" when done, else the reason.
std::string RemoveAutostartEntry(const std::string& path);
