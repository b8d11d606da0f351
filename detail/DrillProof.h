#pragma once

#include "platform/format/FormatSettings.h"

#include <optional>
#include <string>
#include <string_view>

namespace lumeto::detail {

class DetailSession;

// The board's figure a detail was opened from, beside the rows' total.
struct DrillProof {
    std::string board; // the figure as the board shows it, "1.234,56"
    bool matches = true;
};

// The amount of a figure as the board writes it ("-1.234.567,89"); nullopt
// for a text that is no amount (a blank or a percentage).
std::optional<double> figureValue(std::string_view text, const FormatSettings& fs);

// Whether the rows' load-time total explains the figure: within a cent.
bool totalsMatch(double total, double figure);

// The proof for a session loaded from the figure shown as `boardText`.
DrillProof drillProof(const DetailSession& session, std::string_view boardText,
                      const FormatSettings& fs);

// The text of the bottom panel's figure: "Quadro: 1.234,56".
std::string boardFigureCaption(std::string_view boardText);

// The tooltip of a figure the rows do not explain.
inline constexpr std::string_view kDrillMismatch = "O total do detalhe difere do valor do quadro";

} // namespace lumeto::detail
