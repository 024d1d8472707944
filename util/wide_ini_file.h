#pragma once
// An ini file held wholly in memory, with the profile semantics of the system's ini files:
// sections and keys are found without regard to case, names and values are trimmed (when
// written too, so what is held in memory is what a reload gives), the first of two equal keys
// wins. A section line is "[" up to the first "]"; the rest of that line is ignored, and an
// unclosed "[C" names section C. Lines that are not "key=value" (comments, stray text) are kept and
// written back where they were, so nothing a user wrote is lost by a save.
//
// Reading accepts UTF-16 (either byte order) and UTF-8 with their byte-order marks (a repeated
// mark is skipped too) and 8-bit text without one; writing always gives UTF-16 little-endian with a
// byte-order mark and CR LF line ends: "[Section]", "key=value" lines, and an empty line after each
// section. Not thread-safe; a const object may be read from several threads at once.

#include "rtl/wide_string.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TWideIniFile {
public:
  enum class LoadResult { Empty, Loaded, Missing, Unreadable };

  TWideIniFile() = default;
  // Reads the file (UTF-8 path); a missing or unreadable file gives an empty ini.
  explicit TWideIniFile(WideString file_name);

  const WideString &FileName() const { return m_file_name; }
  LoadResult loadResult() const { return m_load_result; }
  // True when the file's bytes could not all be kept as text (bad UTF-8, an odd UTF-16 byte).
  bool lossyLoad() const { return m_lossy; }

  // Replaces the contents with the decoded bytes of a file.
  void LoadFromBytes(std::string_view bytes);
  void SetText(WideStringView text);
  // The whole file as it would be written.
  WideString GetText() const;
  std::string SaveToBytes() const;
  // Writes the file atomically; false when that failed (the old file is then untouched).
  bool UpdateFile() const;

  bool SectionExists(WideStringView section) const;
  bool ValueExists(WideStringView section, WideStringView key) const;
  // The trimmed value, or Default when the key is missing.
  WideString ReadString(WideStringView section, WideStringView key, WideStringView def) const;
  // Decimal or "$"/"0x" hexadecimal; Default when missing or unreadable.
  int32_t ReadInteger(WideStringView section, WideStringView key, int32_t def) const;
  // An integer; non-zero is true. Default when missing or unreadable.
  bool ReadBool(WideStringView section, WideStringView key, bool def) const;
  double ReadFloat(WideStringView section, WideStringView key, double def) const;

  // Whether a name, trimmed, can be written so that a reload finds it again: a key may not
  // begin with "[" (a section line) or ";" (a comment) nor hold "=" (the value's start); a
  // section name may not hold "]" (the end of its line's name).
  static bool CanHoldKey(WideStringView key);
  static bool CanHoldSection(WideStringView section);

  // Adds the section and key when missing. Line breaks in a value become blanks, so a value can
  // never add lines of its own, and the value is trimmed, as a reload would trim it. A name that
  // the file cannot hold (above) is refused: false, and nothing changes.
  bool WriteString(WideStringView section, WideStringView key, WideStringView value);
  bool WriteInteger(WideStringView section, WideStringView key, int32_t value);
  bool WriteBool(WideStringView section, WideStringView key, bool value);    // "1" / "0"
  bool WriteFloat(WideStringView section, WideStringView key, double value); // FloatToStr

  // Removes every line of the key; the section stays, even when empty.
  void DeleteKey(WideStringView section, WideStringView key);
  void EraseSection(WideStringView section);
  void Clear();

  std::vector<WideString> ReadSections() const;
  std::vector<WideString> ReadSection(WideStringView section) const; // keys in order

private:
  struct Line {
    WideString key;
    WideString value;
    bool raw = false; // kept verbatim in Value
  };
  struct Section {
    WideString name;
    std::vector<Line> lines;
    std::unordered_map<WideString, size_t> index; // folded key -> first line
  };

  const Section *find_section(WideStringView name) const;
  Section &section_for_write(WideStringView name);
  const Line *find_line(WideStringView section, WideStringView key) const;
  static void reindex(Section &section);

  WideString m_file_name;
  LoadResult m_load_result = LoadResult::Empty;
  bool m_lossy = false;
  std::vector<WideString> m_preamble; // lines before the first section
  std::vector<Section> m_sections;
  std::unordered_map<WideString, size_t> m_section_index; // folded name -> section
};
