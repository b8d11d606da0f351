#include "resources/DrillDown.h"
#include "resources/BoardLayout.h"
#include "resources/DetailKinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

using namespace lumeto::resources;

namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
           });
}

} // namespace

TEST(DrillDown, HandlersOpenEachDetailKindOnce) {
    ASSERT_EQ(drillHandlers().size(), 22u);
    std::set<std::string_view> handlers, kinds;
    for (const auto& h : drillHandlers()) {
        EXPECT_TRUE(handlers.insert(h.handler).second) << h.handler;
        EXPECT_TRUE(kinds.insert(h.kind).second) << h.kind;
        const DetailKind* kind = findDetailKind(h.kind);
        ASSERT_NE(kind, nullptr) << h.kind;
        EXPECT_EQ(kind->name, h.kind);
    }
    EXPECT_EQ(kinds.size(), detailKinds().size());
}

TEST(DrillDown, LinksAreTheClickableBoardLabels) {
    ASSERT_EQ(drillLinks().size(), 28u);
    std::set<std::string_view> linked, used;
    for (const auto& link : drillLinks()) {
        EXPECT_TRUE(linked.insert(link.label).second) << link.label;
        const BoardLabel* label = findBoardLabel(link.label);
        ASSERT_NE(label, nullptr) << link.label;
        EXPECT_EQ(label->click, link.handler) << link.label;
        EXPECT_EQ(label->section, link.section) << link.label;
        EXPECT_TRUE(equalIgnoringCase(label->field, link.field)) << link.label;
        EXPECT_TRUE(link.row.ends_with(label->caption)) << link.label;
        EXPECT_NE(findDrillHandler(link.handler), nullptr) << link.handler;
        used.insert(link.handler);
    }
    EXPECT_EQ(used.size(), 22u);
    int clickable = 0;
    for (const auto& label : boardLabels()) {
        if (label.click.empty())
            continue;
        ++clickable;
        EXPECT_TRUE(linked.contains(label.name)) << label.name;
        EXPECT_EQ(label.handCursor, label.name != "Label21") << label.name;
    }
    EXPECT_EQ(clickable, 28);
}

TEST(DrillDown, SharedHandlersOpenTheSameKind) {
    for (auto label : {"Label3", "Label140", "Label142", "Label143", "Label144"})
        EXPECT_EQ(drillKindOf(label), "BalEntradas") << label;
    EXPECT_EQ(drillKindOf("Label117"), "BalSaldoCredito");
    EXPECT_EQ(drillKindOf("Label168"), "BalSaldoCredito");
    EXPECT_EQ(drillKindOf("Label149"), "BalContasPagar");
    EXPECT_EQ(drillKindOf("Label21"), "BalMovEstoque");
    EXPECT_EQ(drillKindOf("Label11"), "");
    EXPECT_EQ(drillKindOf("Nothing"), "");
}

TEST(DrillDown, PeriodOfEachMode) {
    using lumeto::daysFromCivil;
    struct Case {
        const char* why;
        lumeto::DateDays dt1;
        bool comparison;
        lumeto::DateDays dt2;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"month to date, the first keeps its zero", daysFromCivil(2021, 1, 5), false, 0,
         "2021-1-01", "2021-1-5"},
        {"month without a leading zero", daysFromCivil(2020, 3, 15), false, 0, "2020-3-01",
         "2020-3-15"},
        {"the day after the comparison date crosses the year", daysFromCivil(2021, 1, 5), true,
         daysFromCivil(2020, 12, 31), "2021-1-1", "2021-1-5"},
        {"leap day", daysFromCivil(2020, 3, 10), true, daysFromCivil(2020, 2, 28), "2020-2-29",
         "2020-3-10"},
        {"a comparison date after the calculation date: from the day after the earlier one",
         daysFromCivil(2019, 1, 5), true, daysFromCivil(2019, 1, 20), "2019-1-6", "2019-1-20"},
    };
    for (const auto& c : cases) {
        DetailPeriod p = detailPeriod(c.dt1, c.comparison, c.dt2);
        EXPECT_EQ(p.first, c.first) << c.why;
        EXPECT_EQ(p.last, c.last) << c.why;
    }
}
