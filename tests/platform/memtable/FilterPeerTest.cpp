// The filter language and the ordering against SQLite over random
// expressions; scripts/fuzz runs the same comparison far longer.

#include "tests/platform/memtable/FilterPeer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace lumeto::memtable::peer;

// Where the language knowingly differs from SQL, and how the peer's SQL is
// written so that both keep the same rows. Anything else that differs is a
// fault. Field names and keywords ignore case in both.
struct StatedDifference {
    const char* language;
    const char* peer;
    const char* why;
};
constexpr StatedDifference kStatedDifferences[] = {
    {"not C", "NOT COALESCE((C), 0)",
     "two-valued: a null fails every comparison, and \"not\" keeps every row C drops"},
    {"F not between A and B", "NOT COALESCE(F BETWEEN A AND B, 0)",
     "it is \"not (F between A and B)\": it keeps the nulls, unlike \"F not like P\""},
    {"1,5", "1.5", "numbers take '.' or the locale's decimal separator"},
    {"'3' against a number field", "3",
     "a quoted number is read as a number, in the locale's form too ('2,5')"},
    {"'31/12/2019', '10:30', '31/12/2019 10:30:00'", "days since 1970, ms since midnight",
     "dates and times are quoted text in the locale's formats; the peer holds numbers"},
    {"F like P, text against text", "case_sensitive_like = ON, BINARY",
     "text compares by its bytes, case-sensitively; _ is one character, not one byte"},
    {"upper(F)", "upper_latin1(F), a function of this test",
     "capitals of a-z and of Latin-1's small letters (ç, é, ÿ); SQLite's upper() knows ASCII"},
    {"ordering \"A;B:D\"", "ORDER BY A ASC, B DESC, rid",
     "the sort is stable: ties keep the order of the rows"},
    {"nulls first ascending, last descending", "the same in SQLite", ""},
};

// Faults it found, fixed since: a quoted number with a sign and a point
// ('+1.5') was refused, where +1.5, '1.5' and '+1,5' read.

std::string statedDifferences() {
    std::string out = "the stated differences:";
    for (const auto& d : kStatedDifferences)
        out += std::string("\n  ") + d.language + "  ->  " + d.peer + "  (" + d.why + ")";
    return out;
}

constexpr std::uint64_t kSeed = 20261224;
constexpr int kExpressions = 4000;
constexpr int kOrderings = 1000;

TEST(FilterPeer, RandomExpressionsKeepTheRowsSqliteKeeps) {
    FilterPeer peer;
    SeededDice dice(kSeed);
    int differences = 0;
    for (int i = 0; i < kExpressions; ++i) {
        const Outcome o = peer.filter(dice);
        if (!o.difference.empty() && ++differences <= 10)
            ADD_FAILURE() << o.expression << "\n  SQL: " << o.sql << "\n  " << o.difference;
    }
    EXPECT_EQ(differences, 0) << statedDifferences();
    std::printf("[ figures  ] %d filter expressions compared with SQLite over %d rows, %d "
                "differences\n",
                kExpressions, peer.rows(), differences);
}

TEST(FilterPeer, OrderingByNumbersAndDatesFollowsOrderBy) {
    FilterPeer peer;
    SeededDice dice(kSeed + 1);
    int differences = 0;
    for (int i = 0; i < kOrderings; ++i) {
        const Outcome o = peer.ordering(dice);
        if (!o.difference.empty() && ++differences <= 10)
            ADD_FAILURE() << o.ordering << " over " << o.expression << "\n  SQL: " << o.sql
                          << "\n  " << o.difference;
    }
    EXPECT_EQ(differences, 0) << statedDifferences();
    std::printf("[ figures  ] %d orderings compared with ORDER BY, %d differences\n", kOrderings,
                differences);
}

} // namespace
