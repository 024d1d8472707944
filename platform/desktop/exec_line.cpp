#include "platform/desktop/exec_line.h"

namespace plat {
namespace {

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

// Field codes out, "%%" to "%". An argument made only of field codes disappears.
bool ExpandFieldCodes(std::string &argument) {
  std::string out;
  bool had_code = false;
  for (size_t i = 0; i < argument.size(); ++i) {
    if (argument[i] != '%' || i + 1 == argument.size()) {
      out.push_back(argument[i]);
      continue;
    }
    const char code = argument[++i];
    if (code == '%')
      out.push_back('%');
    else
      had_code = true;
  }
  argument = std::move(out);
  return !(had_code && argument.empty());
}

} // namespace

std::string quote_exec_argument(std::string_view argument) {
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
    if (!out.empty())
      out.push_back(' ');
    out += quote_exec_argument(a);
  }
  return out;
}

bool split_exec_line(std::string_view line, std::vector<std::string> &out) {
  out.clear();
  std::vector<std::string> args;
  std::string current;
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
  for (std::string &a : args)
    if (ExpandFieldCodes(a))
      out.push_back(std::move(a));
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
      break;
    default:
      out.push_back(c);
    }
  }
  return out;
}

} // namespace plat
