#pragma once
// Ending the program at once, without any window's close handling.
#include <functional>

namespace platform {

void endProgram();
// Tests see the end instead of ending.
void setEndProgramHook(std::function<void()> hook);

} // namespace platform
