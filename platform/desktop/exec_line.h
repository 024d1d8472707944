#pragma once
// Command lines in the form of a desktop entry's Exec key: arguments separated by blanks, an
// argument with reserved characters in double quotes, where '"', '`', '$' and '\' are escaped
// with a backslash. Field codes (%f, %u, ...) stand for files and are dropped when a line is
// split without files; "%%" is a literal percent sign.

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

// Splits a command line into arguments, removing quotes and escapes, dropping field codes and
// turning "%%" into "%". False (and Out empty) for an unterminated quote or an empty line.
bool split_exec_line(std::string_view line, std::vector<std::string> &out);

// A text as it must be written as a value in a desktop entry file, where '\' itself, newlines,
// tabs and a leading blank are escaped once more.
std::string escape_key_file_value(std::string_view value);

} // namespace plat
