// The text of an ini file as sections and keys: parsing, lookup and the next text.
#include "platform/rtl/IniText.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string_view TrimView(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

void AppendLower(std::string& out, std::string_view text) {
  for (char c : text) out += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Section and key together, lower-cased; no name read from a line holds a
// line feed, so the pair cannot be mistaken for another.
std::string EntryKey(std::string_view section, std::string_view key) {
  std::string result;
  result.reserve(section.size() + key.size() + 1);
  AppendLower(result, section);
  result += '\n';
  AppendLower(result, key);
  return result;
}

// A value as read: trimmed, one pair of enclosing quotes removed.
std::string_view ValueOf(std::string_view text) {
  std::string_view value = TrimView(text);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value;
}

// A name that reads back as itself from a "[name]" or "name=" line.
bool PlainName(std::string_view name) {
  return !name.empty() && TrimView(name) == name && name.find_first_of("[]=\r\n") == std::string_view::npos;
}

std::string LowerName(std::string_view name) {
  std::string result;
  result.reserve(name.size());
  AppendLower(result, name);
  return result;
}

}  // namespace

std::string IniText::Text() const {
  if (!utf8_) return GbkToUtf8(bytes_);
  return std::string(std::string_view(bytes_).starts_with(kUtf8Mark) ? std::string_view(bytes_).substr(kUtf8Mark.size())
                                                                     : std::string_view(bytes_));
}

void IniText::Parse(std::string raw, IniEncoding encoding) {
  bytes_ = std::move(raw);
  // Decided for the whole file: one line that is not UTF-8 makes all of it GBK.
  utf8_ = encoding == IniEncoding::Utf8OrGbk && IsUtf8WithNonAscii(bytes_);
  const std::string text = Text();
  sections_.clear();
  firstSection_.clear();
  entries_.clear();
  // One entry per line at most; sizing the tables once saves rehashing a big file.
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  entries_.reserve(lines);
  firstSection_.reserve(lines / 4 + 1);
  // Lines are counted exactly as SplitLines counts them, which BytesWith relies on.
  std::size_t lineIndex = 0;
  bool inFirst = false;
  std::string sectionKey;
  for (std::size_t start = 0; start < text.size(); ++lineIndex) {
    std::size_t lf = text.find('\n', start);
    std::size_t end = lf == std::string::npos ? text.size() : lf;
    std::string_view line(text.data() + start, end - start);
    start = lf == std::string::npos ? text.size() : lf + 1;

    std::string_view trimmed = TrimView(line);
    std::size_t close = trimmed.find(']');
    if (!trimmed.empty() && trimmed.front() == '[' && close != std::string_view::npos) {
      std::string name(TrimView(trimmed.substr(1, close - 1)));
      sectionKey = LowerName(name);
      inFirst = firstSection_.try_emplace(sectionKey, sections_.size()).second;
      sections_.push_back({std::move(name), lineIndex, lineIndex});
      continue;
    }
    std::size_t equals = trimmed.find('=');
    if (sections_.empty() || equals == std::string_view::npos) continue;
    sections_.back().lastKeyLine = lineIndex;
    if (!inFirst) continue;
    std::string_view value = ValueOf(trimmed.substr(equals + 1));
    entries_.try_emplace(EntryKey(sectionKey, TrimView(trimmed.substr(0, equals))),
                         Entry{std::string(value), lineIndex});
  }
  lineCount_ = lineIndex;
}

std::vector<std::string> IniText::SectionNames() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const Section& section : sections_) names.push_back(section.name);
  return names;
}

const std::string* IniText::Find(std::string_view section, std::string_view key) const {
  auto it = entries_.find(EntryKey(section, key));
  return it == entries_.end() ? nullptr : &it->second.value;
}

std::string IniText::BytesWith(const std::string& section, const std::string& key, const std::string& value) const {
  std::vector<std::string> lines = SplitLines(Text());
  std::string line = key + "=" + value;

  auto sectionIt = firstSection_.find(LowerName(section));
  if (sectionIt == firstSection_.end()) {
    lines.push_back("[" + section + "]");
    lines.push_back(std::move(line));
  } else if (auto entry = entries_.find(EntryKey(section, key)); entry != entries_.end()) {
    lines[entry->second.line] = std::move(line);
  } else {
    std::size_t after = sections_[sectionIt->second].lastKeyLine;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after + 1), std::move(line));
  }

  std::string text;
  for (const std::string& l : lines) {
    text += l;
    text += "\r\n";
  }
  return Utf8ToGbk(text);
}

// Writing the schedule adds key after key at the end of the file; rewriting the
// whole file for each would make arming many records slow in the square of
// their number. Such a line is appended instead, and the text grows with it.
std::optional<std::string> IniText::AppendedBytes(const std::string& section, const std::string& key,
                                                  const std::string& value) const {
  if (!PlainName(section) || !PlainName(key) || value.find_first_of("\r\n") != std::string::npos) return std::nullopt;
  if (utf8_) return std::nullopt;  // a GBK line must not join UTF-8 ones: the whole file is written anew
  if (!bytes_.empty() && bytes_.back() != '\n') return std::nullopt;
  auto sectionIt = firstSection_.find(LowerName(section));
  const bool newSection = sectionIt == firstSection_.end();
  if (!newSection) {
    if (sectionIt->second + 1 != sections_.size()) return std::nullopt;  // not the last section
    if (sections_.back().lastKeyLine + 1 != lineCount_) return std::nullopt;  // lines after its keys
    if (entries_.count(EntryKey(section, key))) return std::nullopt;  // a replacement
  }
  return Utf8ToGbk((newSection ? "[" + section + "]\r\n" : std::string()) + key + "=" + value + "\r\n");
}

void IniText::Appended(const std::string& section, const std::string& key, const std::string& value,
                       const std::string& bytes) {
  bytes_ += bytes;
  if (firstSection_.try_emplace(LowerName(section), sections_.size()).second) {
    sections_.push_back({section, lineCount_, lineCount_});
    ++lineCount_;
  }
  sections_.back().lastKeyLine = lineCount_;
  entries_.emplace(EntryKey(section, key), Entry{std::string(ValueOf(value)), lineCount_});
  ++lineCount_;
}
