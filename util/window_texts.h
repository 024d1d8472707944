#pragma once
// Short commands sent to a window as 8-bit texts (msg::CopyData: the text's bytes plus a
// terminating NUL, Size counting the NUL). The call returns after the receiver has handled
// the text; nothing is reported, and the receiver's result is not returned.

#include "platform/event_loop.h"

#include <string_view>

// To the first window of the class: in this process when it has one, else in another process
// of this user that listens for the class. Nothing when the class name is blank or no window
// of it exists.
void SendTextToWindowClass(std::string_view class_name, std::string_view text);
// To a window of this process; nothing for a null handle.
void SendTextToWindow(plat::Handle window, std::string_view text);
