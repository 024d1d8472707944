/*
 * Converts between argument lists and Exec command lines, and escapes text for the key file that
 * holds them. Quoting and key-file escaping are two layers: a line is first built with
 * quote_exec_argument or join_exec_arguments, then passed through escape_key_file_value when
 * written. Splitting expects the key-file layer to be undone already; it removes the quotes first
 * and fills in field codes afterwards.
 */
#include "platform/desktop/exec_line.h"

namespace plat {
namespace {

// Characters that force an argument into quotes. The percent sign is not among them, since it is
// doubled whether or not there are quotes.
bool IsReserved(char c) {
  switch (c) {
  case ' ':
  case '\t':
  case '\n':
  case '"':
  case '\'':
  case '\\':
  case '>':
  case '<':
  case '~':
  case '|':
  case '&':
  case ';':
  case '$':
  case '*':
  case '?':
  case '#':
  case '(':
  case ')':
  case '`':
    return true;
  default:
    return false;
  }
}

// Fills in the field codes of one argument and appends what it becomes to Out: nothing when
// it was made only of codes that stand for nothing here, two arguments where %i stands for
// "--icon" and the icon.
void ExpandFieldCodes(const std::string &argument, const ExecFields &fields,
                      std::vector<std::string> &out) {
  std::string current;
  bool had_code = false, has_text = false;
  for (size_t i = 0; i < argument.size(); ++i) {
    // A lone percent sign at the end has no code after it and is kept as text.
    if (argument[i] != '%' || i + 1 == argument.size()) {
      current.push_back(argument[i]);
      has_text = true;
      continue;
    }
    switch (const char code = argument[++i]) {
    case '%':
      current.push_back('%');
      has_text = true;
      break;
    case 'c':
      current += fields.name;
      had_code = true;
      break;
    case 'k':
      current += fields.location;
      had_code = true;
      break;
    case 'i':
      had_code = true;
      if (!fields.icon.empty()) {
        // Whatever came before goes out with "--icon", and the icon starts the next argument: "%i"
        // with icon "app" becomes "--icon" and "app".
        out.push_back(current + "--icon");
        current = fields.icon;
        has_text = false;
      }
      break;
    default: // files, deprecated and unknown codes
      (void)code;
      had_code = true;
    }
  }
  // An argument that was empty from the start, written as "", had no code and is kept. One that
  // came out empty because of its codes, such as "%f", is dropped.
  if (has_text || !current.empty() || !had_code)
    out.push_back(std::move(current));
}

} // namespace

std::string quote_exec_argument(std::string_view argument) {
  // An empty argument has to be quoted, or it would vanish between the blanks. Otherwise "a b"
  // gains quotes, while "50%" becomes 50%% without them.
  bool plain = !argument.empty();
  for (char c : argument)
    plain = plain && !IsReserved(c);
  std::string out = plain ? "" : "\"";
  for (char c : argument) {
    if (!plain && (c == '"' || c == '`' || c == '$' || c == '\\'))
      out.push_back('\\');
    if (c == '%')
      out.push_back('%');
    out.push_back(c);
  }
  if (!plain)
    out.push_back('"');
  return out;
}

std::string join_exec_arguments(const std::vector<std::string> &arguments) {
  std::string out;
  for (const std::string &a : arguments) {
    // The line is empty only before the first argument, because even an empty argument adds two
    // quote characters.
    if (!out.empty())
      out.push_back(' ');
    out += quote_exec_argument(a);
  }
  return out;
}

bool split_exec_line(std::string_view line, std::vector<std::string> &out) {
  return split_exec_line(line, ExecFields{}, out);
}

bool split_exec_line(std::string_view line, const ExecFields &fields,
                     std::vector<std::string> &out) {
  out.clear();
  std::vector<std::string> args;
  std::string current;
  // Tells an empty quoted argument, which must be kept, from a mere run of blanks.
  bool in_argument = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (in_argument)
        args.push_back(std::move(current));
      current.clear();
      in_argument = false;
      continue;
    }
    in_argument = true;
    if (c == '"') {
      for (++i;; ++i) {
        if (i >= line.size())
          return false;
        if (line[i] == '"')
          break;
        // Inside double quotes a backslash disappears only before these four characters; before
        // another character, as in "a\b", it stays in the argument.
        if (line[i] == '\\' && i + 1 < line.size() &&
            (line[i + 1] == '"' || line[i + 1] == '`' || line[i + 1] == '$' || line[i + 1] == '\\'))
          ++i;
        current.push_back(line[i]);
      }
    } else if (c == '\'') { // single quotes, as a shell reads them
      const size_t end = line.find('\'', i + 1);
      if (end == std::string_view::npos)
        return false;
      current.append(line.substr(i + 1, end - i - 1));
      i = end;
    } else if (c == '\\' && i + 1 < line.size()) {
      current.push_back(line[++i]);
    } else {
      current.push_back(c);
    }
  }
  if (in_argument)
    args.push_back(std::move(current));
  // Codes are filled in after splitting, so a name with blanks stays in one argument: "prog %c"
  // with the name "My App" gives two arguments, not three. A line of dropped codes alone leaves
  // out empty and fails.
  for (const std::string &a : args)
    ExpandFieldCodes(a, fields, out);
  return !out.empty();
}

std::string escape_key_file_value(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    switch (c) {
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\r':
      out += "\\r";
      break;
    case ' ':
      out += i == 0 ? "\\s" : " ";
      // Key-file readers strip blanks before a value, so only a blank in first place needs
      // escaping: " a b" becomes "\sa b".
      break;
    default:
      out.push_back(c);
    }
  }
  return out;
}

} // namespace plat
