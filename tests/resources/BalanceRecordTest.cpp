/*
 * Pins down the table of balance fields: its order, types, sizes, percentage flags and lookup by
 * name. The tests read the table through balanceFields(), and the last one goes through
 * findBalanceField(), which ignores case and returns null for an unknown name. Because of that
 * lookup, names must differ by more than their case, which has a test of its own.
 */
#include "resources/BalanceRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

using namespace lumeto::resources;

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

} // namespace

TEST(BalanceRecord, HasFourIdentifyingFieldsThen232Figures) {
    auto fields = balanceFields();
    // Fatal on a mismatch, because the lines below index into the table. The size is 4 + 232.
    ASSERT_EQ(fields.size(), 236u);
    EXPECT_EQ(fields[0].name, "id");
    EXPECT_EQ(fields[0].type, BalanceFieldType::Integer);
    EXPECT_EQ(fields[1].name, "cd");
    EXPECT_EQ(fields[1].type, BalanceFieldType::Text);
    EXPECT_EQ(fields[1].size, 30);
    EXPECT_EQ(fields[2].name, "data");
    EXPECT_EQ(fields[2].size, 10);
    EXPECT_EQ(fields[3].name, "hora");
    EXPECT_EQ(fields[3].type, BalanceFieldType::Time);
    auto floats = std::count_if(fields.begin(), fields.end(),
                                [](const auto& f) { return f.type == BalanceFieldType::Float; });
    EXPECT_EQ(floats, 232);
    // The count alone would allow a Float among the first four fields; this shows that the figures
    // fill everything from index 4 on.
    EXPECT_TRUE(std::all_of(fields.begin() + 4, fields.end(),
                            [](const auto& f) { return f.type == BalanceFieldType::Float; }));
    EXPECT_EQ(fields[4].name, "estoqueEntradas");
    EXPECT_EQ(fields.back().name, "servico2");
}

TEST(BalanceRecord, NamesAreUniqueIgnoringCase) {
    std::set<std::string> seen;
    for (const auto& f : balanceFields())
        EXPECT_TRUE(seen.insert(lower(f.name)).second) << f.name;
}

TEST(BalanceRecord, PercentageFlagFollowsTheNamingRule) {
    int percentages = 0;
    for (const auto& f : balanceFields()) {
        std::string n(f.name);
        // rfind(prefix, 0) == 0 tests for a prefix. "faturamentoPercentual" also starts with
        // "faturamentoPer", so it is kept out of the band group and named separately in the rule.
        bool band = (n.rfind("faturamentoPer", 0) == 0 && n != "faturamentoPercentual");
        bool expected = n.rfind("per", 0) == 0 || n == "faturamentoPercentual" || band ||
                        n == "saldoEndividadmento";
        EXPECT_EQ(f.percentage, expected) << n;
        // The flag adds 1 when set. The sum should be 23 + 1 + 10 + 1 = 35.
        percentages += f.percentage;
    }
    // 23 "per" fields, the share of the factory cost, 5 + 5 band shares, the debt ratio.
    EXPECT_EQ(percentages, 35);
}

TEST(BalanceRecord, LookupIgnoresCase) {
    for (auto name : {"saldoMercadoriaAvariada", "SALDOMERCADORIAAVARIADA",
                      "saldomercadoriaavariada", "SaldoMercadoriaAvariada"}) {
        const BalanceField* f = findBalanceField(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->name, "saldoMercadoriaAvariada");
    }
    EXPECT_EQ(findBalanceField("CD")->name, "cd");
    // One letter short of a real name: the lookup needs the whole name, not a prefix.
    EXPECT_EQ(findBalanceField("saldoMercadoriaAvariad"), nullptr);
    EXPECT_EQ(findBalanceField(""), nullptr);
    // Spellings the service uses, kept as they are.
    EXPECT_NE(findBalanceField("saldoEndividadmento"), nullptr);
    EXPECT_NE(findBalanceField("lotesSubtol"), nullptr);
    EXPECT_EQ(findBalanceField("grupoTrevane"), nullptr);
}
