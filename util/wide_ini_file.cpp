/*
 * Parses ini text into a list of sections, each with its lines in file order, and turns that list
 * back into text. Two levels of index sit on top: folded section name to position in m_sections,
 * and folded key to the first line holding it. Reads go through find_section and find_line, writes
 * through WriteString, and an index must be renewed whenever the positions it holds shift. Loading
 * replaces the contents held before; changes stay in memory until UpdateFile is called.
 */
#include "util/wide_ini_file.h"

#include "rtl/file_stream.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "util/text_file.h"

namespace {

// Both indexes are filled and searched with this form, so inserting and finding must use the same
// folding.
WideString Fold(WideStringView text) { return WideLowerCase(text); }

// Calls Fn for every line of Text; CR LF, CR and LF all end a line.
template <typename Fn> void ForEachLine(WideStringView text, Fn &&fn) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
      ++end;
    fn(text.substr(start, end - start));
    // CR LF counts as one end; without this step "a\r\nb" would give an empty line between a and
    // b.
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
      ++end;
    start = end + 1;
  }
}

WideString OneLine(WideStringView text) {
  WideString out(text);
  for (WideChar &c : out)
    if (c == u'\r' || c == u'\n')
      c = u' ';
  return out;
}

// A section or key name as the file holds it: on one line and trimmed, as reading gives it.
WideString Name(WideStringView text) { return WideString(TrimView(OneLine(text))); }

} // namespace

TWideIniFile::TWideIniFile(WideString file_name) : m_file_name(std::move(file_name)) {
  std::string bytes;
  switch (ReadWholeFile(WideToUtf8(m_file_name), bytes)) {
  case TFileReadStatus::Ok:
    LoadFromBytes(bytes);
    m_load_result = LoadResult::Loaded;
    break;
  case TFileReadStatus::Missing:
    m_load_result = LoadResult::Missing;
    break;
  case TFileReadStatus::Failed:
    m_load_result = LoadResult::Unreadable;
    break;
  }
}

void TWideIniFile::LoadFromBytes(std::string_view bytes) {
  bool lossy = false;
  const WideString text = DecodeTextFile(bytes, &lossy);
  SetText(text);
  // SetText resets the flag through Clear, so it can be set only afterwards.
  m_lossy = lossy;
}

void TWideIniFile::Clear() {
  m_preamble.clear();
  m_sections.clear();
  m_section_index.clear();
  m_lossy = false;
}

void TWideIniFile::SetText(WideStringView text) {
  Clear();
  // Byte-order marks (and blanks) before the first line count for nothing: a file saved again by
  // a program that kept its mark as text begins with a second one. Were one kept, the saved file
  // would begin with it and read back without it.
  size_t start = 0;
  while (start < text.size() && (text[start] <= u' ' || text[start] == u'\uFEFF'))
    ++start;
  text.remove_prefix(start);
  // Points into m_sections, whose elements may move when a section is added; it stays usable
  // because the same step assigns it anew.
  Section *current = nullptr;
  ForEachLine(text, [&](WideStringView raw) {
    const WideStringView line = TrimView(raw);
    if (line.empty())
      return;
    if (line.front() == u'[') {
      // "[" up to the first "]"; the rest of the line (a comment, say) is no part of the name,
      // and an unclosed bracket still names the section.
      const WideStringView inside = line.substr(1, line.find(u']') - 1);
      // A name seen before gives the existing section, so its lines join those already there and
      // the repeated header disappears on saving.
      current = &section_for_write(TrimView(inside));
      return;
    }
    Line entry;
    const size_t eq = line.find(u'=');
    // The ";" test keeps "; a=b" a comment although it holds "=".
    if (line.front() == u';' || eq == WideStringView::npos) {
      entry.raw = true;
      entry.value = WideString(line);
    } else {
      entry.key = WideString(TrimView(line.substr(0, eq)));
      entry.value = WideString(TrimView(line.substr(eq + 1)));
    }
    // Keys before the first section are kept for saving only; no index holds them, so no read
    // finds them.
    if (!current) {
      m_preamble.push_back(entry.raw ? entry.value : entry.key + u"=" + entry.value);
      return;
    }
    // The size before push_back is the position this line will get; try_emplace leaves an earlier
    // equal key in place, so the first one wins.
    if (!entry.raw)
      current->index.try_emplace(Fold(entry.key), current->lines.size());
    current->lines.push_back(std::move(entry));
  });
}

WideString TWideIniFile::GetText() const {
  WideString out;
  auto add = [&out](WideStringView line) {
    out.append(line);
    out.append(u"\r\n");
  };
  for (const WideString &line : m_preamble)
    add(line);
  // Loading drops empty lines, so the one added here does not multiply over repeated saves.
  if (!m_preamble.empty())
    add(u"");
  for (const Section &section : m_sections) {
    add(u"[" + section.name + u"]");
    for (const Line &line : section.lines)
      add(line.raw ? line.value : line.key + u"=" + line.value);
    add(u"");
  }
  return out;
}

std::string TWideIniFile::SaveToBytes() const { return EncodeUtf16LeWithBom(GetText()); }

bool TWideIniFile::UpdateFile() const {
  if (m_file_name.empty())
    return false;
  // An exception while encoding or writing becomes false as well.
  try {
    return WriteFileAtomic(WideToUtf8(m_file_name), SaveToBytes());
  } catch (...) {
    return false;
  }
}

