/*
 * Checks that the demo service's generated balances are complete, repeatable and consistent with
 * themselves. A DemoData and a date give a balance reply; the tests parse its JSON or take a
 * single record's integer values directly, and compare them with the field table, the board layout
 * and the sums of the model. Detail replies are generated from the same data, and their rows must
 * add up to the balance figure they explain. The final test covers the JSON string writer.
 */
#include "tools/velmora-demo/BalanceBook.h"
#include "resources/BalanceRecord.h"
#include "resources/BoardLayout.h"
#include "resources/DrillDown.h"
#include "site/Stores.h"
#include "tools/velmora-demo/DemoDates.h"
#include "tools/velmora-demo/DetailReply.h"
#include "tools/velmora-demo/JsonOut.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <cmath>
#include <map>
#include <regex>

using namespace lumeto;
using namespace lumeto::demo;
namespace res = lumeto::resources;

namespace {

struct Day {
    int y, m, d;
};
// Mid-month, a leap day and the first day of a month (a period of one day).
constexpr Day kDays[] = {{2019, 3, 15}, {2020, 2, 29}, {2021, 1, 1}};

std::string balanceText(const DemoData& data, Day day) {
    std::string out;
    writeBalancete(out, data, daysFromCivil(day.y, day.m, day.d));
    return out;
}

// The records of a reply by cd, each as field name -> number.
std::map<std::string, std::map<std::string, double>> figuresOf(const std::string& text) {
    // The parsed document lives in the parser's memory, which ends with this function, so names
    // and numbers are copied into the map.
    simdjson::dom::parser parser;
    std::map<std::string, std::map<std::string, double>> out;
    for (simdjson::dom::object rec : parser.parse(text)["data"]["balancete"].get_array()) {
        auto& figures = out[std::string(rec["cd"].get_string().value())];
        // Texts such as data and hora are skipped; looking one of them up later with at() throws.
        for (auto [key, value] : rec)
            if (value.is_number())
                figures[std::string(key)] = value.get_double();
    }
    return out;
}

TEST(BalanceBook, EveryRecordCarriesExactlyTheFieldsOfTheRecord) {
    const DemoData data({7, 300});
    const std::string text = balanceText(data, {2019, 3, 15});
    simdjson::dom::parser parser;
    simdjson::dom::element doc = parser.parse(text);
    EXPECT_TRUE(doc["success"].get_bool().value());
    EXPECT_EQ(doc["status"].get_int64().value(), 200);
    EXPECT_EQ(doc["count"].get_int64().value(), 10);

    const auto fields = res::balanceFields();
    const auto stores = site::stores();
    simdjson::dom::array records = doc["data"]["balancete"];
    ASSERT_EQ(records.size(), stores.size());
    // Advances with each record, so the reply must list the stores in the order of site::stores().
    std::size_t s = 0;
    bool negative = false;
    for (simdjson::dom::object rec : records) {
        // Position in the field table. Names are compared one by one, so a field in the wrong
        // place fails like a missing one.
        std::size_t i = 0;
        for (auto [key, value] : rec) {
            // Stops before fields[i] could read past the table when a record has too many fields;
            // the count after the loop catches one with too few.
            ASSERT_LT(i, fields.size());
            EXPECT_EQ(key, fields[i].name);
            switch (fields[i].type) {
            case res::BalanceFieldType::Integer:
                EXPECT_TRUE(value.is_int64()) << key;
                break;
            case res::BalanceFieldType::Text:
            case res::BalanceFieldType::Time:
                EXPECT_TRUE(value.is_string()) << key;
                break;
            case res::BalanceFieldType::Float:
                // An amount without decimals may be parsed as an integer, so each kind of number
                // is accepted here.
                EXPECT_TRUE(value.is_number()) << key;
                negative = negative || value.get_double().value() < 0;
                break;
            }
            ++i;
        }
        EXPECT_EQ(i, 236u);
        EXPECT_EQ(rec["cd"].get_string().value(), stores[s++].filterCode);
        EXPECT_EQ(rec["data"].get_string().value(), "15/03/2019");
        EXPECT_TRUE(std::regex_match(std::string(rec["hora"].get_string().value()),
                                     std::regex(R"(\d\d:[0-5]\d:[0-5]\d)")));
    }
    // At least one amount in the ten records must be below zero, so that clients of the demo meet
    // negative figures.
    EXPECT_TRUE(negative);
}

TEST(BalanceBook, DeterministicPerSeedAndDifferentPerStoreAndDate) {
    const DemoData a({1, 300}), b({2, 300});
    // The second DemoData is built anew from the same seed, so equal text shows that nothing
    // depends on the object or on earlier calls.
    EXPECT_EQ(balanceText(a, {2019, 3, 15}), balanceText(DemoData({1, 300}), {2019, 3, 15}));
    EXPECT_NE(balanceText(a, {2019, 3, 15}), balanceText(b, {2019, 3, 15}));
    const auto day1 = balanceRecord(a, 0, daysFromCivil(2019, 3, 15));
    const auto day2 = balanceRecord(a, 0, daysFromCivil(2019, 3, 16));
    const auto other = balanceRecord(a, 1, daysFromCivil(2019, 3, 15));
    EXPECT_NE(day1.values, day2.values);
    EXPECT_NE(day1.values, other.values);
}

// Read from the board itself, not from the generator's own sums.
TEST(BalanceBook, BoardParentsAreTheSumsOfTheirSubRows) {
    const DemoData data({3, 300});
    for (Day day : kDays) {
        for (const auto& [cd, f] : figuresOf(balanceText(data, day))) {
            // A named reference: clang-14 cannot capture a structured binding.
            auto value = [&figures = f](std::string_view name) {
                // The board's name for a field is turned into the record's own name, which is the
                // key in the parsed reply.
                return figures.at(std::string(res::findBalanceField(name)->name));
            };
            for (const auto& section : res::boardSections()) {
                const auto rows = section.rows;
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    // Adds the direct sub-rows only. They follow their parent until a row of the
                    // same or a higher rank ends the group. With levels 1, 2, 3, 3, 2 the first
                    // row takes the two rows of level 2; the level 3 rows belong to the row above
                    // them.
                    double sum = 0;
                    int children = 0;
                    for (std::size_t j = i + 1; j < rows.size() && rows[j].level > rows[i].level;
                         ++j)
                        if (rows[j].level == rows[i].level + 1) {
                            sum += value(rows[j].field);
                            ++children;
                        }
                    // A row with a single sub-row is not held to this rule; only a split into two
                    // or more parts must add up.
                    if (children >= 2) {
                        // Half a hundredth absorbs the floating-point error of adding decimals,
                        // while a real difference of 0.01 still fails.
                        EXPECT_NEAR(value(rows[i].field), sum, 0.005) << cd << " " << rows[i].field;
                    }
                }
            }
            // Totals named by the board's sections.
            EXPECT_NEAR(value("receberTotal"),
                        value("chTotal") + value("dpTotal") + value("prTotal") +
                            value("grupoTotal") + value("cartaoCredito") + value("vales") +
                            value("outros"),
                        0.005);
            EXPECT_NEAR(value("pagarTotalGeral"),
                        value("pagarFornecedor") + value("pagarOutros") + value("pagarGrupo") +
                            value("pagarCartoes") + value("pagarEmprestimos"),
                        0.005);
            EXPECT_NEAR(value("caixaTotal"), value("caixaDinheiro") + value("caixaBanco"), 0.005);
            EXPECT_NEAR(value("perFaturamentoTotalGeral"), 100, 0.005);
            // The reply may round its percentage to two decimals: a third is 33.33 against
            // 33.333..., a difference of about 0.0033 and within the tolerance.
            EXPECT_NEAR(value("perFaturamentoBike"),
                        value("faturamentoBike") / value("faturamentoTotalGeral") * 100, 0.005);
        }
    }
}

