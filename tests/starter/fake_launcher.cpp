// A stand-in for the launcher in the starter's process tests. It notes its start and arguments
// in the file named by TAMSEL_FAKE_LAUNCHER_LOG, listens as the launcher's main window, notes
// every message it handles ("message 0xa060") before answering, and ends on the text "exit".

#include "platform/event_loop.h"
#include "platform/ipc/window_class_port.h"
#include "platform/ipc/window_messages.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

const char *g_log = nullptr;

void Note(const std::string &line) {
  const int fd = open(g_log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0)
    return;
  const std::string text = line + "\n";
  [[maybe_unused]] const ssize_t n = write(fd, text.data(), text.size());
  close(fd);
}

} // namespace

int main(int argc, char **argv) {
  g_log = std::getenv("TAMSEL_FAKE_LAUNCHER_LOG");
  if (!g_log)
    return 2;
  std::string started = "started";
  for (int i = 1; i < argc; ++i)
    started += " [" + std::string(argv[i]) + "]";
  Note(started);

  plat::EventLoop loop;
  const plat::Handle window = loop.create_target([&loop](const plat::Message &m) -> int64_t {
    if (m.id == plat::msg::CopyData) {
      const auto *data = reinterpret_cast<const plat::CopyData *>(m.lparam);
      if (std::string_view(data->bytes, data->size - 1) == "exit")
        loop.quit();
      return 1;
    }
    char line[64];
    std::snprintf(line, sizeof line, "message 0x%x %llu %lld", m.id,
                  static_cast<unsigned long long>(m.wparam), static_cast<long long>(m.lparam));
    Note(line);
    return 1;
  });
  plat::ipc::WindowClassListener listener(loop, window, "TfrmTamsel");
  Note(listener.listening() ? "listening" : "not listening");
  return listener.listening() ? loop.run() : 1;
}
