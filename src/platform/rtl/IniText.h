// The text of an ini file as sections and keys, knowing nothing of files: parsed from a file's
// bytes, looked up, and changed into the bytes the file should hold next. TIniFile
// (rtl/IniFile.h) keeps one for each file and decides when to read the file again.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Files are GBK; IniEncoding::Utf8OrGbk (record lists, which a Linux text editor saves as
// UTF-8) takes bytes that are valid UTF-8 holding characters beyond ASCII as UTF-8 (a leading
// byte-order mark dropped), any other as GBK. What is written is always GBK.
enum class IniEncoding { Gbk, Utf8OrGbk };

class IniText {
 public:
  // "[name]" opens a section, key=value lines follow; other lines are kept and skipped. Throws
  // EConvertError while the bytes are read as GBK and are no GBK.
  void Parse(std::string bytes, IniEncoding encoding = IniEncoding::Gbk);
  // The bytes as parsed, with what was appended since.
  const std::string& Bytes() const { return bytes_; }

  // Section names in the text's order.
  std::vector<std::string> SectionNames() const;
  // The first section of the name and in it the first key of the name, both without regard to
  // case: its value trimmed and one pair of enclosing quotes removed; null when missing.
  const std::string* Find(std::string_view section, std::string_view key) const;

  // The whole new text (GBK, CR LF) with the key set: its value replaced, else the line added
  // after its section's last key, else the section added at the end.
  std::string BytesWith(const std::string& section, const std::string& key, const std::string& value) const;
  // The bytes that set the key by adding them at the end, when that is all it takes: a key
  // new to the last section and nothing after that section's keys, or a section new to the
  // text; names and value that read back as themselves; a GBK text ending in a line break.
  // Nothing otherwise, and the whole text is written anew (BytesWith).
  std::optional<std::string> AppendedBytes(const std::string& section, const std::string& key,
                                           const std::string& value) const;
  // Takes in the bytes AppendedBytes gave for the key, once they reached the file.
  void Appended(const std::string& section, const std::string& key, const std::string& value,
                const std::string& bytes);

 private:
  struct Section {
    std::string name;
    std::size_t headerLine;
    std::size_t lastKeyLine;  // the header line while the section has no keys
  };
  struct Entry {
    std::string value;
    std::size_t line;
  };
  // The text in UTF-8, as Parse read it.
  std::string Text() const;

  std::string bytes_;  // the file as read, to tell a real change from a repeated time
  bool utf8_ = false;  // read as UTF-8 (a record list from a Linux editor), not GBK
  std::vector<Section> sections_;
  std::unordered_map<std::string, std::size_t> firstSection_;  // lower name → index
  // Keys of the first section of each name only; the first line of a key wins.
  std::unordered_map<std::string, Entry> entries_;
  std::size_t lineCount_ = 0;  // as SplitLines counts them
};
