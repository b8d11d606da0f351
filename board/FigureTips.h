#pragma once

#include "board/Board.h"

#include <map>
#include <string>
#include <string_view>

namespace lumeto::dashboard {

// What a figure's tooltip says, by label: the date and the value; in
// comparison mode both dates' values and their difference, the shown one
// ("15/03/2019: 1.234,56 · 14/03/2019: 1.000,00 · diferença: 234,56").
// Labels without an amount (blank percentages, captions) have none.
using FigureTips = std::map<std::string, std::string, std::less<>>;
FigureTips figureTips(const BoardRecord& calculation, DateDays calculationDate,
                      const BoardRecord* compared, DateDays comparisonDate, int storeIndex,
                      const FormatSettings& fs = FormatSettings::current());

// How a screen reader names a figure: section, row and value
// ("Estoque, Entradas: 1.234,56"); the section alone where the row has no caption.
std::string figureAccessibleName(const BoardEntry& entry);

} // namespace lumeto::dashboard
