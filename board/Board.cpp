/*
 * Turns one balance record, or the difference of two, into a list of labels with text and colour.
 * fill walks the board table in order, decides for each label whether its value is missing,
 * computed or fixed, and appends the stamp last. The lookups and the blanked copy then work on
 * that list alone, without going back to the records.
 */
#include "board/Board.h"

#include "platform/format/DisplayFormat.h"
#include "velmora/Velmora.View.h"

#include <algorithm>

namespace lumeto::dashboard {

namespace {

namespace res = lumeto::resources;

// Built once on first use and shared by the text and the sign test, so that both follow the same
// pattern.
const DisplayFormat& figureFormat() {
    static const DisplayFormat format("#,###,##0.00");
    return format;
}

std::string_view productLineCaption(std::string_view name, int storeIndex) {
    for (const res::ProductLineLabel& line : res::productLineLabels())
        if (line.name == name)
            return res::productLineCaption(line, storeIndex);
    return {};
}

} // namespace

std::string figureString(double value, const FormatSettings& fs) {
    return figureFormat().format(value, fs);
}

std::string stampString(std::string_view data, std::string_view hora) {
    std::string out = "Calculado em: ";
    out += data;
    out += ' ';
    out += hora;
    return out;
}

// The three functions hold the view by reference and read its current record at the time of the
// call, so the view must outlive the result and moving its cursor changes what they give.
BoardRecord viewRecord(velmora::TVelmoraView& view) {
    return {[&view](std::string_view field) { return view.fieldByName(field).asFloat(); },
            [&view](std::string_view field) { return view.fieldByName(field).asString(); },
            [&view](std::string_view field) {
                return view.MemberMissing(view.fieldByName(field).index());
            }};
}

namespace {

// A record without a missing function lacks nothing, and neither does a label that names no field,
// such as a percentage with fixed text.
bool missingIn(const BoardRecord& record, std::string_view field) {
    return record.missing && !field.empty() && record.missing(field);
}

} // namespace

Board Board::fill(const BoardRecord& calculation, const BoardRecord* compared, int storeIndex,
                  const FormatSettings& fs) {
    Board board;
    for (const res::BoardLabel& def : res::boardLabels()) {
        BoardEntry e{def.name, {}, ColorRole::Design, def.colour, &def};
        // Percentages count here only without a comparison, because comparison mode blanks them
        // and a dash would wrongly announce a value.
        const bool figure = def.kind == res::LabelKind::Figure ||
                            def.kind == res::LabelKind::Total ||
                            (def.kind == res::LabelKind::Percentage && !compared);
        // A value the record lacks is told as missing: a dash, not "0,00".
        if (figure &&
            (missingIn(calculation, def.field) || (compared && missingIn(*compared, def.field)))) {
            e.text = kMissingText;
            e.missing = true;
            if (def.tag == res::kFigureTag) {
                e.role = ColorRole::Positive;
                e.color = res::kBlack;
            }
            board.entries_.push_back(std::move(e));
            continue;
        }
        switch (def.kind) {
        case res::LabelKind::Figure:
        case res::LabelKind::Total: {
            // With 1500 on the calculation date and 2000 on the comparison date the value is -500,
            // which a plain figure shows in red.
            double value = calculation.number(def.field);
            if (compared)
                value -= compared->number(def.field);
            e.text = figureString(value, fs);
            // Only the plain figures turn red; the totals keep their blue.
            if (def.tag == res::kFigureTag) {
                const bool negative = figureFormat().showsNegative(value);
                e.role = negative ? ColorRole::Negative : ColorRole::Positive;
                e.color = negative ? res::kNegativeRed : res::kBlack;
            }
            break;
        }
        case res::LabelKind::Percentage:
            // A share of a difference means nothing: comparison mode leaves them blank.
            if (!compared)
                e.text = def.field.empty() ? std::string(def.fixedText)
                                           : figureString(calculation.number(def.field), fs);
            break;
        case res::LabelKind::ProductLine:
            e.text = productLineCaption(def.name, storeIndex);
            break;
        case res::LabelKind::Static:
            e.text = def.fixedText;
            break;
        }
        board.entries_.push_back(std::move(e));
    }
    // The stamp must stay the last entry, since stamp() reads the back of the list, and its null
    // def is how withoutFigures recognises it. Its date and time come from the calculation record
    // even in a comparison.
    board.entries_.push_back({kStampLabel,
                              stampString(calculation.text("data"), calculation.text("hora")),
                              ColorRole::Design, kStampColor});
    return board;
}

std::vector<std::string_view> Board::missingFields() const {
    std::vector<std::string_view> out;
    // Several labels may share one field, so a field already listed is skipped; the stamp has no
    // def to read a field from.
    for (const BoardEntry& e : entries_)
        if (e.missing && e.def && std::find(out.begin(), out.end(), e.def->field) == out.end())
            out.push_back(e.def->field);
    return out;
}

std::string missingNotice(std::string_view store, const std::vector<std::string_view>& fields) {
    if (fields.empty())
        return {};
    std::string out = "A loja " + std::string(store) +
                      (fields.size() == 1 ? " não trouxe o campo " : " não trouxe os campos ");
    // Commas separate the names and " e " precedes the last one: three fields a, b and c read "a,
    // b e c".
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += i + 1 == fields.size() ? " e " : ", ";
        out += fields[i];
    }
    return out;
}

const BoardEntry* Board::find(std::string_view name) const {
    // The pointer leads into this board's own list, so it does not outlast the board.
    for (const BoardEntry& e : entries_)
        if (e.name == name)
            return &e;
    return nullptr;
}

Board Board::withoutFigures() const {
    Board blank = *this;
    for (BoardEntry& e : blank.entries_) {
        // The test for a null def comes first, both to include the stamp and to keep the later
        // tests from dereferencing it.
        const bool figure = !e.def || e.def->kind == res::LabelKind::Figure ||
                            e.def->kind == res::LabelKind::Total ||
                            e.def->kind == res::LabelKind::Percentage;
        if (!figure)
            continue;
        e.text.clear();
        // A blanked negative goes back to black, so no trace of the old sign is left in the
        // colour.
        if (e.role == ColorRole::Negative) {
            e.role = ColorRole::Positive;
            e.color = res::kBlack;
        }
    }
    return blank;
}

const std::string& Board::stamp() const {
    // The function returns a reference, so the empty case needs a string that outlives the call.
    static const std::string none;
    return entries_.empty() ? none : entries_.back().text;
}

} // namespace lumeto::dashboard
