#pragma once
// Replacement pairs written as one text ("from:to, other:else") and their case-insensitive
// application. The text widget's Substitute and the data-binding core read the same form.
//
// The text is split at commas, and each piece at its first colon into a from and a to text
// (the to text is empty without a colon). Each side is trimmed and loses one double quote at its
// start and one at its end, so quotes keep blanks at the edges. Pairs with an empty from text
// are dropped. What follows the last comma counts only with two or more characters once
// trimmed, so a stray single character is ignored. A from text cannot hold a colon or a comma;
// a to text can hold colons.

#include "rtl/wide_string.h"

#include <vector>

struct TkpSubstitution {
  WideString from, to;
  bool operator==(const TkpSubstitution &) const = default;
};

std::vector<TkpSubstitution> ParseSubstitutions(WideStringView value);

// Text with every occurrence of each pair's from text, in the order of the list and ignoring
// case, replaced by its to text. A blank text is returned unchanged.
WideString ApplySubstitutions(WideString text, const std::vector<TkpSubstitution> &pairs);
