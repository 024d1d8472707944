#pragma once
// Command lines in the form of a desktop entry's Exec key: arguments separated by blanks, an
// argument with reserved characters in double quotes, where '"', '`', '$' and '\' are escaped
// with a backslash. Field codes stand for files (%f, %F, %u, %U, dropped when a line is split
// without files) or for the entry itself (%c its name, %i "--icon" and its icon, %k its file);
// "%%" is a literal percent sign.

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The argument as it must appear in a command line: unchanged when it needs no quoting, else
// in double quotes with the four characters escaped; a literal '%' is doubled. An empty
// argument becomes "".
std::string quote_exec_argument(std::string_view argument);
// The arguments quoted and joined with single blanks.
std::string join_exec_arguments(const std::vector<std::string> &arguments);

// What the entry's own field codes stand for.
struct ExecFields {
  std::string name;     // %c: the entry's Name in the user's language
  std::string icon;     // %i: two arguments, "--icon" and this; nothing when empty
  std::string location; // %k: the entry's file
};

// Splits a command line into arguments, removing quotes and escapes, filling in the entry's
// field codes from Fields, dropping the others (an argument made only of them disappears) and
// turning "%%" into "%". False (and Out empty) for an unterminated quote or an empty line.
bool split_exec_line(std::string_view line, const ExecFields &fields,
                     std::vector<std::string> &out);
bool split_exec_line(std::string_view line, std::vector<std::string> &out);

// A text as it must be written as a value in a desktop entry file, where '\' itself, newlines,
// tabs and a leading blank are escaped once more.
std::string escape_key_file_value(std::string_view value);

} // namespace plat
