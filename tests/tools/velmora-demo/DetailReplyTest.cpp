/*
 * Checks detail replies directly, with no server between. A DetailReply is built from DemoData, a
 * kind, a store and a period, then writes its JSON in pieces to a Sink. Small replies are
 * collected as text and parsed, to compare their rows with the column descriptions of the kind.
 * The million-row reply goes through a sink that scans it on the fly, so that memory use can be
 * measured and the row totals compared with the figure DemoData gives for the same period.
 */
#include "tools/velmora-demo/DetailReply.h"
#include "resources/DetailKinds.h"
#include "tools/velmora-demo/DemoDates.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <sys/resource.h>

#include <charconv>
#include <regex>
#include <set>

using namespace lumeto;
using namespace lumeto::demo;
namespace res = lumeto::resources;

namespace {

// Both ends belong to the period: 1 to 15 March is 15 days.
const DateDays kFirst = daysFromCivil(2019, 3, 1);
const DateDays kLast = daysFromCivil(2019, 3, 15);

std::string replyText(const DemoData& data, const res::DetailKind& kind, int store, DateDays first,
                      DateDays last) {
    DetailReply reply(data, kind, store, first, last);
    StringSink sink;
    reply.writeAll(sink);
    return sink.text();
}

// Counts characters by skipping continuation bytes, which have the form 10xxxxxx. In "Peças" the ç
// takes two bytes, C3 and A7; only C3 is counted, so six bytes give 5.
std::size_t utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The parameter is an index into res::detailKinds().
class EveryKind : public testing::TestWithParam<int> {};

TEST_P(EveryKind, RowsCarryExactlyTheirMembersInTheirWireForms) {
    const res::DetailKind& kind = res::detailKinds()[GetParam()];
    const DemoData data({9, 40});
    const std::string text = replyText(data, kind, 1, kFirst, kLast);
    // Accented letters must therefore travel as JSON escapes; the parser turns them back into
    // UTF-8 for the checks below.
    for (char c : text)
        ASSERT_TRUE(static_cast<unsigned char>(c) < 0x80) << "the body must be pure ASCII";

    simdjson::dom::parser parser;
    simdjson::dom::element doc = parser.parse(text);
    EXPECT_TRUE(doc["success"].get_bool().value());
    EXPECT_EQ(doc["status"].get_int64().value(), 200);
    simdjson::dom::object payload = doc["data"];
    ASSERT_EQ(payload.size(), 1u);
    simdjson::dom::array rows = payload[kind.segment];
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(doc["count"].get_int64().value()));
    EXPECT_EQ(rows.size(), 40u);

    std::set<std::string_view> members;
    for (const auto& c : kind.columns)
        members.insert(c.member);
    // Day and month always take two digits. The pattern does not relate one to the other, so
    // 31/02/2019 would match.
    const std::regex date(R"((0[1-9]|[12]\d|3[01])/(0[1-9]|1[0-2])/\d{4})");
    const std::regex dateTime(
        R"((0[1-9]|[12]\d|3[01])/(0[1-9]|1[0-2])/\d{4} ([01]\d|2[0-3]):[0-5]\d:[0-5]\d)");
    for (simdjson::dom::object row : rows) {
        std::set<std::string_view> seen;
        for (auto [key, value] : row)
            seen.insert(key);
        // Comparing whole sets catches a missing member as well as an extra one, and stops the
        // test before the columns are looked up by name.
        ASSERT_EQ(seen, members);
        for (const auto& c : kind.columns) {
            simdjson::dom::element v = row[c.member];
            switch (c.type) {
            case res::ColumnType::Integer:
                EXPECT_TRUE(v.is_int64()) << c.member;
                break;
            case res::ColumnType::Text:
                ASSERT_TRUE(v.is_string()) << c.member;
                // The column size limits characters, not bytes, so an accented letter counts once.
                EXPECT_LE(utf8Length(v.get_string().value()), static_cast<std::size_t>(c.size))
                    << c.member;
                break;
            case res::ColumnType::Date:
                ASSERT_TRUE(v.is_string()) << c.member;
                EXPECT_TRUE(std::regex_match(std::string(v.get_string().value()), date))
                    << v.get_string().value();
                break;
            case res::ColumnType::DateTime:
                ASSERT_TRUE(v.is_string()) << c.member;
                EXPECT_TRUE(std::regex_match(std::string(v.get_string().value()), dateTime))
                    << v.get_string().value();
                break;
            case res::ColumnType::Decimal:
                // Accepts a number with or without a fraction, but not a number written as a
                // string.
                EXPECT_TRUE(v.is_number()) << c.member;
                break;
            }
        }
    }
}

// The range yields indexes 0 to 21. A kind added to the table beyond them is not tested until the
// upper bound is raised.
INSTANTIATE_TEST_SUITE_P(DetailReply, EveryKind, testing::Range(0, 22),
                         [](const testing::TestParamInfo<int>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // made of letters, digits or underscores.
                             return std::string(res::detailKinds()[info.param].name);
                         });

