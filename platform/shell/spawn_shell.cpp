/*
 * Starts programs directly with posix_spawn and refuses every other shell operation. launch checks
 * its input, builds a null-terminated argument array, sets up the child's folder, signals and
 * session, then spawns. It does not wait for the child, so success says nothing about how the
 * program later ends.
 */
#include "platform/shell/spawn_shell.h"

#include <csignal>
#include <spawn.h>

extern char **environ;

namespace plat::shell {
namespace {

class SpawnShell final : public Shell {
public:
  bool open(const std::string &) override { return false; }

  bool launch(const std::vector<std::string> &argv, const std::string &working_folder) override {
    if (argv.empty() || argv[0].empty())
      return false;
    std::vector<char *> args;
    for (const std::string &a : argv) {
      if (a.find('\0') != std::string::npos)
        return false; // the program would see a different argument
      // The array borrows the strings of argv, which outlive the spawn call; the cast is there
      // because the interface takes non-const pointers.
      args.push_back(const_cast<char *>(a.c_str()));
    }
    // posix_spawn finds the end of the arguments by this null pointer.
    args.push_back(nullptr);
    if (working_folder.find('\0') != std::string::npos)
      return false;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    if (!working_folder.empty())
      posix_spawn_file_actions_addchdir_np(&actions, working_folder.c_str());
    // Whatever this process blocks or ignores is no business of the program it starts.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The mask and default set above are ignored unless their flags are set here; SETSID puts the
    // child in a new session.
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    // Only a bare name is searched on PATH: "ls" goes to posix_spawnp, while "./ls" or "/bin/ls"
    // is taken as a path.
    const int error = argv[0].find('/') == std::string::npos
                          ? posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ)
                          : posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The spawn functions return the error number itself rather than setting errno, and 0 means
    // the child was created.
    return error == 0;
  }

  bool show_properties(const std::string &) override { return false; }
  bool show_in_folder(const std::string &) override { return false; }
  bool move_to_trash(const std::string &) override { return false; }
  bool empty_trash() override { return false; }
  std::string default_handler_command(std::string_view) override { return {}; }
};

} // namespace

std::unique_ptr<Shell> make_spawn_shell() { return std::make_unique<SpawnShell>(); }

} // namespace plat::shell
