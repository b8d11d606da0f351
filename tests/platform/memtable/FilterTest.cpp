/*
 * Checks which rows a filter text keeps, how a bad text is reported, and what the view, the
 * position and field reads give while a filter is on. setFilter() hands over the text and
 * setFiltered() switches it on or off. While the filter is off the text is only stored, and
 * setFiltered(true) reads it and may raise FilterError; while it is on, setFilter() reads the new
 * text itself and may raise. The two tables of expressions run over the six rows of the fixture.
 * Later tests change the text step by step and compare with a new table that saw only the final
 * one.
 */
#include "TableFixture.h"

#include <gtest/gtest.h>

using namespace memtable_test;
using lumeto::memtable::FilterError;

namespace {

// An expression and the IDs it must keep, in view order. An empty list means the text reads well
// but no row passes, which is not the same as a refusal.
struct Kept {
    const char* expression;
    std::vector<int> ids;
    // GoogleTest finds this by argument-dependent lookup and shows the expression for a failing
    // case; without it the parameter would be printed as raw bytes.
    friend void PrintTo(const Kept& k, std::ostream* os) { *os << k.expression; }
};

class FilterKeeps : public ::testing::TestWithParam<Kept> {};

// The text is set while the filter is off, so setFiltered(true) is where it is read; a FilterError
// there is not caught and fails the case.
TEST_P(FilterKeeps, TheRowsThatPass) {
    MemTable t;
    fillFixture(t);
    t.setFilter(GetParam().expression);
    t.setFiltered(true);
    EXPECT_EQ(ids(t), GetParam().ids) << GetParam().expression;
    // The count is that of the view, not of the stored rows: for (Valor=100) it is 1 out of 6.
    EXPECT_EQ(t.recordCount(), static_cast<int>(GetParam().ids.size()));
}

// Row 5 has a null Nome, so it fails <> and "not like" as well as =: (Nome <> 'TORNEIRA') gives 1,
// 2, 4, 6. "and" binds tighter than "or": ID = 2 or ID = 3 and Valor > 200 keeps row 2, whose
// Valor is 99.99 and which grouping from the left would drop. In a pattern % matches a run of
// characters, even an empty one, and _ exactly one, so 'TORNEIRA_%' keeps row 4 but not row 3. The
// limits of between are not swapped: 500 and 100 keep nothing.
INSTANTIATE_TEST_SUITE_P(
    Expressions, FilterKeeps,
    ::testing::Values(
        // Numbers as the filter box writes them, joined by " and ".
        Kept{"(Valor>100)", {1, 3, 5}}, Kept{"(Valor>=100)", {1, 3, 4, 5}},
        Kept{"(Valor<100)", {2, 6}}, Kept{"(Valor<=100)", {2, 4, 6}}, Kept{"(Valor=100)", {4}},
        Kept{"(Valor<>100)", {1, 2, 3, 5, 6}}, Kept{"(Valor>100) and (Valor<500)", {1}},
        Kept{"(Valor>-1)", {1, 2, 3, 4, 5}}, Kept{"(ID=3)", {3}},
        // Between is inclusive; the locale's decimal comma and the point both read.
        Kept{"(Valor between 99,99 and 150,5)", {1, 2, 4}},
        Kept{"(Valor between 99.99 and 150.5)", {1, 2, 4}}, Kept{"(Valor between 500 and 100)", {}},
        // A quoted number reads as the bare one, its sign too.
        Kept{"(Valor > '+99.99')", {1, 3, 4, 5}}, Kept{"(Valor > '+99,99')", {1, 3, 4, 5}},
        // Text: exact, case-sensitive, quotes doubled.
        Kept{"(Nome = 'CAIXA D''AGUA')", {1}}, Kept{"(Nome = 'caixa d''agua')", {}},
        Kept{"(Nome <> 'TORNEIRA')", {1, 2, 4, 6}}, Kept{"(Nome > 'T')", {3, 4}},
        Kept{"(Nome like 'CAIXA%')", {1}}, Kept{"(Nome like 'Caixa%')", {2}},
        Kept{"(Nome like '%RA')", {3}}, Kept{"(Nome like '%100%%')", {6}},
        Kept{"(Nome like 'TORN_IRA')", {3}}, Kept{"(Nome like 'TORNEIRA_%')", {4}},
        Kept{"(Nome like '%%')", {1, 2, 3, 4, 6}}, Kept{"(Nome not like '%A%')", {2}},
        Kept{"(Cor like 'a_b')", {5}},
        // upper(F) sets aside letter case; the plain forms above keep it.
        Kept{"(upper(Nome) like 'CAIXA%')", {1, 2}}, Kept{"(upper(Nome) = 'CAIXA PEQUENA')", {2}},
        Kept{"(UPPER(nome) <> 'TORNEIRA')", {1, 2, 4, 6}}, Kept{"(upper(Nome) not like '%A%')", {}},
        Kept{"(upper(Nome) between 'CAIXA' and 'CAIXA Z')", {1, 2}},
        Kept{"(upper(Cor) = 'A_B') or (upper(Nome) like '%100%%')", {5, 6}},
        // Dates in the short date format, compared as dates.
        Kept{"(Data = '01/02/2020')", {1}}, Kept{"(Data < '01/02/2020')", {2, 4}},
        Kept{"(Data > '01/02/2020')", {3, 6}},
        Kept{"(Data between '01/01/2020' and '01/02/2020')", {1, 2}},
        // Chains, nesting, precedence, names in any case.
        Kept{"(Cor = 'AZU') and (Valor > 200)", {3}},
        Kept{"((Valor > 0) and ((Cor = 'VER')))", {2}},
        Kept{"(Cor = 'AZU') or (Cor = 'VER')", {1, 2, 3, 6}},
        Kept{"ID = 2 or ID = 3 and Valor > 200", {2, 3}}, Kept{"not (Valor > 100)", {2, 4, 6}},
        Kept{"Cor is null", {4}}, Kept{"Nome is not null", {1, 2, 3, 4, 6}},
        Kept{"nome = 'TORNEIRA'", {3}}, Kept{"[NOME] = 'TORNEIRA'", {3}},
        Kept{"100 < Valor", {1, 3, 5}}, Kept{"  ", {1, 2, 3, 4, 5, 6}}));

// The message is compared in full, so the position and the quoted token are checked with it.
// Positions start at 1: in (Valor>) the ')' is character 8.
struct Rejected {
    const char* expression;
    const char* message;
    friend void PrintTo(const Rejected& r, std::ostream* os) { *os << r.expression; }
};

class FilterRejects : public ::testing::TestWithParam<Rejected> {};

// setFilter() stands outside the try because it must accept even a bad text while the filter is
// off; only the switch may refuse it.
TEST_P(FilterRejects, WithWhatAndWhere) {
    MemTable t;
    fillFixture(t);
    t.setFilter(GetParam().expression);
    try {
        t.setFiltered(true);
        // FAIL() returns from the test at once, so the checks after the try run only when the text
        // was refused.
        FAIL() << "accepted " << GetParam().expression;
    } catch (const FilterError& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
    // Nothing changed: still off, every row, and the text kept for the caller.
    EXPECT_FALSE(t.filtered());
    EXPECT_EQ(t.recordCount(), 6);
    EXPECT_EQ(t.filter(), GetParam().expression);
}

// Positions count characters, not UTF-8 bytes: (Nome = 'é') and has 16 characters, so the missing
// condition is reported at 17, where a byte count would give 18. An unclosed bracket is reported
// just past the end and names its opening: (Valor>100 has 10 characters, hence 11 and position 1.
// A bad literal is reported where it begins, its quote included, as '32/01/2020' is at 9.
INSTANTIATE_TEST_SUITE_P(
    Expressions, FilterRejects,
    ::testing::Values(
        Rejected{"(Valor>)",
                 "Erro no filtro na posição 8: esperado um campo ou valor depois de '>', "
                 "encontrado ')'"},
        Rejected{"(Valor>100",
                 "Erro no filtro na posição 11: esperado ')' para fechar o '(' da posição 1"},
        Rejected{"(Valor between  and 5)",
                 "Erro no filtro na posição 17: esperado um campo ou valor depois de 'between', "
                 "encontrado 'and'"},
        Rejected{"(Valor between 1 5)",
                 "Erro no filtro na posição 18: esperado 'and' entre os limites do between, "
                 "encontrado '5'"},
        Rejected{"(Data = '32/01/2020')",
                 "Erro no filtro na posição 9: data inválida '32/01/2020' para o campo 'Data'"},
        Rejected{"(Data = 5)", "Erro no filtro na posição 9: o campo 'Data' espera uma data entre "
                               "apóstrofos, encontrado 5"},
        Rejected{"(Xyz = 1)", "Erro no filtro na posição 2: campo 'Xyz' não encontrado"},
        Rejected{"(Valor > abc)", "Erro no filtro na posição 10: campo 'abc' não encontrado"},
        Rejected{"(Valor > 1.234,56)", "Erro no filtro na posição 10: número inválido '1.234,56'"},
        Rejected{"(Valor = 'abc')",
                 "Erro no filtro na posição 10: número inválido 'abc' para o campo 'Valor'"},
        Rejected{"(Nome = 'abc)", "Erro no filtro na posição 9: texto sem o apóstrofo final"},
        Rejected{"(Valor > 5) (Valor < 6)",
                 "Erro no filtro na posição 13: esperado 'and' ou 'or' antes de '('"},
        Rejected{"Valor = 5)", "Erro no filtro na posição 10: ')' sem '(' correspondente"},
        Rejected{"(Valor ~ 5)", "Erro no filtro na posição 8: caractere inesperado '~'"},
        Rejected{"(Nome = 'é') and",
                 "Erro no filtro na posição 17: esperado um campo ou valor no início da condição, "
                 "encontrado o fim da expressão"},
        Rejected{"(upper(Valor) = 'X')",
                 "Erro no filtro na posição 2: upper() só se aplica a campos de texto ('Valor')"},
        Rejected{"(upper(Nome = 'X')",
                 "Erro no filtro na posição 13: esperado ')' para fechar upper(), encontrado '='"},
        Rejected{"(upper('x') = 'X')",
                 "Erro no filtro na posição 8: esperado um campo dentro de upper(), encontrado "
                 "'x'"},
        Rejected{"(Nome 'x')",
                 "Erro no filtro na posição 7: esperado um operador (=, <>, >, >=, <, <=, between, "
                 "like) depois de 'Nome', encontrado 'x'"}));

// Uses its own table with five spellings, numbered 1 to 5 in the order of the list, because the
// result depends on their accents.
TEST(Filter, UpperFindsAccentedTextInAnyCase) {
    MemTable t;
    t.addField({"ID", FieldType::Integer, 0, "", ""});
    t.addField({"Nome", FieldType::String, 30, "", ""});
    t.open();
    int id = 0;
    for (const char* nome : {"Conceição", "CONCEIÇÃO", "conceicao", "AÇÚCAR é doce", "açúcar"}) {
        t.append();
        t.fieldByName("ID").setInteger(++id);
        t.fieldByName("Nome").setAsString(nome);
        t.post();
    }
    // upper() changes the case of accented letters but does not remove accents, so 'conceicao',
    // row 3, stays out of the first case. Row 4 matches 'AÇÚCAR É%' because its é becomes É. The
    // last case has no upper() and keeps only the exact spelling in row 1.
    const struct {
        const char* expression;
        std::vector<int> ids;
    } cases[] = {
        {"upper(Nome) like '%CONCEIÇÃO%'", {1, 2}},
        {"upper(Nome) = 'AÇÚCAR'", {5}},
        {"upper(Nome) like 'AÇÚCAR É%'", {4}},
        {"Nome like '%Conceição%'", {1}},
    };
    for (const auto& c : cases) {
        t.setFilter(c.expression);
        t.setFiltered(true);
        EXPECT_EQ(ids(t), c.ids) << c.expression;
        // Off again before the next text, so that each case is read by setFiltered(true) and not
        // by setFilter() over a view already narrowed.
        t.setFiltered(false);
    }
}

// A change of text while the filter is on is all or nothing: when setFilter() throws, the old
// text, the switch, the rows and the position stay as they were.
TEST(Filter, ABadTextWhileOnKeepsThePreviousFilterAndView) {
    MemTable t;
    fillFixture(t);
    t.setFilter("(Valor>100)");
    t.setFiltered(true);
    // The fill leaves ID 6 current, which fails this filter, so the view stands on its first row
    // and this step takes it to the second. A position other than 1 shows that the failed call
    // does not reset it.
    t.next();
    EXPECT_THROW(t.setFilter("(Valor>100) and (Valor<"), FilterError);
    EXPECT_EQ(t.filter(), "(Valor>100)");
    EXPECT_TRUE(t.filtered());
    EXPECT_EQ(ids(t), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(t.recNo(), 2);
}

// Values compare with their case and field names without it: cd = 'ARVELA' leaves 'arvela' out,
// yet fieldByName("CD") finds cd.
TEST(Filter, TheStoreFilterLeavesOneRecordOrAnEmptyViewThatReadsZero) {
    MemTable t;
    t.addField({"cd", FieldType::String, 30, "", ""});
    // A String field in spite of its name, so the text is kept as given and not read as a date;
    // its ten characters just fill the size.
    t.addField({"data", FieldType::String, 10, "", ""});
    t.addField({"hora", FieldType::Time, 0, "", ""});
    t.addField({"saldoMercadoriaAvariada", FieldType::Float, 0, "", ""});
    t.open();
    for (const char* cd : {"ARVELA", "arvela", "BRUMAR"}) {
        t.append();
        t.fieldByName("cd").setAsString(cd);
        t.fieldByName("data").setAsString("2018-10-01");
        t.fieldByName("hora").setAsString("14:05:09");
        t.fieldByName("saldoMercadoriaAvariada").setAsString("1234,5");
        t.post();
    }
    t.setFilter("cd = 'ARVELA'");
    t.setFiltered(true);
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.fieldByName("CD").asString(), "ARVELA");
    EXPECT_DOUBLE_EQ(t.fieldByName("SALDOMERCADORIAAVARIADA").asFloat(), 1234.5);
    EXPECT_EQ(t.fieldByName("hora").asString(), "14:05:09");

    t.setFiltered(false);
    t.setFilter("cd = 'CORVINA'");
    t.setFiltered(true);
    // Without a row in view there is no current record: recNo() is 0, and fields read as 0 or
    // empty text instead of throwing, so a caller may read them without first testing for a row.
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recNo(), 0);
    EXPECT_EQ(t.fieldByName("saldoMercadoriaAvariada").asFloat(), 0);
    for (const char* name : {"cd", "data", "hora"})
        EXPECT_EQ(t.fieldByName(name).asString(), "") << name;
}

TEST(Filter, RowsPostedWhileOnAreFilteredToo) {
    MemTable t;
    fillFixture(t);
    t.setFilter("Valor > 100");
    t.setFiltered(true);
    // Both rows are posted with the filter on: 50 fails Valor > 100 and stays out of the view,
    // while 250 passes and joins at its end.
    for (const char* v : {"50", "250"}) {
        t.append();
        t.fieldByName("ID").setAsString(v);
        t.fieldByName("Valor").setAsString(v);
        t.post();
    }
    EXPECT_EQ(ids(t), (std::vector<int>{1, 3, 5, 250}));
    // The rejected row is not current: the view's first row is.
    t.append();
    t.fieldByName("ID").setInteger(7);
    t.fieldByName("Valor").setFloat(1);
    t.post();
    // A Valor of 1 fails the filter, so ID 7 is not in the view, and the current row is ID 250,
    // the last of 1, 3, 5, 250.
    EXPECT_EQ(t.fieldByName("ID").asInteger(), 250);
}

} // namespace

