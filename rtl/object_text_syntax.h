#pragma once
// Lexical rules shared by the two directions of the component text form.

#include <string_view>

namespace object_text {

inline bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
inline bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// Letters, digits and "_", not starting with a digit (ASCII only, so that the text form
// stays plain ASCII).
inline bool IsIdentifier(std::string_view name) {
  if (name.empty() || !IsIdentStart(name[0]))
    return false;
  for (char c : name)
    if (!IsIdentChar(c))
      return false;
  return true;
}

// Identifiers joined by single dots ("Fill.Gradient.Point", "Form1.Button1").
inline bool IsDottedIdentifier(std::string_view name) {
  size_t start = 0;
  for (;;) {
    const size_t dot = name.find('.', start);
    if (!IsIdentifier(name.substr(start, dot - start)))
      return false;
    if (dot == std::string_view::npos)
      return true;
    start = dot + 1;
  }
}

// Longest line of a string or binary block before it continues on the next line.
constexpr size_t kLineLength = 64;

} // namespace object_text
