/*
 * Hands short texts to the platform's message port, addressed by window class or by handle, after
 * dropping blank class names and null handles.
 */
#include "util/window_texts.h"

#include "platform/ipc/window_class_port.h"
#include "rtl/text.h"

void SendTextToWindowClass(std::string_view class_name, std::string_view text) {
  if (TrimView(class_name).empty())
    return;
  plat::ipc::send_text_to_class(class_name, text);
}

void SendTextToWindow(plat::Handle window, std::string_view text) {
  if (window == 0)
    return;
  plat::ipc::send_text_to_target(window, text);
}
