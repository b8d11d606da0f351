/*
 * Checks the pure text side of filtering, with no window and no table. A mode number, a field and
 * the typed values go in; out come the expression for the table and the caption the user reads,
 * and the two treat the same input differently. The tests also pin which number forms the locale
 * settings admit, how a new step joins the filter in force and which inputs a mode asks for.
 */
#include "detail/FilterText.h"

#include <gtest/gtest.h>

#include <set>

namespace lumeto::detail {
namespace {

const FormatSettings kBr = FormatSettings::fromLocaleName("pt_BR");

// Shared by the expression and the caption tests; in the latter, the expression member holds the
// expected caption.
struct ModeCase {
    int mode;
    const char* field;
    // The values are given in the order edit1, edit2, edit3 and then the two dates. Modes 0 to 5
    // and 11 to 16 read edit1, mode 6 reads edit2 and edit3, modes 7 to 9 the first date and mode
    // 10 both.
    FilterValues values;
    const char* expression;
};

TEST(FilterExpression, EachModeWritesItsExpression) {
    const DateDays d15 = daysFromCivil(2019, 3, 15);
    const DateDays d31 = daysFromCivil(2019, 3, 31);
    // Numbers lose their grouping and get a dot for the decimals, so "1.000" becomes 1000 and
    // "12,5" becomes 12.5. Text is put in capitals, accents included, and its quotes are doubled,
    // because a single one would end the literal early.
    const ModeCase cases[] = {
        {0, "Valor", {"100", "", "", 0, 0}, "(Valor=100)"},
        {1, "Valor", {"100", "", "", 0, 0}, "(Valor<>100)"},
        {2, "Valor", {"1.000", "", "", 0, 0}, "(Valor>1000)"},
        {3, "Valor", {"1E5", "", "", 0, 0}, "(Valor>=1E5)"},
        {4, "Valor", {"-5", "", "", 0, 0}, "(Valor<-5)"},
        {5, "Valor", {"12,5", "", "", 0, 0}, "(Valor<=12.5)"},
        {6, "Valor", {"", "1,5", "20", 0, 0}, "(Valor between 1.5 and 20)"},
        {7, "Data", {"", "", "", d15, 0}, "(Data = '15/03/2019')"},
        {8, "Data", {"", "", "", d15, 0}, "(Data < '15/03/2019')"},
        {9, "Data", {"", "", "", d15, 0}, "(Data > '15/03/2019')"},
        {10, "Data", {"", "", "", d15, d31}, "(Data between '15/03/2019' and '31/03/2019')"},
        {11, "Nome", {"CAIXA D'AGUA", "", "", 0, 0}, "(upper(Nome) = 'CAIXA D''AGUA')"},
        {12, "Nome", {"A", "", "", 0, 0}, "(upper(Nome) <> 'A')"},
        {13, "Nome", {"cai", "", "", 0, 0}, "(upper(Nome) like 'CAI%')"},
        {14, "Nome", {"XA", "", "", 0, 0}, "(upper(Nome) like '%XA')"},
        {15, "Nome", {"", "", "", 0, 0}, "(upper(Nome) like '%%')"},
        {16, "Nome", {"O'ção", "", "", 0, 0}, "(upper(Nome) not like '%O''ÇÃO%')"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filterExpression(c.mode, c.field, c.values, kBr), c.expression)
            << "mode " << c.mode;
}

TEST(FilterExpression, NumberModesTakeOnlyNumbers) {
    // Whatever is typed where a number goes must not change the expression's shape.
    for (const char* typed : {"", "  ", "abc", "1 or 1=1", "1)", "1.2.3", "-", "1E", "1,2e5.1"}) {
        FilterValues v;
        // Mode 2 reads edit1. Mode 6 reads edit2, which is good here, and edit3, so its refusal
        // shows that the second bound is checked as well as the first.
        v.edit1 = typed;
        v.edit2 = "1";
        v.edit3 = typed;
        EXPECT_THROW(filterExpression(2, "Valor", v, kBr), FilterInputError) << typed;
        EXPECT_THROW(filterExpression(6, "Valor", v, kBr), FilterInputError) << typed;
    }
    auto message = [](const char* typed) -> std::string {
        FilterValues v;
        v.edit1 = typed;
        try {
            filterExpression(0, "Total", v, kBr);
        } catch (const FilterInputError& e) {
            return e.what();
        }
        // Returned when nothing was thrown; it matches neither expected message, so an accepted
        // value fails the comparison.
        return "(accepted)";
    };
    EXPECT_EQ(message("abc"), "'abc' não é um número válido para filtrar Total.");
    // An empty box asks for a number instead of quoting an empty text as invalid.
    EXPECT_EQ(message(""), "Informe um número para filtrar Total.");
}

TEST(FilterExpression, NumbersAreReadInTheUsersSettings) {
    const FormatSettings us = FormatSettings::fromLocaleName("en_US");
    struct Case {
        // A reference, so the settings have to outlive the table; both kBr and us do.
        const FormatSettings& fs;
        const char* typed;
        const char* written; // nullptr: refused
        const char* why;
    } cases[] = {
        {kBr, "1.000", "1000", "the dot groups thousands"},
        {kBr, "1.000,50", "1000.50", "grouped, with decimals"},
        {kBr, "1,5", "1.5", "the comma is the decimal point"},
        {kBr, "-1.234.567,89", "-1234567.89", "several groups and a sign"},
        {kBr, " 1000 ", "1000", "no grouping at all is fine"},
        {kBr, "1.5", nullptr, "a group of one digit is no grouping"},
        {kBr, "10.00", nullptr, "a group of two digits"},
        {kBr, "1.0000", nullptr, "a group of four digits"},
        {kBr, "1000.000", nullptr, "a first group of four digits"},
        {kBr, ".100", nullptr, "a separator before any digit"},
        {kBr, "1,", nullptr, "a decimal point without decimals"},
        {kBr, "1,000.5", nullptr, "the other locale's form"},
        {us, "1,000", "1000", "the comma groups thousands"},
        {us, "1,000.50", "1000.50", "grouped, with decimals"},
        {us, "1.5", "1.5", "the dot is the decimal point"},
        {us, "1,5", nullptr, "a group of one digit"},
        {us, "1.000,50", nullptr, "the other locale's form"},
    };
    for (const auto& c : cases) {
        FilterValues v;
        v.edit1 = c.typed;
        // The accepted text is rewritten, not converted to a number and back: "1.000,50" gives
        // "1000.50" with its last zero kept. A separator in the wrong place is refused, never
        // dropped, because "1.5" read without its dot would silently filter by 15.
        if (c.written) {
            EXPECT_EQ(filterExpression(2, "Valor", v, c.fs),
                      std::string("(Valor>") + c.written + ")")
                << c.typed << ": " << c.why;
        } else {
            EXPECT_THROW(filterExpression(2, "Valor", v, c.fs), FilterInputError)
                << c.typed << ": " << c.why;
        }
    }
}

TEST(FilterExpression, JoinsOntoTheFilterInForce) {
    // The first step stands alone. Later ones are added with "and", and since every step brings
    // its own parentheses the joined text needs no outer pair.
    EXPECT_EQ(joinFilter("", "(Valor>100)"), "(Valor>100)");
    EXPECT_EQ(joinFilter("(Valor>100)", "(Valor<500)"), "(Valor>100) and (Valor<500)");
}

TEST(StepCaption, EachModeHasItsOwnPhrase) {
    const DateDays d1 = daysFromCivil(2019, 3, 1);
    const DateDays d15 = daysFromCivil(2019, 3, 15);
    // The caption repeats a number as it was typed, so "1.000" keeps the dot that the expression
    // drops. Text values appear in capitals between single quotes, and the field name is in
    // capitals too.
    const ModeCase cases[] = {
        {0, "Valor", {"100", "", "", 0, 0}, "VALOR É IGUAL A 100"},
        {1, "Valor", {"100", "", "", 0, 0}, "VALOR É DIFERENTE DE 100"},
        {2, "Valor", {"1.000", "", "", 0, 0}, "VALOR É MAIOR QUE 1.000"},
        {3, "Valor", {"100", "", "", 0, 0}, "VALOR É MAIOR OU IGUAL A 100"},
        {4, "Valor", {"500", "", "", 0, 0}, "VALOR É MENOR QUE 500"},
        {5, "Valor", {"500", "", "", 0, 0}, "VALOR É MENOR OU IGUAL A 500"},
        {6, "Valor", {"", "10", "20,5", 0, 0}, "VALOR ESTÁ ENTRE 10 E 20,5"},
        {7, "Data", {"", "", "", d1, 0}, "DATA É IGUAL A 01/03/2019"},
        {8, "Data", {"", "", "", d1, 0}, "DATA É ANTERIOR A 01/03/2019"},
        {9, "Data", {"", "", "", d1, 0}, "DATA É POSTERIOR A 01/03/2019"},
        {10, "Data", {"", "", "", d1, d15}, "DATA ESTÁ ENTRE 01/03/2019 E 15/03/2019"},
        {11, "Nome", {"caixa", "", "", 0, 0}, "NOME É IGUAL A 'CAIXA'"},
        {12, "Nome", {"CAIXA", "", "", 0, 0}, "NOME É DIFERENTE DE 'CAIXA'"},
        {13, "Nome", {"CAI", "", "", 0, 0}, "NOME COMEÇA COM 'CAI'"},
        {14, "Nome", {"XA", "", "", 0, 0}, "NOME TERMINA COM 'XA'"},
        {15, "Nome", {"CAIXA", "", "", 0, 0}, "NOME CONTÉM 'CAIXA'"},
        {16, "Historico", {"conceição", "", "", 0, 0}, "HISTORICO NÃO CONTÉM 'CONCEIÇÃO'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stepCaption(c.mode, c.field, c.values, kBr), c.expression) << "mode " << c.mode;
    // Within one menu no two modes read alike.
    for (const auto menu : {FilterMenu::Numero, FilterMenu::Data, FilterMenu::String}) {
        // A new set for each menu, because a phrase may recur in another one: modes 0, 7 and 11
        // all read "É IGUAL A".
        std::set<std::string_view> seen;
        for (const auto& m : filterModes()) {
            if (m.menu == menu) {
                // The second part of insert's result is false when the phrase was already there.
                EXPECT_TRUE(seen.insert(m.phrase).second) << m.phrase;
            }
        }
    }
}

TEST(FilterModes, ItemsAndPromptsFollowTheMenus) {
    ASSERT_EQ(filterModes().size(), 17u);
    // Compared to the letter: mode 1 has a blank before its dots and mode 0 has none.
    EXPECT_EQ(filterMode(0).operatorText, "É Igual a...");
    EXPECT_EQ(filterMode(1).operatorText, "É Diferente de ...");
    EXPECT_EQ(filterMode(11).operatorText, "É Igual");
    EXPECT_EQ(filterMode(16).operatorText, "Não contém");
    EXPECT_EQ(filterMode(6).inputs.size(), 2u);
    // The order of the inputs matters, since the lower bound is typed in the first and the upper
    // one in the second.
    EXPECT_EQ(filterMode(6).inputs[0], FilterInput::Edit2);
    EXPECT_EQ(filterMode(10).inputs[1], FilterInput::Data2);
    // Modes run from 0 to 16, and a number past them throws instead of reading beyond the table.
    EXPECT_THROW(filterMode(17), std::out_of_range);
}

} // namespace
} // namespace lumeto::detail
