#include "platform/desktop/terminal.h"

#include <glib.h>

#include <memory>

namespace plat {
namespace {

struct Terminal {
  const char *program;
  const char *option; // before the command; null when the command follows directly
};

// In order of preference; every one takes the command and its arguments as separate words.
constexpr Terminal kTerminals[] = {
    {"xdg-terminal-exec", nullptr},
    {"x-terminal-emulator", "-e"},
    {"gnome-terminal", "--"},
    {"konsole", "-e"},
    {"xfce4-terminal", "-x"},
    {"mate-terminal", "-x"},
    {"kgx", "-e"},
    {"terminator", "-x"},
    {"alacritty", "-e"},
    {"kitty", nullptr},
    {"foot", nullptr},
    {"urxvt", "-e"},
    {"xterm", "-e"},
};

} // namespace

std::vector<std::string> terminal_command(const std::vector<std::string> &argv) {
  if (argv.empty())
    return {};
  for (const Terminal &terminal : kTerminals) {
    std::unique_ptr<char, decltype(&g_free)> found(g_find_program_in_path(terminal.program),
                                                   &g_free);
    if (!found)
      continue;
    std::vector<std::string> out{found.get()};
    if (terminal.option)
      out.push_back(terminal.option);
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
  }
  return {};
}

} // namespace plat