TEST(BalanceBook, EverySumAndPercentageOfTheModelHolds) {
    const DemoData data({11, 300});
    // One flag per field, set for those that a share computes. The loop below compares both ways:
    // a percentage without a share fails, and so does a share for a field not marked as a
    // percentage.
    std::vector<bool> covered(res::balanceFields().size(), false);
    for (const auto& s : figureShares())
        covered[s.field] = true;
    for (std::size_t i = 0; i < covered.size(); ++i)
        EXPECT_EQ(covered[i], res::balanceFields()[i].percentage) << res::balanceFields()[i].name;

    for (int store : {0, 2, 5, 9})
        for (Day day : kDays) {
            const auto r = balanceRecord(data, store, daysFromCivil(day.y, day.m, day.d));
            for (const auto& sum : figureSums()) {
                // Sums marked as approximate have no exact equality to check.
                if (sum.approximate)
                    continue;
                // Values here are integers, so the weighted terms must match the parent exactly,
                // without the tolerance that the decimal replies need.
                std::int64_t total = 0;
                for (const auto& t : sum.terms)
                    total += t.coef * r.values[t.field];
                EXPECT_EQ(r.values[sum.parent], total)
                    << res::balanceFields()[sum.parent].name << " store " << store;
            }
            // findBalanceField points into the field table, so subtracting the table's start gives
            // the field's index, which is also its index in values.
            std::int64_t bands = 0;
            for (auto name : {"faturamentoPerVend10", "faturamentoPerVend7", "faturamentoPerVend4",
                              "faturamentoPerVend3", "faturamentoPerVend2"})
                bands += r.values[res::findBalanceField(name) - res::balanceFields().data()];
            // The bands are percentages in hundredths, so 10000 is 100%. Five shares, each rounded
            // by up to half a unit, can miss it by 2.5, hence the margin of 3.
            EXPECT_NEAR(static_cast<double>(bands), 10000, 3);
        }
}

