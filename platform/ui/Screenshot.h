#pragma once

#include <string>

class QPixmap;

namespace lumeto::ui {

// Writes the picture as PNG like every other file: all of it or, on a
// failure (file::WriteError, in Portuguese), nothing, the old file kept.
void savePng(const QPixmap& picture, const std::string& path);

} // namespace lumeto::ui
