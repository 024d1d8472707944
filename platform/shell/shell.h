#pragma once
// The desktop's shell: opening files, folders and addresses with their default programs,
// starting programs, the trash and the file manager's views of an item. The program uses the
// GIO implementation; tests install a RecordingShell, so no test starts a real program.
//
// Paths are UTF-8. Programs are started from an argument vector, never through a shell
// command line. Every call returns false on failure and never throws. Any thread.

#include "platform/service_slot.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace plat::shell {

class Shell {
public:
  virtual ~Shell() = default;
  // A file, a folder or an address ("https://...", "trash:///") with its default program.
  virtual bool open(const std::string &path_or_uri) = 0;
  // Starts Argv[0] (found on PATH when it holds no "/") with the other arguments, in the working
  // folder when one is given. The program runs on by itself.
  virtual bool launch(const std::vector<std::string> &argv, const std::string &working_folder) = 0;
  // The file manager's properties dialog of a file or folder.
  virtual bool show_properties(const std::string &path) = 0;
  // The file manager's window of the folder that holds the item, with the item selected.
  virtual bool show_in_folder(const std::string &path) = 0;
  virtual bool move_to_trash(const std::string &path) = 0;
  // Empties the user's trash folders without asking.
  virtual bool empty_trash() = 0;
  // The command of the default program for a URI scheme ("http"), with the program's full
  // path first: "/usr/bin/firefox %u". Empty when there is none.
  virtual std::string default_handler_command(std::string_view scheme) = 0;
};

std::unique_ptr<Shell> make_gio_shell();

// The shell in use: the GIO shell (made on first use) unless a test installed another
// (ScopedShell, for the lifetime of that object).
Shell &gio_shell();
using ShellSlot = ServiceSlot<Shell, gio_shell>;
inline Shell &CurrentShell() { return ShellSlot::current(); }
using ScopedShell = ShellSlot::Scoped;

// Remembers every call and starts nothing. Calls succeed unless Result is set to false.
class RecordingShell final : public Shell {
public:
  struct Call {
    std::string action; // "open", "launch", "properties", "show", "trash", "empty-trash"
    std::vector<std::string> args;
    std::string working_folder;
    bool operator==(const Call &) const = default;
  };

  bool open(const std::string &path_or_uri) override;
  bool launch(const std::vector<std::string> &argv, const std::string &working_folder) override;
  bool show_properties(const std::string &path) override;
  bool show_in_folder(const std::string &path) override;
  bool move_to_trash(const std::string &path) override;
  bool empty_trash() override;
  std::string default_handler_command(std::string_view scheme) override;

  std::vector<Call> calls() const;
  void set_handler(const std::string &scheme, const std::string &command);
  bool result = true;

private:
  bool record(Call call);
  mutable std::mutex m_mutex;
  std::vector<Call> m_calls;
  std::map<std::string, std::string> m_handlers;
};

// Splits a command line into arguments by the desktop's quoting rules (blanks separate,
// quotes and backslashes escape); nothing is expanded or run. Empty on unbalanced quotes.
std::vector<std::string> split_command_line(const std::string &command_line);

// Deletes everything inside the files/ and info/ folders of one trash folder (the freedesktop
// trash layout), without following links. False when something stayed.
bool empty_trash_folder(const std::string &trash_folder);

} // namespace plat::shell