const TWideIniFile::Section *TWideIniFile::find_section(WideStringView name) const {
  const auto it = m_section_index.find(Fold(Name(name)));
  return it == m_section_index.end() ? nullptr : &m_sections[it->second];
}

TWideIniFile::Section &TWideIniFile::section_for_write(WideStringView name) {
  // The name must come already trimmed, as it is stored and folded as given. The returned
  // reference holds only until sections are added or erased.
  const auto [it, added] = m_section_index.try_emplace(Fold(name), m_sections.size());
  if (added) {
    m_sections.push_back({});
    m_sections.back().name = WideString(name);
  }
  return m_sections[it->second];
}

const TWideIniFile::Line *TWideIniFile::find_line(WideStringView section,
                                                  WideStringView key) const {
  const Section *s = find_section(section);
  if (!s)
    return nullptr;
  const auto it = s->index.find(Fold(Name(key)));
  return it == s->index.end() ? nullptr : &s->lines[it->second];
}

void TWideIniFile::reindex(Section &section) {
  section.index.clear();
  for (size_t i = 0; i < section.lines.size(); ++i)
    if (!section.lines[i].raw)
      section.index.try_emplace(Fold(section.lines[i].key), i);
}

bool TWideIniFile::SectionExists(WideStringView section) const {
  return find_section(section) != nullptr;
}

bool TWideIniFile::ValueExists(WideStringView section, WideStringView key) const {
  return find_line(section, key) != nullptr;
}

WideString TWideIniFile::ReadString(WideStringView section, WideStringView key,
                                    WideStringView def) const {
  const Line *line = find_line(section, key);
  return line ? line->value : WideString(def);
}

int32_t TWideIniFile::ReadInteger(WideStringView section, WideStringView key, int32_t def) const {
  const Line *line = find_line(section, key);
  int32_t value = def;
  return line && TryStrToInt(WideStringView(line->value), value) ? value : def;
}

bool TWideIniFile::ReadBool(WideStringView section, WideStringView key, bool def) const {
  // The default travels as 1 or 0; "2" reads as true, and a word such as "true" gives the default.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TWideIniFile::ReadFloat(WideStringView section, WideStringView key, double def) const {
  const Line *line = find_line(section, key);
  double value = def;
  return line && TryStrToFloat(WideStringView(line->value), value) ? value : def;
}

bool TWideIniFile::CanHoldKey(WideStringView key) {
  const WideString name = Name(key);
  return !name.starts_with(u'[') && !name.starts_with(u';') && name.find(u'=') == WideString::npos;
}

bool TWideIniFile::CanHoldSection(WideStringView section) {
  return Name(section).find(u']') == WideString::npos;
}

bool TWideIniFile::WriteString(WideStringView section, WideStringView key, WideStringView value) {
  // Both names are checked before section_for_write, which would otherwise leave a new empty
  // section behind for a refused key.
  if (!CanHoldSection(section) || !CanHoldKey(key))
    return false;
  Section &s = section_for_write(Name(section));
  const WideString name = Name(key);
  const WideString folded = Fold(name);
  WideString stored(TrimView(OneLine(value)));
  const auto it = s.index.find(folded);
  if (it != s.index.end()) {
    // Only the first of several equal keys changes, the one reads find; the key keeps its old
    // spelling.
    s.lines[it->second].value = std::move(stored);
    return true;
  }
  s.index.emplace(folded, s.lines.size());
  s.lines.push_back({name, std::move(stored), false});
  return true;
}

bool TWideIniFile::WriteInteger(WideStringView section, WideStringView key, int32_t value) {
  return WriteString(section, key, Utf8ToWide(IntToStr(value)));
}

bool TWideIniFile::WriteBool(WideStringView section, WideStringView key, bool value) {
  return WriteString(section, key, value ? u"1" : u"0");
}

bool TWideIniFile::WriteFloat(WideStringView section, WideStringView key, double value) {
  return WriteString(section, key, Utf8ToWide(FloatToStr(value)));
}

void TWideIniFile::DeleteKey(WideStringView section, WideStringView key) {
  const auto sit = m_section_index.find(Fold(Name(section)));
  if (sit == m_section_index.end())
    return;
  Section &s = m_sections[sit->second];
  const WideString folded = Fold(Name(key));
  if (!s.index.contains(folded))
    return;
  // Every equal key goes, or a later duplicate would come to light as the value; the erased lines
  // shift positions, hence the reindex.
  std::erase_if(s.lines, [&](const Line &l) { return !l.raw && Fold(l.key) == folded; });
  reindex(s);
}

void TWideIniFile::EraseSection(WideStringView section) {
  const auto sit = m_section_index.find(Fold(Name(section)));
  if (sit == m_section_index.end())
    return;
  m_sections.erase(m_sections.begin() + static_cast<std::ptrdiff_t>(sit->second));
  // Sections behind the erased one move down by one, so their stored positions are rebuilt.
  m_section_index.clear();
  for (size_t i = 0; i < m_sections.size(); ++i)
    m_section_index.emplace(Fold(m_sections[i].name), i);
}

std::vector<WideString> TWideIniFile::ReadSections() const {
  std::vector<WideString> names;
  for (const Section &s : m_sections)
    names.push_back(s.name);
  return names;
}

std::vector<WideString> TWideIniFile::ReadSection(WideStringView section) const {
  std::vector<WideString> keys;
  // Repeated keys are listed as often as they stand, and an unknown section gives an empty list.
  if (const Section *s = find_section(section))
    for (const Line &l : s->lines)
      if (!l.raw)
        keys.push_back(l.key);
  return keys;
}
