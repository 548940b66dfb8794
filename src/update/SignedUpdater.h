// What a release's signature over its updater covers: the updater together with the date it is
// published under, so an old release's updater cannot be offered as a newer one. The program and
// tools/tamiro_sign both build the message here; this header needs nothing but the standard library.
//
// The signed message, byte by byte:
//   "Tamiro updater release" (22 ASCII bytes), one byte 0x00;
//   the published date "YYYY-MM-DD HH:MM:SS" (19 ASCII bytes: zero-padded, 24-hour, the local
//   time as the updater's page writes it), one byte 0x00;
//   the updater's bytes, exactly as served.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kUpdaterSignatureContext{"Tamiro updater release\0", 23};
inline constexpr char kUpdaterSignatureSeparator = '\0';

// The date in the message's one text form; nullopt for a date outside years 1–9999 or a field
// out of its range.
inline std::optional<std::string> ReleaseDateText(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 59)
    return std::nullopt;
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return std::string(text);
}

inline std::string UpdaterSignedMessage(std::string_view dateText, std::string_view updater) {
  std::string message;
  message.reserve(kUpdaterSignatureContext.size() + dateText.size() + 1 + updater.size());
  message.append(kUpdaterSignatureContext);
  message.append(dateText);
  message.push_back(kUpdaterSignatureSeparator);
  message.append(updater);
  return message;
}
