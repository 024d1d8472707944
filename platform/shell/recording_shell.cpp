/*
 * Stands in for the desktop's shell and keeps a list of what was asked of it. Each operation packs
 * its name and arguments into a Call and hands it to record, which stores it and answers with the
 * preset result. Handler lookups use a separate map filled by set_handler and are not recorded.
 * One mutex guards both the list and the map.
 */
#include "platform/shell/shell.h"

namespace plat::shell {

// The static is built once, on the first call, even when several threads arrive together; later
// calls return the same object.
Shell &gio_shell() {
  static const std::unique_ptr<Shell> gio = make_gio_shell();
  return *gio;
}

bool RecordingShell::record(Call call) {
  std::lock_guard lock(m_mutex);
  m_calls.push_back(std::move(call));
  return result;
}

bool RecordingShell::open(const std::string &path_or_uri) {
  return record({"open", {path_or_uri}, {}});
}

bool RecordingShell::launch(const std::vector<std::string> &argv,
                            const std::string &working_folder) {
  return record({"launch", argv, working_folder});
}

bool RecordingShell::show_properties(const std::string &path) {
  return record({"properties", {path}, {}});
}

bool RecordingShell::show_in_folder(const std::string &path) {
  return record({"show", {path}, {}});
}

bool RecordingShell::move_to_trash(const std::string &path) {
  return record({"trash", {path}, {}});
}

bool RecordingShell::empty_trash() { return record({"empty-trash", {}, {}}); }

// An unknown scheme gives an empty string. Using find rather than indexing keeps a lookup from
// adding an entry.
std::string RecordingShell::default_handler_command(std::string_view scheme) {
  std::lock_guard lock(m_mutex);
  const auto it = m_handlers.find(std::string(scheme));
  return it == m_handlers.end() ? std::string() : it->second;
}

// Returns a copy made under the lock, so later calls cannot change the list a caller is reading.
std::vector<RecordingShell::Call> RecordingShell::calls() const {
  std::lock_guard lock(m_mutex);
  return m_calls;
}

void RecordingShell::set_handler(const std::string &scheme, const std::string &command) {
  std::lock_guard lock(m_mutex);
  m_handlers[scheme] = command;
}

} // namespace plat::shell
