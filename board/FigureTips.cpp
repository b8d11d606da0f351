/*
 * Builds the tooltip texts of the board's figures and the names a screen reader gives them. The
 * tooltips come from boards filled separately for each date and, when comparing, from a further
 * board holding the difference, whose entries decide which labels get a tip. All values are taken
 * as already formatted text, so a tip repeats what the board formats.
 */
#include "board/FigureTips.h"

namespace lumeto::dashboard {

namespace res = resources;

namespace {

// Amounts and percentages: the labels a field fills.
bool showsValue(const BoardEntry& e) {
    // Entries without a definition have no kind to test, so they count as showing no value.
    return e.def &&
           (e.def->kind == res::LabelKind::Figure || e.def->kind == res::LabelKind::Total ||
            e.def->kind == res::LabelKind::Percentage);
}

} // namespace

FigureTips figureTips(const BoardRecord& calculation, DateDays calculationDate,
                      const BoardRecord* compared, DateDays comparisonDate, int storeIndex,
                      const FormatSettings& fs) {
    FigureTips tips;
    const Board first = Board::fill(calculation, nullptr, storeIndex, fs);
    const std::string firstDate = fs.formatDate(calculationDate);
    if (!compared) {
        for (const BoardEntry& e : first.entries())
            if (showsValue(e) && !e.text.empty())
                tips.emplace(std::string(e.name), firstDate + ": " + e.text);
        return tips;
    }
    // Same store index and format settings for all three boards, so the texts differ by date
    // alone.
    const Board second = Board::fill(*compared, nullptr, storeIndex, fs);
    const Board difference = Board::fill(calculation, compared, storeIndex, fs);
    const std::string secondDate = fs.formatDate(comparisonDate);
    for (const BoardEntry& e : difference.entries()) {
        // A percentage of a difference is blank: nothing to explain.
        if (!showsValue(e) || e.text.empty())
            continue;
        const BoardEntry* a = first.find(e.name);
        const BoardEntry* b = second.find(e.name);
        if (!a || !b)
            continue;
        tips.emplace(std::string(e.name), firstDate + ": " + a->text + " · " + secondDate + ": " +
                                              b->text + " · diferença: " + e.text);
    }
    return tips;
}

std::string figureAccessibleName(const BoardEntry& entry) {
    if (!entry.def)
        return entry.text;
    std::string name(entry.def->section);
    // The comma is left out when the section is empty: "Entradas: 1.234,56", not ", Entradas:
    // 1.234,56".
    if (!entry.def->caption.empty())
        name += (name.empty() ? "" : ", ") + std::string(entry.def->caption);
    if (entry.def->kind == res::LabelKind::Percentage)
        name += " (%)";
    return name + ": " + entry.text;
}

} // namespace lumeto::dashboard
