/*
 * Checks the table of 22 detail kinds, each with a number, a URL-like lower-case segment, a title,
 * its columns and a rule for its total. Most tests walk the whole table and hold it to general
 * rules, such as how a column's member name follows from its column name. Others look up single
 * kinds through findDetailKind() and compare them with values written out here. The hand-written
 * part is needed because a rule derived from the table cannot notice two titles or two totals that
 * were swapped.
 */
#include "resources/DetailKinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace lumeto::resources;

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Compares the name exactly, case included, and returns null when there is no such column. The
// pointer leads into the kind's own table.
const DetailColumn* column(const DetailKind& kind, std::string_view name) {
    for (const auto& c : kind.columns)
        if (c.name == name)
            return &c;
    return nullptr;
}

// Searches by member name, not by column name, because the totals refer to members. A member that
// exists with another type gives false as well.
bool isDecimalMember(const DetailKind& kind, std::string_view member) {
    return std::any_of(kind.columns.begin(), kind.columns.end(), [&](const DetailColumn& c) {
        return c.member == member && c.type == ColumnType::Decimal;
    });
}

} // namespace

TEST(DetailKinds, TwentyTwoKindsNumberedInOrderWithLowerCaseSegments) {
    auto kinds = detailKinds();
    ASSERT_EQ(kinds.size(), 22u);
    std::set<std::string_view> segments;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const auto& k = kinds[i];
        // Numbers start at 1 while positions start at 0, so "BalFaturamento" at index 12 has
        // number 13.
        EXPECT_EQ(k.number, int(i) + 1);
        EXPECT_EQ(k.segment, lower(k.name));
        EXPECT_TRUE(k.name.starts_with("Bal")) << k.name;
        EXPECT_FALSE(k.title.empty());
        EXPECT_FALSE(k.columns.empty());
        EXPECT_TRUE(segments.insert(k.segment).second);
        // The flag must be set for this one kind and clear for the rest; the comparison checks
        // both directions.
        EXPECT_EQ(k.attachWhenEmpty, k.name == "BalFaturamento");
    }
    EXPECT_EQ(kinds[12].name, "BalFaturamento");
    EXPECT_EQ(kinds[21].title, "Movimentação de Estoque");
}

TEST(DetailKinds, TotalMembersAreDecimalColumnsOfTheirKind) {
    for (const auto& k : detailKinds()) {
        EXPECT_TRUE(isDecimalMember(k, k.totalMember)) << k.name;
        // Only SumTwo uses a second member. For the other rules it must be empty, so that a
        // leftover name cannot suggest a second total.
        if (k.rule == TotalRule::SumTwo)
            EXPECT_TRUE(isDecimalMember(k, k.secondMember)) << k.name;
        else
            EXPECT_TRUE(k.secondMember.empty()) << k.name;
    }
    EXPECT_EQ(findDetailKind("balsaldoliquido")->rule, TotalRule::SumTwo);
    EXPECT_EQ(findDetailKind("balmovestoque")->rule, TotalRule::LastRow);
    EXPECT_EQ(findDetailKind("balcalculos")->totalMember, "fabricaDif");
}

TEST(DetailKinds, MembersFollowTheNamingRule) {
    int columns = 0;
    for (const auto& k : detailKinds()) {
        std::set<std::string> names;
        for (const auto& c : k.columns) {
            ++columns;
            EXPECT_TRUE(names.insert(lower(c.name)).second) << k.name << "." << c.name;
            // Both directions are checked: a text column needs a length, and a column of another
            // type must not have one.
            EXPECT_EQ(c.size > 0, c.type == ColumnType::Text) << k.name << "." << c.name;
            std::string expected;
            if (k.name == "BalMovEstoque")
                expected = std::string(c.name); // its columns are lower case already
            else if (c.name == "ID" || c.name == "CC" || c.name == "CC2")
                expected = lower(c.name);
            else if (c.name == "TipoPG")
                expected = "tipoPg";
            else
                expected = char(std::tolower(c.name[0])) + std::string(c.name.substr(1));
            EXPECT_EQ(c.member, expected) << k.name << "." << c.name;
        }
    }
    // The total over all kinds notices a lost or added column, which the rules applied to each
    // column would let through.
    EXPECT_EQ(columns, 223);
}

