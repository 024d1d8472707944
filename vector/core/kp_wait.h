#pragma once
// The waiting routine of the toolkit's blocking calls (an animation waited for, a trigger
// animation run to its end): the UI thread's loop goes on serving while the caller waits.

#include <functional>

// Serves the UI thread's loop while Waiting() is true and no quit was asked: one message at a
// time; with none waiting, one idle round of the application (a RealTime scene draws its frames
// there), then a sleep until the next message or due timer (on a manual clock the clock jumps
// to it) instead of spinning. Nothing without a loop or off the loop's thread.
void WaitServingMessages(const std::function<bool()> &waiting);
