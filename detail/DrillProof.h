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
    std::string name;  // the figure's name when it is not the one clicked ("Entradas")
    bool matches = true;
};

// The amount of a figure as the board writes it ("-1.234.567,89"); nullopt
// for a text that is no amount (a blank or a percentage).
std::optional<double> figureValue(std::string_view text, const FormatSettings& fs);

// Whether the rows' load-time total explains the figure: within a cent.
bool totalsMatch(double total, double figure);

// The proof for a session whose rows make up the figure shown as `boardText`,
// named `name` when that is a larger figure than the one clicked.
DrillProof drillProof(const DetailSession& session, std::string_view boardText,
                      const FormatSettings& fs, std::string_view name = {});

// The text of the bottom panel's figure: "Quadro: 1.234,56", or
// "Quadro (Entradas): 1.234,56" for the larger figure the rows belong to.
std::string boardFigureCaption(const DrillProof& proof);

// The tooltip of a larger figure shown in place of the part clicked.
inline std::string wholeFigureTip(std::string_view name) {
    return "As linhas deste detalhe formam o valor de " + std::string(name) +
           " e não separam a parte escolhida.";
}

// The tooltip of a figure the rows do not explain.
inline constexpr std::string_view kDrillMismatch = "O total do detalhe difere do valor do quadro";

} // namespace lumeto::detail
