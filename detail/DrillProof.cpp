/*
 * Checks a figure shown on a board against the total of the rows behind it. drillProof reads the
 * figure's text back into an amount, compares it with the session's load-time total and keeps the
 * verdict with the texts the caption needs.
 */
#include "detail/DrillProof.h"

#include "detail/DetailSession.h"

#include <cmath>
#include <cstdlib>

namespace lumeto::detail {

std::optional<double> figureValue(std::string_view text, const FormatSettings& fs) {
    std::string plain;
    // With '.' as separator, "1.234,56" reaches parseFloat as "1234,56".
    for (char c : text)
        if (c != fs.thousandSeparator)
            plain += c;
    return fs.parseFloat(plain);
}

// 100.00 and 100.01 become 10000 and 10001 and match; 100.02 does not.
bool totalsMatch(double total, double figure) {
    // In whole cents, as both are shown, so that the binary form of an amount
    // does not decide.
    return std::llabs(std::llround(total * 100) - std::llround(figure * 100)) <= 1;
}

DrillProof drillProof(const DetailSession& session, std::string_view boardText,
                      const FormatSettings& fs, std::string_view name) {
    DrillProof proof;
    proof.board = std::string(boardText);
    proof.name = std::string(name);
    const auto figure = figureValue(boardText, fs);
    proof.matches = figure && session.table() && totalsMatch(session.totalValue(), *figure);
    return proof;
}

std::string boardFigureCaption(const DrillProof& proof) {
    return (proof.name.empty() ? "Quadro: " : "Quadro (" + proof.name + "): ") + proof.board;
}

} // namespace lumeto::detail
