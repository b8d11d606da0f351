#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/format/FormatSettings.h"

namespace lumeto::resources {

// A click handler of the board and the detail kind it opens.
struct DrillHandler {
    std::string_view handler; // "Label3Click"
    std::string_view kind;    // "BalEntradas", a kind of detailKinds()
};

// A linked figure: clicking the label runs the handler.
struct DrillLink {
    std::string_view label;   // "Label140"
    std::string_view section; // board section of the row
    std::string_view row;     // row caption path below the section, e.g. "Entradas › Moto"
    std::string_view field;   // the figure's balance field as the board table writes it
    std::string_view handler;
    // The figure the detail's rows make up: the link's own label, or, where the
    // rows carry nothing that tells this part of a larger figure apart, the
    // label of that figure and its name as the detail shows it ("Entradas").
    std::string_view proofLabel;
    std::string_view proofName; // empty when the rows are the link's own
};

// The 22 handlers, in the order the form declares them.
std::span<const DrillHandler> drillHandlers();

// The 28 linked labels in board order: the rows of the board table that have a
// click handler.
std::span<const DrillLink> drillLinks();

const DrillHandler* findDrillHandler(std::string_view handler);
const DrillLink* findDrillLink(std::string_view label);

// The label whose figure the detail of that link is proven against (the
// link's own, or the larger figure its rows belong to); empty when no link.
std::string_view drillProofLabel(std::string_view label);

// The detail kind a click on that label opens; empty when the label is no link.
std::string_view drillKindOf(std::string_view label);

// The period of every drill-down, as two date texts (year-month-day without
// leading zeros). Outside comparison mode it runs from the first of the
// calculation date's month, written "01", to the calculation date; in
// comparison mode from the day after the earlier of the two dates to the
// later one, so the period reads forwards whichever date the user put first.
struct DetailPeriod {
    std::string first;
    std::string last;
};
DetailPeriod detailPeriod(DateDays calculationDate, bool comparison, DateDays comparisonDate);

// A date as the service's routes carry it: year, month and day without leading
// zeros joined by "-" (2018-10-1).
std::string serviceDate(DateDays days);

} // namespace lumeto::resources
