#include "detail/DrillProof.h"

#include "detail/DetailSession.h"

#include <cmath>
#include <cstdlib>

namespace lumeto::detail {

std::optional<double> figureValue(std::string_view text, const FormatSettings& fs) {
    std::string plain;
    for (char c : text)
        if (c != fs.thousandSeparator)
            plain += c;
    return fs.parseFloat(plain);
}

bool totalsMatch(double total, double figure) {
    // In whole cents, as both are shown, so that the binary form of an amount
    // does not decide.
    return std::llabs(std::llround(total * 100) - std::llround(figure * 100)) <= 1;
}

DrillProof drillProof(const DetailSession& session, std::string_view boardText,
                      const FormatSettings& fs) {
    DrillProof proof;
    proof.board = std::string(boardText);
    const auto figure = figureValue(boardText, fs);
    proof.matches = figure && session.table() && totalsMatch(session.totalValue(), *figure);
    return proof;
}

std::string boardFigureCaption(std::string_view boardText) {
    return "Quadro: " + std::string(boardText);
}

} // namespace lumeto::detail
