#pragma once
// Sleeping and event processing (Sleep, DoEvents), through a hook that tests replace so that
// paced work such as the splash fade runs at once.
#include <functional>

namespace platform::Clock {

void sleep(int milliseconds);
void processEvents();

// With a hook set, sleep() calls it with the requested time instead of sleeping.
void setSleepHook(std::function<void(int)> hook);

} // namespace platform::Clock
