#pragma once
// Start-up of the whole program: the main window, wired, then the splash window that shows it.
namespace app {

// Sets up the application object's names and resources and starts the splash window.
void start();

} // namespace app
