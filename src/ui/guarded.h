#pragma once
// The barrier at every place where Qt calls the window's code (handlers, timers, signals of
// worker threads): an exception that a handler lets out is shown in an error box with the
// main window's title, and the program goes on.
#include <functional>

namespace tlm {

void GuardedCall(const std::function<void()>& handler);

}  // namespace tlm
