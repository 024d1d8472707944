#pragma once
// Messages that travel between processes: a text (msg::CopyData, whose lParam is the address of
// a CopyData record valid only while the message is handled) and the launcher's two private
// messages, which the starter sends to the window class "TfrmTamsel".

#include <cstdint>

namespace plat {

struct CopyData {
  uint64_t data = 0;           // carries nothing
  uint32_t size = 0;           // bytes of the text + 1
  const char *bytes = nullptr; // the text and its terminating NUL; copy what you keep
};

namespace msg {
inline constexpr uint32_t ToggleLauncher = 0xA060; // show when hidden, hide when shown
inline constexpr uint32_t ShowOptions = 0xA061;    // open the options dialog
} // namespace msg

} // namespace plat
