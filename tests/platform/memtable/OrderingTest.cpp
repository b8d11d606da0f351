/*
 * Checks the row order a MemTable gives its view once an index is named with setIndexFieldNames.
 * Small tables are compared with hand-written lists of IDs, read through ids() or by walking with
 * first, next and eof. A generated table is compared with std::stable_sort, row by row through
 * physicalRow. Each test builds its own table, but within a test the index, filter and cursor
 * carry over from one step to the next, so the order of the steps matters.
 */
#include "TableFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

using namespace memtable_test;
using lumeto::memtable::FieldNotFound;
using lumeto::memtable::TableError;

namespace {

TEST(Ordering, AscendingAndDescendingAreStableWithNullsAtTheLowEnd) {
    MemTable t;
    fillFixture(t);
    // For "Cor" the null of ID 4 comes first, then "a_b" of ID 5, then the two "AZU" and the two
    // "VER". "a_b" precedes "AZU" because case is folded and '_' is below 'z'; plain byte order
    // would put the capitals first.
    struct Case {
        const char* order;
        std::vector<int> ids;
    } cases[] = {
        {"Valor", {6, 2, 4, 1, 3, 5}},
        {"Valor:D", {5, 3, 1, 4, 2, 6}},
        // Equal keys keep their posting order both ways.
        {"Cor", {4, 5, 1, 3, 2, 6}},
        {"cor:d", {2, 6, 1, 3, 5, 4}},
        {"Data", {5, 4, 2, 1, 6, 3}},
        {"Nome", {5, 1, 2, 6, 3, 4}},
        {"Cor;Valor:D", {4, 5, 3, 1, 2, 6}},
        {"", {1, 2, 3, 4, 5, 6}},
    };
    // One table goes through all the orders in turn, so ties must fall back to posting order and
    // not to the previous view. "Cor" follows "Valor:D", which had ID 3 before ID 1, yet 1 must
    // precede 3 again.
    for (const auto& c : cases) {
        t.setIndexFieldNames(c.order);
        EXPECT_EQ(ids(t), c.ids) << c.order;
    }
}

TEST(Ordering, TextSortsAsAReaderExpects) {
    MemTable t;
    t.addField({"ID", FieldType::Integer, 0, "", ""});
    t.addField({"Nome", FieldType::WideString, 0, "", ""});
    t.open();
    const char* names[] = {"Zinco", "Água", "agua", "Bola", "Ética", "eta", "Çedilha", "casa"};
    for (int i = 0; i < 8; ++i) {
        t.append();
        t.setInteger(0, i + 1);
        t.setText(1, names[i]);
        t.post();
    }
    // Case and accents aside first, then the bytes: "agua" before "Água".
    t.setIndexFieldNames("Nome");
    // IDs are the array positions plus one. "casa" (8) precedes "Çedilha" (7) because "casa" is
    // below "cedilha" once the accent is gone.
    EXPECT_EQ(ids(t), (std::vector<int>{3, 2, 4, 8, 7, 6, 5, 1}));
    t.setIndexFieldNames("Nome:D");
    EXPECT_EQ(ids(t), (std::vector<int>{1, 5, 6, 7, 8, 4, 2, 3}));
}

TEST(Ordering, CombinesWithTheFilterAndTheRecordNumbersFollow) {
    MemTable t;
    fillFixture(t);
    t.setFilter("(Valor>0)");
    t.setFiltered(true);
    t.setIndexFieldNames("Valor:D");
    t.first();
    std::vector<std::pair<int, int>> seen; // (recNo, ID)
    for (; !t.eof(); t.next())
        seen.emplace_back(t.recNo(), t.fieldByName("ID").asInteger());
    // ID 6, with -5, is filtered out, and the record numbers run from 1 without a gap over the
    // five rows left.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 5}, {2, 3}, {3, 1}, {4, 4}, {5, 2}}));

    // Clearing the filter keeps the order; the current row keeps its record.
    t.setRecNo(3);
    t.setIndexFieldNames("Valor");
    // ID 1 is the middle of the five filtered rows, so it is third in both directions.
    EXPECT_EQ(t.fieldByName("ID").asInteger(), 1);
    EXPECT_EQ(t.recNo(), 3);
    t.setFiltered(false);
    t.setFilter("");
    EXPECT_EQ(ids(t), (std::vector<int>{6, 2, 4, 1, 3, 5}));
    EXPECT_EQ(t.indexFieldNames(), "Valor");
    // With the filter gone the cursor is on the first row, ID 6. ID 1, current until then, is now
    // the fourth.
    EXPECT_EQ(t.recNo(), 1);

    // A row posted later takes its place in the order.
    t.append();
    t.fieldByName("ID").setInteger(7);
    t.fieldByName("Valor").setFloat(120);
    t.post();
    // 120 falls between the 100 of ID 4 and the 150,5 of ID 1. The cursor stays on the new row,
    // hence record 4.
    EXPECT_EQ(ids(t), (std::vector<int>{6, 2, 4, 7, 1, 3, 5}));
    EXPECT_EQ(t.recNo(), 4);
}

TEST(Ordering, RejectsUnknownNamesAndKeepsTheOldOrder) {
    MemTable t;
    fillFixture(t);
    t.setIndexFieldNames("Valor:D");
    try {
        t.setIndexFieldNames("Preco");
        FAIL();
    } catch (const FieldNotFound& e) {
        EXPECT_STREQ(e.what(), "Field 'Preco' not found");
    }
    // An unknown direction is refused with the general TableError, where an unknown field gives
    // FieldNotFound with its name.
    EXPECT_THROW(t.setIndexFieldNames("Valor:X"), TableError);
    EXPECT_EQ(t.indexFieldNames(), "Valor:D");
    EXPECT_EQ(ids(t).front(), 5);
}

// Many rows take the radix path: compare it with a plain stable sort.
TEST(Ordering, LargeTablesSortAsAStableComparisonSortDoes) {
    MemTable t;
    t.addField({"I", FieldType::Integer, 0, "", ""});
    t.addField({"F", FieldType::Float, 0, "", ""});
    t.addField({"S", FieldType::String, 8, "", ""});
    t.addField({"T", FieldType::DateTime, 0, "", ""});
    t.open();
    std::mt19937 rng(7);
    const int n = 5000;
    std::vector<int> iv(n);
    std::vector<double> fv(n);
    std::vector<std::string> sv(n);
    std::vector<long long> tv(n);
    std::vector<bool> nullI(n);
    for (int r = 0; r < n; ++r) {
        // Only 2001 values for 5000 rows, so many keys repeat and a sort that isn't stable shows
        // up.
        iv[r] = static_cast<int>(rng() % 2001) - 1000;
        fv[r] = (static_cast<int>(rng() % 20001) - 10000) / 7.0;
        // -0.0 equals 0.0 in a comparison but differs in its bits. A radix key taken straight from
        // the bits would separate the two and break the posting order of such ties.
        if (r % 97 == 0)
            fv[r] = -0.0;
        // A capital letter and digits only, so std::string order and the table's folded text order
        // agree.
        sv[r] = std::string(1, static_cast<char>('A' + rng() % 26)) + std::to_string(rng() % 50);
        // Multiples of 86400000 from -5000 to 94999, so keys of both signs are sorted.
        tv[r] = static_cast<long long>(rng() % 100000) * 86400000LL - 5000LL * 86400000LL;
        nullI[r] = r % 13 == 0;
        t.append();
        if (!nullI[r])
            t.setInteger(0, iv[r]);
        t.setFloat(1, fv[r]);
        t.setText(2, sv[r]);
        t.setDateTime(3, tv[r]);
        t.post();
    }
    // The comparators take posting indexes, and physicalRow must return the same numbers. This
    // holds because row r is the r-th one posted and none is deleted.
    auto check = [&](const char* order, auto less) {
        std::vector<int> expected(n);
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), less);
        t.setIndexFieldNames(order);
        std::vector<int> got(n);
        for (int r = 0; r < n; ++r)
            got[r] = t.physicalRow(r);
        EXPECT_EQ(got, expected) << order;
    };
    // If just one of the two is null, it is the smaller. Two nulls give false both ways, so they
    // count as equal and keep their order; the descending case puts nulls last.
    check("I", [&](int a, int b) {
        return nullI[a] != nullI[b] ? nullI[a] : !nullI[a] && iv[a] < iv[b];
    });
    check("I:D", [&](int a, int b) {
        return nullI[a] != nullI[b] ? nullI[b] : !nullI[a] && iv[a] > iv[b];
    });
    check("F", [&](int a, int b) { return fv[a] < fv[b]; });
    check("F:D", [&](int a, int b) { return fv[a] > fv[b]; });
    check("S", [&](int a, int b) { return sv[a] < sv[b]; });
    check("T:D", [&](int a, int b) { return tv[a] > tv[b]; });
    check("S;F:D", [&](int a, int b) { return sv[a] != sv[b] ? sv[a] < sv[b] : fv[a] > fv[b]; });
}

} // namespace
