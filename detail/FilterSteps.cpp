/*
 * Turns one choice from a column menu into a change on the table. A step is built as an
 * expression, joined onto the table's own filter text and switched on; its wording joins captions_
 * once the table has accepted it. The text lives in the table and the wording here, so clear
 * empties both together.
 */
#include "detail/FilterSteps.h"

#include "platform/memtable/MemTable.h"
#include "platform/memtable/TableError.h"

namespace lumeto::detail {

std::optional<FilterMenu> filterMenuFor(memtable::FieldType type) {
    if (memtable::isTextType(type))
        return FilterMenu::String;
    if (memtable::isNumericType(type))
        return FilterMenu::Numero;
    if (type == memtable::FieldType::Date)
        return FilterMenu::Data;
    return std::nullopt;
}

void FilterSteps::apply(memtable::MemTable& table, int mode, std::string_view field,
                        const FilterValues& values) {
    // Built before anything changes: a value that is no number leaves all as it was.
    const FormatSettings& fs = table.formatSettings();
    const std::string condition = filterExpression(mode, field, values, fs);
    const std::string before = table.filter();
    const bool wasOn = table.filtered();
    const std::string whole = joinFilter(before, condition);
    // The text is swapped while the filter is off; the table takes up the joined text when it is
    // switched on again.
    table.setFiltered(false);
    table.setFilter(whole);
    try {
        table.setFiltered(true);
    } catch (const memtable::TableError& e) {
        // A rejected text must not stay: every later filter would join onto it.
        table.setFilter(before);
        // An error while going back is dropped, so that the caller still gets the message of the
        // first one.
        try {
            table.setFiltered(wasOn);
        } catch (const memtable::TableError&) {
        }
        throw FilterInputError(std::string("Filtro não aceito: ") + e.what());
    }
    // Comes last, so a refused step adds no caption.
    captions_.push_back(stepCaption(mode, field, values, fs));
}

void FilterSteps::clear(memtable::MemTable& table) {
    table.setFiltered(false);
    table.setFilter("");
    captions_.clear();
}

void FilterSteps::sort(memtable::MemTable& table, std::string_view field, bool descending) {
    // Field VALOR gives "VALOR" ascending and "VALOR:D" descending.
    table.setIndexFieldNames(std::string(field) + (descending ? ":D" : ""));
    table.first();
}

std::string FilterSteps::caption() const {
    std::string out;
    for (const std::string& step : captions_)
        out += (out.empty() ? "(" : " E (") + step + ")";
    return out;
}

std::string FilterSteps::panelCaption() const {
    return captions_.empty() ? std::string() : "FILTRO: " + caption();
}

} // namespace lumeto::detail
