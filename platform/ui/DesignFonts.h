#pragma once

namespace lumeto::ui {

// Makes the designed fonts that Debian ships outside fontconfig's folders
// known to Qt (Tahoma comes with fonts-wine under /usr/share/wine/fonts); on
// Windows, the metric-compatible fonts of the package's fonts folder, for
// Arial Narrow, Arial and Calibri where Windows lacks them.
// Runs once; a missing file is no error, Qt then falls back as usual.
void ensureDesignFonts();

} // namespace lumeto::ui
