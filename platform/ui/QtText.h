#pragma once

#include <QString>

#include <string_view>

namespace lumeto::ui {

// UTF-8 text from the Qt-free layers as a QString.
inline QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace lumeto::ui