TEST(DetailReply, RowCountFollowsTheSettingAndThePeriod) {
    const res::DetailKind& sales = *res::findDetailKind("BalVendas");
    const res::DetailKind& stock = *res::findDetailKind("BalMovEstoque");
    const DemoData data({1, 100});
    // The setting of 100 rows gives way when the period has more days than that: going back 365
    // days from 1 March makes 365 + 15 = 380 days, and so 380 rows. An unknown store or a reversed
    // period is still a success, with an empty array.
    const struct {
        const char* why;
        const res::DetailKind& kind;
        int store;
        DateDays first, last;
        std::int64_t rows;
    } cases[] = {
        {"the setting", sales, 0, kFirst, kLast, 100},
        {"stock movement closes with its total row", stock, 0, kFirst, kLast, 100},
        {"every day keeps a row", sales, 0, kFirst - 365, kLast, 380},
        {"a store outside the chain", sales, -1, kFirst, kLast, 0},
        {"a period that ends before it begins", sales, 0, kLast, kFirst, 0},
    };
    simdjson::dom::parser parser;
    for (const auto& c : cases) {
        DetailReply reply(data, c.kind, c.store, c.first, c.last);
        EXPECT_EQ(reply.rowCount(), c.rows) << c.why;
        const std::string text = replyText(data, c.kind, c.store, c.first, c.last);
        simdjson::dom::element doc = parser.parse(text);
        EXPECT_TRUE(doc["success"].get_bool().value()) << c.why;
        EXPECT_EQ(doc["data"][c.kind.segment].get_array().size(), static_cast<std::size_t>(c.rows))
            << c.why;
    }
}

TEST(DetailReply, NamesKeepAccentsAndApostrophes) {
    const DemoData data({1, 300});
    const std::string text =
        replyText(data, *res::findDetailKind("BalFaturamento"), 0, kFirst, kLast);
    simdjson::dom::parser parser;
    std::set<std::string> names;
    for (simdjson::dom::object row : parser.parse(text)["data"]["balfaturamento"].get_array()) {
        names.insert(std::string(row["nome"].get_string().value()));
        names.insert(std::string(row["fabricante"].get_string().value()));
    }
    EXPECT_TRUE(names.count("CAIXA D'AGUA"));
    EXPECT_TRUE(names.count("Metalúrgica São Jorge"));
    EXPECT_TRUE(names.count("Conceição Peças"));
}

// Scans the reply as it streams: counts rows and adds up "total" without keeping the text.
class TotallingSink : public Sink {
public:
    // A piece may end anywhere, even inside a key or a number, so text is kept in tail_ until the
    // number's end is seen. If one piece ends in "total":12. and the next begins with 50, the
    // first pass breaks off and the second reads 12.50.
    void write(std::string_view piece) override {
        bytes += piece.size();
        largestPiece = std::max(largestPiece, piece.size());
        tail_.append(piece);
        std::size_t pos = 0;
        static constexpr std::string_view key = "\"total\":";
        for (std::size_t at; (at = tail_.find(key, pos)) != std::string::npos;) {
            const std::size_t end = tail_.find_first_of(",}", at + key.size());
            if (end == std::string::npos)
                break;
            std::string digits = tail_.substr(at + key.size(), end - at - key.size());
            // Dropping the point turns the amount into cents: 1234.50 becomes 123450. This depends
            // on the amounts being written with exactly two decimals.
            digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
            std::int64_t cents = 0;
            std::from_chars(digits.data(), digits.data() + digits.size(), cents);
            total += cents;
            ++rows;
            pos = end;
        }
        // Discards everything up to the last number read. If none was completed, pos is still 0
        // and the whole tail waits for the next piece.
        tail_.erase(0, pos);
    }
    std::uint64_t bytes = 0;
    std::size_t largestPiece = 0;
    std::int64_t rows = 0, total = 0;

private:
    std::string tail_;
};

// On Linux the figure is in kilobytes. It is a high-water mark for the whole process and never
// falls, so a difference shows how far the peak was raised.
long peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

TEST(DetailReply, AMillionRowsStreamWithBoundedMemoryAndStillAddUp) {
    const DemoData data({1, 1'000'000});
    const res::DetailKind& entries = *res::findDetailKind("BalEntradas");
    // Read before the reply is built, so that its construction counts too.
    const long before = peakRssKb();
    DetailReply reply(data, entries, 4, kFirst, kLast);
    TotallingSink sink;
    reply.writeAll(sink);
    EXPECT_EQ(sink.rows, 1'000'000);
    EXPECT_GT(sink.bytes, 40'000'000u);
    EXPECT_LT(sink.largestPiece, 70'000u);
    // The allowance is 16 MiB while the reply exceeds 40 million bytes, so buffering it whole
    // would raise the peak past the limit.
    EXPECT_LT(peakRssKb() - before, 16 * 1024) << "the reply must not be held whole";
    // The rows must add up to the period's amount to the cent, with no rounding left over.
    EXPECT_EQ(sink.total, data.periodCents(entries, 4, kFirst, kLast));
}

} // namespace
