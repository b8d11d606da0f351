#pragma once

namespace lumeto::ui {

// Loads Qt's own Brazilian Portuguese texts into the running application, so
// that its file, print and page-setup dialogs and the message-box buttons
// speak the user's language. Once per application; later calls only report.
// False when the translation file is nowhere to be found (Qt then speaks
// English, nothing else fails).
bool installQtTranslations();

} // namespace lumeto::ui
