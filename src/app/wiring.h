#pragma once
// The composition root: registers the commands of the main window's items whose windows live
// in the other folders, and connects those windows to each other.
class MDIForm1;

namespace app {

void wireCommands(MDIForm1 &main);

} // namespace app
