#pragma once
// Qt's own dialogs (open, save, print, page set-up) and the editor's context menu in Spanish,
// as the rest of the program, whatever the user's locale.
namespace platform {

// Installs Qt's Spanish translations and the editor control's from Qt's translations folder
// into the running application. False when Qt's own are not there: the dialogs stay in English.
bool loadSpanishTranslations();

} // namespace platform
