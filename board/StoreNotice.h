#pragma once

#include "board/Board.h"
#include "platform/format/FormatSettings.h"

#include <string>
#include <string_view>

namespace lumeto::dashboard {

// What the loads brought for the selected store: whether each date's reply
// holds its record.
struct StoreRecords {
    int storeIndex = -1;           // in the store list; -1: none selected
    std::string_view configured;   // the configured store's code (currentStore)
    DateDays calculationDate = 0;  // Dt1
    bool calculationFound = false; // its reply holds the store's record
    bool compare = false;          // Dt2 checked
    DateDays comparisonDate = 0;
    bool comparisonFound = false;
};

// Why the board shows its zero state rather than figures, for the top bar in
// red; empty when the store's figures may show. A board without a store
// would show the reply's first record, and a comparison with one date's
// record missing would show the other date's full values as the
// difference: neither is a figure of the store. Dates by the short date
// format ("Sem dados da loja PELVANO em 14/03/2019").
std::string storeNotice(const StoreRecords& records,
                        const FormatSettings& fs = FormatSettings::current());

// The board when no record is there: every amount "0,00", the percentages
// "0,00" (blank in comparison mode), the stamp without a date.
Board zeroBoard(bool compare, int storeIndex, const FormatSettings& fs = FormatSettings::current());

} // namespace lumeto::dashboard
