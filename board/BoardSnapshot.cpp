/*
 * Keeps captions and colours in a map looked up by label name, whatever its ASCII case. Each
 * lookup is ordered by Less, and at builds on find, turning its null into a ReportError.
 */
#include "board/BoardSnapshot.h"

#include "platform/format/Text.h"

#include <algorithm>

namespace lumeto::report {

using reporting::Color;
using reporting::ReportError;

// Compares bytes as unsigned, so those above 127 sort after ASCII; a prefix comes first: "Label1"
// before "Label10".
bool BoardSnapshot::Less::operator()(std::string_view a, std::string_view b) const {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = static_cast<unsigned char>(text::lowerAscii(a[i]));
        const int y = static_cast<unsigned char>(text::lowerAscii(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

// Setting "LABEL1" after "Label1" replaces the state but keeps the first spelling as the key.
void BoardSnapshot::set(std::string_view label, std::string text, Color color) {
    auto it = labels_.find(label);
    if (it == labels_.end())
        labels_.emplace(std::string(label), LabelState{std::move(text), color});
    else
        it->second = LabelState{std::move(text), color};
}

const LabelState* BoardSnapshot::find(std::string_view label) const {
    const auto it = labels_.find(label);
    return it == labels_.end() ? nullptr : &it->second;
}

const LabelState& BoardSnapshot::at(std::string_view label) const {
    if (const auto* s = find(label))
        return *s;
    throw ReportError("O quadro não informou o rótulo '" + std::string(label) +
                      "' para a impressão");
}

} // namespace lumeto::report