namespace {

// What a text gives in a table that never saw another: the rows, or the refusal.
std::string fresh(const std::string& expression) {
    MemTable t;
    fillFixture(t);
    t.setFilter(expression);
    try {
        t.setFiltered(true);
    } catch (const FilterError& e) {
        // A refusal comes back as text, so callers compare messages and positions in the same way
        // as rows.
        return e.what();
    }
    std::string out;
    for (int id : ids(t))
        out += std::to_string(id) + " ";
    // Each ID is followed by a space, as in "1 3 "; a filter that keeps no row gives an empty
    // string.
    return out;
}

} // namespace

// Extending a filter must give what reading the whole text afresh gives, errors included.
// Cor='AZU' or Cor='VER' followed by and Valor<200 keeps row 3, an AZU row above 200, because the
// addition binds only to the VER part; with brackets around the "or" row 3 goes. In the Sabor case
// the unknown field is at position 10 of the whole text, not at 1 of the addition.
TEST(Filter, AFilterAddedToTheLastReadsAsTheWholeTextDoes) {
    struct Case {
        const char* before;
        const char* added;
        const char* why;
    } cases[] = {
        {"(Valor>0)", "(Cor='AZU')", "the ordinary step"},
        {"Valor>0 and ID<6", "Cor='VER'", "a chain grows"},
        {"Cor='AZU' or Cor='VER'", "Valor<200", "'and' binds to the last 'or' part"},
        {"(Cor='AZU' or Cor='VER')", "Valor<200", "a group stays whole"},
        {"Valor>0", "Cor='AZU' or ID=6", "an addition with 'or' binds to the whole"},
        {"Valor between 0 and 600", "ID>1", "between keeps its own 'and'"},
        {"not Cor='AZU'", "Valor>0", "not binds to its condition"},
        {"ID>0", "Valor>", "an error points into the addition"},
        {"ID>0", "Sabor='x'", "a field that is not there, where it is"},
        {"Nome like 'CAIXA%'", "  ", "a blank addition"},
        {"upper(Nome) like '%ÇÃO%' and Nome like '%A%'", "Cor = 'é'", "accents count once"},
    };
    for (const Case& c : cases) {
        const std::string whole = std::string(c.before) + " and " + c.added;
        MemTable t;
        fillFixture(t);
        t.setFilter(c.before);
        t.setFiltered(true);
        std::string got;
        try {
            // The filter is on, so this call reads the text and may throw; it has to be inside the
            // try.
            t.setFilter(whole);
            for (int id : ids(t))
                got += std::to_string(id) + " ";
        } catch (const FilterError& e) {
            got = e.what();
        }
        EXPECT_EQ(got, fresh(whole)) << c.why;
        // And through the window's steps: off, the text, on.
        MemTable u;
        fillFixture(u);
        u.setFilter(c.before);
        u.setFiltered(true);
        u.setFiltered(false);
        // With the filter off this only stores the text, so the try needs to cover just the switch
        // below.
        u.setFilter(whole);
        try {
            u.setFiltered(true);
            got.clear();
            for (int id : ids(u))
                got += std::to_string(id) + " ";
        } catch (const FilterError& e) {
            got = e.what();
        }
        EXPECT_EQ(got, fresh(whole)) << c.why << " (off and on)";
    }
}

TEST(Filter, AHugeTextIsRefusedAndALongChainNeedsNoDeepStack) {
    std::string huge;
    // Stops at the first length of 1 MiB or more, and the condition added after the loop completes
    // the last "and". The text is thus well formed, and its length is the reason for the refusal.
    while (huge.size() < 1024 * 1024)
        huge += "(Valor>0) and ";
    huge += "(Valor>0)";
    const std::string refused = fresh(huge);
    EXPECT_NE(refused.find("filtro longo demais"), std::string::npos) << refused.substr(0, 200);

    // 20,000 conditions in one chain, of each kind, within the bound.
    for (const char* join : {" or ", " and "}) {
        // The terms alternate between ID=1 and ID=3, so the "or" chain keeps rows 1 and 3 and the
        // "and" chain keeps none. The longer chain has 4 + 20000 * 9 = 180004 characters.
        std::string chain = "ID=1";
        for (int i = 0; i < 20000; ++i)
            chain += join + std::string(i % 2 ? "ID=3" : "ID=1");
        // An empty result proves that the "and" chain was accepted, since a refusal would have
        // returned its message.
        EXPECT_EQ(fresh(chain), std::string(join) == " or " ? "1 3 " : "") << join;
    }
}
