#pragma once

#include "platform/format/FormatSettings.h"
#include "resources/BoardLayout.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {
class TVelmoraView;
}

namespace lumeto::dashboard {

// What decides a label's colour: its design colour from the board table, or,
// for a figure (tag 10), its value's sign.
enum class ColorRole { Design, Positive, Negative };

// One label of the board as it shows: its text and its colour.
struct BoardEntry {
    std::string_view name;
    std::string text;
    ColorRole role = ColorRole::Design;
    resources::Rgb color = resources::kBlack;
    const resources::BoardLabel* def = nullptr; // its row of the board table; none for the stamp
    bool missing = false; // the record lacks the value: the text is kMissingText
};

// What a value the record lacks shows instead of a figure.
inline constexpr const char* kMissingText = "—";

// A balance record as the board reads it: a number by field name (case
// ignored) and a text by field name (the stamp's "data" and "hora").
struct BoardRecord {
    std::function<double(std::string_view field)> number;
    std::function<std::string(std::string_view field)> text;
    // Whether the record lacks that field's member (others of its reply
    // carry it); none: nothing is missing.
    std::function<bool(std::string_view field)> missing = {};
};

// The current record of a balance view (zero and empty without one).
BoardRecord viewRecord(velmora::TVelmoraView& view);

// The whole board for one record, or for the difference of two: every label
// of the board table in its order, then the stamp Label141. Built without
// any widget; the dashboard renders it, the print, lumeto board and the
// tests read it.
class Board {
public:
    // The board of the selected store's record of the calculation date;
    // `compared` (the comparison date's record) makes every amount the
    // difference of the two and blanks the percentages. The product-line
    // captions follow the store (its index in the store list; -1 for none).
    static Board fill(const BoardRecord& calculation, const BoardRecord* compared, int storeIndex,
                      const FormatSettings& fs = FormatSettings::current());

    std::span<const BoardEntry> entries() const { return entries_; }
    // The record fields whose labels show as missing, in board order, once each.
    std::vector<std::string_view> missingFields() const;
    // The label of that name (exact); nullptr when the board has none.
    const BoardEntry* find(std::string_view name) const;
    // The text of Label141, "Calculado em: " and the record's date and time;
    // empty for a board of no labels.
    const std::string& stamp() const;
    // The same board with no figure to show: amounts, percentages and the
    // stamp blank, captions kept. A failed refresh shows this rather than zeros.
    Board withoutFigures() const;

private:
    std::vector<BoardEntry> entries_;
};

// The notice for values a store's record lacks, naming the store and the
// fields ("A loja ARVELA não trouxe o campo estoqueEntradas"); empty for none.
std::string missingNotice(std::string_view store, const std::vector<std::string_view>& fields);

// The stamp's name: the one entry that is not in the board table.
inline constexpr std::string_view kStampLabel = "Label141";
inline constexpr resources::Rgb kStampColor = resources::kHeadingText;

// One amount as the board writes it: "#,###,##0.00" (1234567.891 gives
// 1.234.567,89 under the Brazilian settings).
std::string figureString(double value, const FormatSettings& fs = FormatSettings::current());
// "Calculado em: " followed by the record's date text, one blank and its time.
std::string stampString(std::string_view data, std::string_view hora);

} // namespace lumeto::dashboard
