#pragma once
// The change notification that value objects fire to their owner. A stand-in for the
// runtime's comparable delegate: a callable that receives the sender.

#include <functional>

using TkpNotifyEvent = std::function<void(void *sender)>;
