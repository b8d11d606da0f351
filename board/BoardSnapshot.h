#pragma once

#include "platform/format/FormatSettings.h"
#include "platform/report/ReportPage.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace lumeto::report {

// What a board label shows: its caption and its font colour.
struct LabelState {
    std::string text;
    reporting::Color color = reporting::colors::black;
};

// The board as the print reads it, handed over by the dashboard: label name
// (case ignored) to caption and colour, for every label of the copy list.
class BoardSnapshot {
public:
    void set(std::string_view label, std::string text, reporting::Color color);
    const LabelState* find(std::string_view label) const;
    // As find, but a label the board did not hand over raises ReportError.
    const LabelState& at(std::string_view label) const;
    std::size_t size() const { return labels_.size(); }

private:
    struct Less {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    std::map<std::string, LabelState, Less> labels_;
};

// The header inputs of a print.
struct ReportHeader {
    DateDays calculationDate = 0; // Dt1
    DateDays comparisonDate = 0;  // Dt2
    bool comparison = false;      // Dt2 checked
    std::string storeCode;        // cd of the selected store's row; empty without a row
    std::string calculationStamp; // caption of Label141
    // "Dados guardados em ... — serviço indisponível" when the figures are
    // stored ones shown for want of the service; empty otherwise.
    std::string storedNote;
};

} // namespace lumeto::report