TEST(DetailKinds, TitlesAndFormatsThatDifferFromTheDefault) {
    const DetailKind* liquido = findDetailKind("BalSaldoLiquido");
    ASSERT_NE(liquido, nullptr);
    EXPECT_EQ(column(*liquido, "Preco")->title, "Preço");
    EXPECT_EQ(column(*liquido, "LucroPercentual")->title, "Lucro %");
    // A percentage column has no display format, unlike the amounts, whose format is checked
    // below.
    EXPECT_EQ(column(*liquido, "LucroPercentual")->displayFormat, "");
    EXPECT_EQ(column(*liquido, "TotalLucro")->title, "Total Lucro");
    EXPECT_EQ(column(*liquido, "TotalVenda")->title, "Total Venda");
    // The trailing blank belongs to the format.
    EXPECT_EQ(column(*findDetailKind("balentradas"), "Total")->displayFormat, "###,###.00 ");
    EXPECT_EQ(column(*findDetailKind("baldespesasgeral"), "DataHora")->type, ColumnType::DateTime);
    const DetailKind* mov = findDetailKind("BalMovEstoque");
    EXPECT_EQ(column(*mov, "faixa7")->title, "Faixa 7");
    // In this kind the column name is lower case, yet the title shown is still "ID".
    EXPECT_EQ(column(*mov, "id")->title, "ID");
    EXPECT_EQ(column(*findDetailKind("balfaturamento"), "TipoPG")->size, 1);
}

TEST(DetailKinds, LookupIgnoresAsciiCaseOnly) {
    // The pointers are compared, so both spellings must lead to the same table entry.
    EXPECT_EQ(findDetailKind("BALFATURAMENTO"), findDetailKind("BalFaturamento"));
    EXPECT_EQ(findDetailKind("balfaturamento")->number, 13);
    // Neither a longer name nor one without its "Bal" prefix matches; the whole name has to agree
    // apart from case.
    EXPECT_EQ(findDetailKind("BalFaturamentoX"), nullptr);
    EXPECT_EQ(findDetailKind("Faturamento"), nullptr);
    EXPECT_EQ(findDetailKind(""), nullptr);
}

// A few kinds written out by hand, not read from the table: a swapped
// title, total member or column member fails.
TEST(DetailKinds, AFewKindsWrittenOutByHand) {
    struct Kind {
        const char* name;
        const char* title;
        TotalRule rule;
        const char* total;
        const char* second;
        std::vector<std::pair<const char*, const char*>> columns; // name, member; empty: unchecked
    } kinds[] = {
        {"BalEntradas",
         "Estoque - Entradas",
         TotalRule::Sum,
         "total",
         "",
         {{"ID", "id"}, {"Fabricante", "fabricante"}, {"Total", "total"}}},
        {"BalCalculos",
         "Estoque - Cálculos",
         TotalRule::Sum,
         "fabricaDif",
         "",
         {{"ID", "id"},
          {"Data", "data"},
          {"Codigo", "codigo"},
          {"Nome", "nome"},
          {"Tipo", "tipo"},
          {"Cor", "cor"},
          {"Fabricante", "fabricante"},
          {"FabricaAntes", "fabricaAntes"},
          {"FabricaDepois", "fabricaDepois"},
          {"FabricaDif", "fabricaDif"},
          {"PrecoAntes", "precoAntes"},
          {"PrecoDepois", "precoDepois"},
          {"PrecoDif", "precoDif"},
          {"Usuario", "usuario"}}},
        {"BalPagarFornecedor", "Contas à Pagar - Fornecedor", TotalRule::Sum, "valor", "", {}},
        {"BalSaldoLiquido", "Saldos - Líquido", TotalRule::SumTwo, "totalLucro", "totalVenda", {}},
        {"BalMovEstoque", "Movimentação de Estoque", TotalRule::LastRow, "total", "", {}},
    };
    for (const Kind& e : kinds) {
        // Adds the kind's name to any failure in this pass of the loop, as the checks below do not
        // print it.
        SCOPED_TRACE(e.name);
        const DetailKind* k = findDetailKind(e.name);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->title, e.title);
        EXPECT_EQ(k->rule, e.rule);
        EXPECT_EQ(k->totalMember, e.total);
        EXPECT_EQ(k->secondMember, e.second);
        // With no columns listed, only the title, the rule and the two total members are compared
        // for this kind.
        if (e.columns.empty())
            continue;
        // Fatal on a mismatch, because the loop uses one index for both lists and would otherwise
        // run past the shorter one.
        ASSERT_EQ(k->columns.size(), e.columns.size());
        for (std::size_t i = 0; i < e.columns.size(); ++i) {
            EXPECT_EQ(k->columns[i].name, e.columns[i].first);
            EXPECT_EQ(k->columns[i].member, e.columns[i].second);
        }
    }
}
