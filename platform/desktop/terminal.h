#pragma once
// Programs that want a terminal (a desktop entry with Terminal=true) run inside a terminal
// emulator's window.

#include <string>
#include <vector>

namespace plat {

// The argument vector that runs Argv in a terminal window: the desktop's default terminal
// (xdg-terminal-exec, else Debian's x-terminal-emulator), else the first known terminal found
// on PATH, each with the option by which it takes a command and its arguments. Empty when Argv
// is empty or no terminal is installed.
std::vector<std::string> terminal_command(const std::vector<std::string> &argv);

} // namespace plat
