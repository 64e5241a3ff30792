#pragma once
// Sleeping and event processing (Sleep, DoEvents), through a hook that tests replace so that
// paced work such as the splash fade runs at once.
#include <functional>

namespace platform::Clock {

void sleep(int milliseconds);
// Lets pending events run and hands what the program asked of the window system over to it,
// so that a change made between two calls reaches the display.
void processEvents();

// With a hook set, sleep() calls it with the requested time instead of sleeping.
void setSleepHook(std::function<void(int)> hook);

} // namespace platform::Clock
