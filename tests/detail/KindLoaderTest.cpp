/*
 * Checks how the JSON rows of a detail kind become records of a MemTable and a total line. Most
 * tests go through load(), which builds a table from the kind's columns, gives it a locale, opens
 * it and hands the parsed rows to loadKindRows; the cells and the total are then read back. The
 * failure test makes its own tables, because the one inside load() is lost when the loader throws.
 * The locale decides both how numbers are shown and how a number sent as text is read.
 */
#include "detail/KindLoader.h"
#include "tests/support/KindRows.h"

#include "platform/json/JsonValue.h"
#include "platform/memtable/MemTable.h"

#include <gtest/gtest.h>

namespace lumeto::detail {
namespace {

using resources::findDetailKind;

struct Loaded {
    std::unique_ptr<memtable::MemTable> table;
    std::string total;
};

// kindName must be one that findDetailKind knows, since its result is dereferenced at once. A
// failure of the loader passes through to the caller, and the table goes with it.
Loaded load(const char* kindName, const std::string& rows, const char* locale = "pt_BR") {
    const auto* kind = findDetailKind(kindName);
    Loaded l{std::make_unique<memtable::MemTable>(kindFields(*kind)), {}};
    // Set before the rows go in, because texts are read by these settings: "0,5" is a half under
    // pt_BR, "0.5" under en_US.
    l.table->setFormatSettings(FormatSettings::fromLocaleName(locale));
    l.table->open();
    l.total = loadKindRows(*kind, json::Value::parse(rows), *l.table);
    return l;
}

// Turns a throw into its text, so that a failure and its absence can be compared alike. Exceptions
// not derived from std::exception pass through.
std::string message(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no failure)";
}

TEST(KindLoader, TableFollowsTheColumnList) {
    const auto fields = kindFields(*findDetailKind("BalSaldoLiquido"));
    ASSERT_EQ(fields.size(), 14u);
    EXPECT_EQ(fields[8].name, "Preco");
    EXPECT_EQ(fields[8].displayLabel, "Preço");
    EXPECT_EQ(fields[8].displayFormat, "##,##0.00");
    // This column has no format, which is why the SaldoLiquido test sees its digits unrounded.
    EXPECT_EQ(fields[10].displayFormat, "");
    EXPECT_EQ(fields[3].type, memtable::FieldType::String);
    EXPECT_EQ(fields[3].size, 100);
    EXPECT_EQ(fields[1].type, memtable::FieldType::Date);
    EXPECT_EQ(fields[0].displayLabel, "") << "the title is the name";
}

TEST(KindLoader, LastRowTotalIsNotASum) {
    auto l = load("BalMovEstoque", R"([
        {"id":1,"filo":"A","tipo":"x","faixa7":0,"faixa4":0,"faixa3":0,"faixa2":0,"total":5},
        {"id":2,"filo":"A","tipo":"x","faixa7":0,"faixa4":0,"faixa3":0,"faixa2":0,"total":7},
        {"id":3,"filo":"A","tipo":"x","faixa7":0,"faixa4":0,"faixa3":0,"faixa2":0,"total":9}])");
    // A sum would give 5 + 7 + 9 = 21; this kind takes the total of the last row, 9.
    EXPECT_EQ(l.total, "Total: 9,00");
    EXPECT_EQ(l.table->recordCount(), 3);
    EXPECT_EQ(l.table->recNo(), 3) << "the last appended row stays current";
}

TEST(KindLoader, SaldoLiquidoShowsBothSums) {
    // %L and %V mark the two summed members. make() puts the text in without quotes, so it arrives
    // as a JSON number.
    const char* row = R"({"id":1,"data":"01/03/2019","codigo":1,"nome":"N","tipo":"T","cor":"A",
        "fabricante":"F","custo":1,"preco":2,"lucro":1,"lucroPercentual":33.333333,
        "quantidade":1,"totalLucro":%L,"totalVenda":%V})";
    auto make = [&](const char* lucro, const char* venda) {
        std::string r = row;
        r.replace(r.find("%L"), 2, lucro);
        r.replace(r.find("%V"), 2, venda);
        return r;
    };
    auto l =
        load("BalSaldoLiquido", "[" + make("1000.5", "2000") + "," + make("0.5", "1234567") + "]");
    // 1000.5 + 0.5 = 1001 and 2000 + 1234567 = 1236567, two sums kept apart in one line.
    EXPECT_EQ(l.total, "Total Lucro: 1.001,00 | Total Venda: 1.236.567,00");
    EXPECT_EQ(l.table->displayTextAt(0, 10), "33,333333") << "no display format";
}

