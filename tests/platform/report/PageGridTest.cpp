#include "platform/report/PageGrid.h"

#include <gtest/gtest.h>

using namespace lumeto::reporting;

namespace {

ReportObject memo(std::string name, RectMm r, std::string text) {
    ReportObject o;
    o.name = std::move(name);
    o.rect = r;
    o.text = std::move(text);
    return o;
}

const GridCell* cellOf(const PageGrid& g, std::string_view name) {
    for (const auto& c : g.cells)
        if (c.object && c.object->name == name)
            return &c;
    return nullptr;
}

} // namespace

// A title over two caption/figure pairs and a rule 0.3 mm off the title's
// edge: the near edges share one grid line, the title spans the columns.
TEST(PageGrid, LaysObjectsOnSharedEdges) {
    PreparedPage page;
    page.objects = {
        memo("Title", {4.0, 0.0, 49.0, 5.0}, "BALANCETE"),
        memo("Cap1", {4.0, 5.0, 18.0, 4.0}, "Entradas"),
        memo("Fig1", {22.0, 5.0, 27.0, 4.0}, "1.234,56"),
        memo("Cap2", {4.0, 9.0, 18.0, 4.0}, "Ajustes"),
        memo("Fig2", {22.0, 9.0, 31.0, 4.0}, "0,00"),
        memo("Empty", {60.0, 0.0, 5.0, 5.0}, ""), // no text, no fill: no cell
    };
    ReportObject rule;
    rule.kind = ObjectKind::Line;
    rule.rect = {3.7, 13.0, 49.3, 0};
    page.objects.push_back(rule);

    const PageGrid g = buildPageGrid(page);
    EXPECT_DOUBLE_EQ(g.originX, 3.7);
    ASSERT_EQ(g.columnWidths.size(), 3u); // 3.7|22|49|53
    EXPECT_NEAR(g.columnWidths[0], 18.3, 1e-9);
    EXPECT_NEAR(g.columnWidths[2], 4.0, 1e-9);
    ASSERT_EQ(g.rowHeights.size(), 3u); // 0|5|9|13

    const auto* title = cellOf(g, "Title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->row, 0);
    EXPECT_EQ(title->colSpan, 3);
    const auto* fig2 = cellOf(g, "Fig2");
    ASSERT_TRUE(fig2);
    EXPECT_EQ(fig2->row, 2);
    EXPECT_EQ(fig2->col, 1);
    EXPECT_EQ(fig2->colSpan, 2);
    EXPECT_FALSE(cellOf(g, "Empty"));
    // The rule is the bottom edge of the sheet: nothing is below it.
    for (const auto& c : g.cells)
        EXPECT_FALSE(c.ruleAbove);
}

TEST(PageGrid, RuleBecomesTopBorderAndOverlapsKeepTheFirst) {
    PreparedPage page;
    page.objects = {memo("A", {0, 0, 10, 4}, "a"), memo("B", {0, 4, 10, 4}, "b"),
                    memo("C", {0, 4, 20, 4}, "c"), memo("D", {10, 8, 10, 4}, "d")};
    ReportObject rule;
    rule.kind = ObjectKind::Line;
    rule.rect = {0, 8, 20, 0};
    rule.color = colors::navy;
    page.objects.push_back(rule);

    const PageGrid g = buildPageGrid(page);
    ASSERT_TRUE(cellOf(g, "B"));
    EXPECT_FALSE(cellOf(g, "C")); // its first cell belongs to B
    // Under the rule: a blank cell at column 0 and D at column 1 get the border.
    int ruled = 0;
    for (const auto& c : g.cells)
        if (c.row == 2) {
            EXPECT_EQ(c.ruleAbove, colors::navy);
            ++ruled;
        }
    EXPECT_EQ(ruled, 2);
}

TEST(FigureText, RecognisesOnlyBoardFigures) {
    const auto br = lumeto::FormatSettings::fromLocaleName("pt_BR");
    const auto us = lumeto::FormatSettings::fromLocaleName("en_US");
    struct Case {
        const char* text;
        std::optional<double> br;
    } cases[] = {
        {"0,00", 0.0},
        {"-0,50", -0.5},
        {"1.234.567,89", 1234567.89},
        {"-1.234,56", -1234.56},
        {"100,00", 100.0},
        {"40 000", std::nullopt},  // a caption
        {"1234,56", std::nullopt}, // the board always groups
        {"1.23,45", std::nullopt},
        {"12,3", std::nullopt},
        {"15/03/2019", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"Label3", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseFigureText(c.text, br), c.br) << c.text;
    EXPECT_EQ(parseFigureText("-1,234.56", us), -1234.56);
    EXPECT_EQ(parseFigureText("-1.234,56", us), std::nullopt);
}
