/*
 * Feeds arbitrary text to the table's filter and ordering, then uses the same bytes as typed
 * values for each filter mode. Raw expressions may be refused with a TableError, but a condition
 * built by filterExpression must parse, and a failure there aborts. All inputs share one table, so
 * its filter and ordering are reset before each use. The table is walked after each change to
 * display the rows that remain.
 */
#include "detail/FilterText.h"
#include "platform/format/FormatSettings.h"
#include "platform/memtable/MemTable.h"
#include "platform/memtable/TableError.h"
#include "tests/fuzz/FuzzTargets.h"

#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace lumeto::fuzz {

namespace {

using memtable::FieldType;
using memtable::MemTable;

// Every field type, with nulls, quotes, accents and wildcard characters in the data.
std::unique_ptr<MemTable> smallTable() {
    // The dates and decimals are written the pt_BR way, so filterLanguage sets that locale before
    // its first call here.
    auto t = std::make_unique<MemTable>();
    t->addField({"ID", FieldType::Integer, 0, "", ""});
    t->addField({"Nome", FieldType::String, 12, "", ""});
    t->addField({"Obs", FieldType::WideString, 0, "", ""});
    t->addField({"Data", FieldType::Date, 0, "", ""});
    t->addField({"Hora", FieldType::Time, 0, "", ""});
    t->addField({"Quando", FieldType::DateTime, 0, "", ""});
    t->addField({"Valor", FieldType::Float, 0, "", "#,###,##0.00"});
    t->open();
    const char* rows[][7] = {
        {"1", "CAIXA D'AGUA", "água", "01/02/2020", "10:00:00", "01/02/2020 10:00:00", "150,5"},
        {"2", "Caixa 100%", "Ação_x", "31/12/2019", "23:59:59", "31/12/2019 23:59:59", "-0,01"},
        {"-3", "", "", nullptr, nullptr, nullptr, "1e10"},
        {nullptr, nullptr, nullptr, "29/02/2020", "00:00:00", nullptr, nullptr},
    };
    // A null pointer leaves the field unset, while an empty string is still assigned; the rows
    // contain both.
    for (const auto& r : rows) {
        t->append();
        for (int f = 0; f < 7; ++f)
            if (r[f])
                t->setAsString(f, r[f]);
        t->post();
    }
    return t;
}

// Picks a field whose type suits the menu, with the parity of pick choosing between two. For
// String, 5 gives Nome and 4 gives Obs.
const char* fieldFor(detail::FilterMenu menu, std::size_t pick) {
    switch (menu) {
    case detail::FilterMenu::Numero:
        return pick % 2 ? "ID" : "Valor";
    case detail::FilterMenu::Data:
        return "Data";
    case detail::FilterMenu::String:
        break;
    }
    return pick % 2 ? "Nome" : "Obs";
}

void walk(const MemTable& t) {
    for (int row = 0; row < t.recordCount(); ++row)
        for (int field = 0; field < t.fieldCount(); ++field)
            (void)t.displayTextAt(row, field);
}

} // namespace

int filterLanguage(const std::uint8_t* data, std::size_t size) {
    static const bool settings = [] {
        FormatSettings::setCurrent(FormatSettings::fromLocaleName("pt_BR"));
        return true;
    }();
    (void)settings;
    const FormatSettings& fs = FormatSettings::current();

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t eol = input.find('\n');
    const std::string_view expression = input.substr(0, eol);
    // Takes the second line only. For "ab\ncd\nef" the newlines are at 2 and 5, so the length is 5
    // - 2 - 1 = 2, giving "cd". With no second newline the length is huge and substr cuts it at
    // the end.
    const std::string_view ordering =
        eol == std::string_view::npos ? ""
                                      : input.substr(eol + 1, input.find('\n', eol + 1) - eol - 1);

    // One table for every input, its filter and ordering reset first.
    static const std::unique_ptr<MemTable> table = smallTable();
    table->setFiltered(false);
    table->setFilter("");
    table->setIndexFieldNames("");
    // A malformed expression is refused and leaves the filter off.
    table->setFilter(expression);
    // The text was set with filtering off, outside any try, so a parse error is expected only when
    // filtering is switched on here.
    try {
        table->setFiltered(true);
    } catch (const memtable::TableError&) {
    }
    require(table->recordCount() <= table->totalRowCount(), "a filter only removes rows");
    walk(*table);
    try {
        table->setIndexFieldNames(ordering);
    } catch (const memtable::TableError&) {
    }
    walk(*table);

    // What is typed into the filter box never changes the shape of the
    // expression: whatever is accepted parses.
    detail::FilterValues values;
    values.edit1 = std::string(expression);
    values.edit2 = std::string(ordering);
    values.edit3 = std::string(input.substr(0, size / 2));
    // Both dates come from the input's size. A size of 1000 gives 37000 - 20000 = 17000, and data2
    // adds 1000 % 400 = 200 for 17200; data2 is never the earlier one.
    values.data1 = static_cast<DateDays>(size * 37 % 80000) - 20000;
    values.data2 = values.data1 + static_cast<DateDays>(size % 400);
    for (const auto& mode : detail::filterModes()) {
        std::string condition;
        // A typed value the mode cannot use raises FilterInputError, which is a valid answer, so
        // only that mode is skipped.
        try {
            condition = detail::filterExpression(mode.mode, fieldFor(mode.menu, size), values, fs);
            (void)detail::stepCaption(mode.mode, fieldFor(mode.menu, size), values, fs);
        } catch (const detail::FilterInputError&) {
            continue;
        }
        // Filtering is switched on with an empty filter first, so the setFilter below parses the
        // new expression at once, inside its try.
        table->setFiltered(false);
        table->setFilter("");
        table->setFiltered(true);
        try {
            table->setFilter(detail::joinFilter("ID > 0", condition));
        } catch (const memtable::TableError&) {
            broken(("an expression built from typed text does not parse: " + condition).c_str());
        }
        walk(*table);
    }
    return 0;
}

} // namespace lumeto::fuzz