TEST(KindLoader, NumbersAreNumbersUnderEveryLocaleAndTextsFollowIt) {
    const char* numbers =
        R"([{"id":1,"fornecedor":"F","valor":1234.56},{"id":"2","fornecedor":12,"valor":"0,5"}])";
    auto br = load("BalPagarFornecedor", numbers);
    // The number 1234.56 and the text "0,5" add up to 1235.06, so both forms count in the total.
    EXPECT_EQ(br.total, "Total: 1.235,06");
    EXPECT_EQ(br.table->displayTextAt(1, 1), "12") << "a number is taken as its text";
    EXPECT_EQ(br.table->integerAt(1, 0), 2);

    auto us = load("BalPagarFornecedor", R"([{"id":1,"fornecedor":"F","valor":1234.56},
        {"id":2,"fornecedor":"G","valor":"0.5"}])",
                   "en_US");
    EXPECT_EQ(us.total, "Total: 1,235.06");
}

TEST(KindLoader, EntradasFormatHasNoLeadingZeroAndATrailingBlank) {
    auto l = load("BalEntradas", R"([{"id":1,"fabricante":"F","total":0.5}])");
    // The cell and the total line are formatted separately: the same 0.5 has no leading zero here
    // but has one in the total.
    EXPECT_EQ(l.table->displayTextAt(0, 2), ",50 ");
    EXPECT_EQ(l.total, "Total: 0,50");
}

TEST(KindLoader, AFailureKeepsThePostedRowsAndDropsTheRowBeingFilled) {
    const auto* kind = findDetailKind("BalPagarFornecedor");
    struct Case {
        const char* rows;
        // An empty error accepts whatever the message is, as long as the load fails.
        const char* error;
    } cases[] = {
        {R"([{"id":1,"fornecedor":"F","valor":1},{"id":2,"valor":3}])",
         "Value 'fornecedor' not found"},
        {R"([{"id":1,"fornecedor":"F","valor":1},{"id":2,"fornecedor":"G","valor":"1234.56"}])",
         "'1234.56' is not a valid floating point value"},
        {R"([{"id":1,"fornecedor":"F","valor":1},{"id":2.5,"fornecedor":"G","valor":1}])", ""},
        {R"([{"id":1,"fornecedor":"F","valor":1},{"id":{},"fornecedor":"G","valor":1}])",
         "Conversion from JSON object to Integer is not supported"},
    };
    for (const auto& c : cases) {
        // A fresh table for each case, so the row count below belongs to that case alone.
        memtable::MemTable table(kindFields(*kind));
        table.setFormatSettings(FormatSettings::fromLocaleName("pt_BR"));
        table.open();
        const std::string what =
            message([&] { loadKindRows(*kind, json::Value::parse(c.rows), table); });
        if (*c.error)
            EXPECT_EQ(what, c.error);
        else
            EXPECT_NE(what, "(no failure)") << c.rows;
        // Only the first row of each pair was posted. Browse shows that the failed second row is
        // no longer being filled.
        EXPECT_EQ(table.totalRowCount(), 1) << c.rows;
        EXPECT_EQ(table.state(), memtable::MemTable::State::Browse) << c.rows;
    }
}

// A null is an empty cell, as the view reads it, and counts nothing in a total.
TEST(KindLoader, NullIsAnEmptyCell) {
    auto l =
        load("BalPagarFornecedor",
             R"([{"id":null,"fornecedor":null,"valor":1},{"id":2,"fornecedor":"G","valor":2}])");
    EXPECT_TRUE(l.table->isNull(0, 0));
    EXPECT_EQ(l.table->textAt(0, 1), "");
    // The row with the null id still adds its valor: 1 + 2 = 3. A null valor, the summed column,
    // makes the load throw instead.
    EXPECT_EQ(l.total, "Total: 3,00");
    EXPECT_THROW(load("BalPagarFornecedor", R"([{"id":1,"fornecedor":"F","valor":null}])"),
                 json::Error);
}

TEST(KindLoader, DatesAndTimesUseTheShortFormats) {
    auto l = load("BalDespesasGeral", R"([{"id":1,"data":"05/03/2019",
        "dataHora":"05/03/2019 14:02:33","valor":10,"descricao":"D","movimento":"M",
        "origem":"O","usuario":"U"}])");
    // The day comes first, so 05/03 is 5 March. The year-first text below is refused, not stored
    // as an empty date.
    EXPECT_EQ(l.table->dateAt(0, 1), daysFromCivil(2019, 3, 5));
    EXPECT_EQ(l.table->displayTextAt(0, 2), "05/03/2019 14:02:33");
    EXPECT_THROW(load("BalDespesasGeral", R"([{"id":1,"data":"2019-03-05",
        "dataHora":"05/03/2019 14:02:33","valor":10,"descricao":"D","movimento":"M",
        "origem":"O","usuario":"U"}])"),
                 memtable::ConversionError);
}

} // namespace
} // namespace lumeto::detail