// The figure a drill-down opens equals its rows' total over the month up to the date.
TEST(BalanceBook, DrillDownTotalsEqualTheirFigures) {
    const DemoData data({5, 120});
    // The first linked label of each kind, read from the board-row links.
    std::map<std::string_view, std::string_view> figureOfKind;
    // emplace leaves an existing entry alone, so the first link of a kind decides its figure and
    // later ones are ignored.
    for (const auto& link : res::drillLinks())
        figureOfKind.emplace(res::drillKindOf(link.label), link.field);
    ASSERT_EQ(figureOfKind.size(), 22u);
    EXPECT_EQ(figureOfKind["BalContasPagar"], "pagarTotalGeral");
    EXPECT_EQ(figureOfKind["BalSaldoCredito"], "saldoCredito");

    simdjson::dom::parser parser;
    for (int store : {0, 3, 7})
        for (Day day : kDays) {
            const DateDays date = daysFromCivil(day.y, day.m, day.d);
            // The store's index becomes its filter code, which is the cd of its record; at()
            // throws if the reply has no such store.
            const auto figures =
                figuresOf(balanceText(data, day)).at(std::string(site::stores()[store].filterCode));
            for (const auto& kind : res::detailKinds()) {
                // The period runs from the first of the month to the date itself. For 1 January
                // 2021 both ends are the same day, which must still agree with the balance.
                DetailReply reply(data, kind, store, firstOfMonth(date), date);
                StringSink sink;
                reply.writeAll(sink);
                // Parsing again discards this parser's previous document, so rows may only be used
                // until the next kind is read. figuresOf has its own parser and is not affected.
                simdjson::dom::array rows = parser.parse(sink.text())["data"][kind.segment];
                double total = 0;
                for (simdjson::dom::object row : rows) {
                    const double v = row[kind.totalMember].get_double();
                    // Under LastRow the member is a running balance, and the last row already has
                    // the total. Rows of 10, 25 and 40 give 40 under that rule and 75 under the
                    // other. A reply without rows totals 0, so its figure must be 0 too.
                    total = kind.rule == res::TotalRule::LastRow ? v : total + v;
                }
                const std::string field(res::findBalanceField(figureOfKind.at(kind.name))->name);
                EXPECT_NEAR(figures.at(field), total, 0.005)
                    << kind.name << " store " << store << " " << wireDate(date);
            }
        }
}

} // namespace

// Replies are pure ASCII with the service's escapes; a bad byte is one U+FFFD,
// as the client's own writer does it (a lead past F4 is no character either).
TEST(JsonOut, StringsGoOutAsTheServiceWritesThem) {
    const struct {
        std::string_view in, out;
    } cases[] = {
        {"S\xC3\xA3o/\n\x7F", R"("S\u00e3o\/\n\u007f")"},
        {"\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},
        {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
        {"\xF5\x80\x80", R"("\ufffd\ufffd\ufffd")"},
        {"\xE2\x82", R"("\ufffd\ufffd")"},
    };
    for (const auto& c : cases) {
        // A new buffer for each case, so the comparison covers all that was written, the
        // surrounding quotes included.
        std::string buf;
        lumeto::demo::JsonOut(buf).string(c.in);
        EXPECT_EQ(buf, c.out) << c.in;
    }
}
