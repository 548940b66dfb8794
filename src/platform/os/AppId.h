// The name the desktop knows the program by: its menu entry, icons, metadata and sound stream.
#pragma once

// The id of the desktop entry (com.example.Tamiro.desktop), which is also the icons' name.
inline constexpr const char* kDesktopEntryId = "com.example.Tamiro";
// The program's own name, as assistive tools and notifications name it (the window class,
// TFrm_Tamiro, is only for finding the running copy).
inline constexpr const char* kProgramName = "Velora";
// The program's key in the settings store, under HKEY_USERS: its switches and the stored date.
inline constexpr const char* kSettingsKey = ".DEFAULT\\Software\\Korvelund\\Tamiro";
