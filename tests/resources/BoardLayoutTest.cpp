/*
 * Verifies the static description of the board: which labels exist, what field each one shows, how
 * it looks, where it stands and in what order the labels come. The sections and the stock-age
 * table describe rows, while boardLabels() gives the flat list of labels that most tests walk.
 * Each label's kind decides which tag, font, colour and field rules apply to it. The geometry
 * tests compare labels with each other and with their pictures, then pin some positions to fixed
 * pixels.
 */
#include "resources/BoardLayout.h"
#include "resources/BalanceRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

using namespace lumeto::resources;

namespace {

// Edges that merely touch do not count as overlap: a label ending at x = 100 and another starting
// at x = 100 may stand side by side.
bool overlap(const Rect& a, const Rect& b) {
    return a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
}

int count(LabelKind kind) {
    int n = 0;
    // The comparison yields a bool, which adds 1 for each matching label.
    for (const auto& l : boardLabels())
        n += l.kind == kind;
    return n;
}

} // namespace

TEST(BoardLayout, CountsOfEachKindOfLabel) {
    int sectionRows = 0;
    for (const auto& s : boardSections())
        sectionRows += int(s.rows.size());
    EXPECT_EQ(boardSections().size(), 10u);
    EXPECT_EQ(sectionRows, 159);
    EXPECT_EQ(stockAgeTable().rows.size(), 6u);
    // Figures and totals together make 171. That agrees with the 159 section rows plus a cost and
    // a sale label for each of the 6 stock-age rows: 159 + 12.
    EXPECT_EQ(count(LabelKind::Figure), 162);
    EXPECT_EQ(count(LabelKind::Total), 9);
    EXPECT_EQ(count(LabelKind::Percentage), 33);
    EXPECT_EQ(count(LabelKind::ProductLine), 6);
    EXPECT_EQ(count(LabelKind::Static), 1);
}

TEST(BoardLayout, LabelNamesAreUnique) {
    std::set<std::string_view> names;
    for (const auto& l : boardLabels())
        EXPECT_TRUE(names.insert(l.name).second) << l.name;
}

TEST(BoardLayout, EveryFieldIsABalanceFieldOfTheRightKind) {
    for (const auto& l : boardLabels()) {
        // A label without a field has nothing to look up. It must then be a product line, whose
        // caption depends on the store, or carry a fixed text; otherwise it would have nothing to
        // show.
        if (l.field.empty()) {
            EXPECT_TRUE(l.kind == LabelKind::ProductLine || !l.fixedText.empty()) << l.name;
            continue;
        }
        const BalanceField* f = findBalanceField(l.field);
        ASSERT_NE(f, nullptr) << l.name << " " << l.field;
        EXPECT_EQ(f->type, BalanceFieldType::Float) << l.field;
        // The debt ratio is the one percentage shown as an amount.
        bool percentageExpected = l.kind == LabelKind::Percentage || l.name == "Label115";
        EXPECT_EQ(f->percentage, percentageExpected) << l.name << " " << l.field;
    }
}

TEST(BoardLayout, TagsAndColoursFollowTheRole) {
    for (const auto& l : boardLabels()) {
        switch (l.kind) {
        case LabelKind::Figure:
            EXPECT_EQ(l.tag, kFigureTag) << l.name;
            EXPECT_EQ(l.fontPx, kFigureFontPx);
            break;
        case LabelKind::Total:
            EXPECT_EQ(l.tag, kTotalTag) << l.name;
            EXPECT_TRUE(l.colour == kTotalBlue || l.colour == kTotalLightBlue) << l.name;
            // The style is a set of bits, so bold may be combined with others.
            EXPECT_TRUE(l.style & kBold) << l.name;
            break;
        case LabelKind::Percentage:
            EXPECT_EQ(l.tag, kPercentageTag) << l.name;
            EXPECT_EQ(l.colour, kPercentPurple);
            EXPECT_EQ(l.fontPx, kPercentFontPx);
            EXPECT_EQ(l.rect.width, kPercentWidth);
            break;
        default:
            // Product lines and static labels must not carry the figure tag, so that the tag alone
            // is enough to tell figures apart.
            EXPECT_NE(l.tag, kFigureTag) << l.name;
        }
    }
    // A figure label despite its blue design colour.
    EXPECT_EQ(findBoardLabel("Label138")->tag, kFigureTag);
    EXPECT_EQ(findBoardLabel("Label138")->colour, kTotalBlue);
    EXPECT_EQ(findBoardLabel("Label26")->colour, kTotalLightBlue);
    EXPECT_EQ(findBoardLabel("Label24")->colour, kTotalLightBlue);
    EXPECT_EQ(findBoardLabel("lfvT")->fixedText, "100,00");
    // This one is a percentage label with a constant text in place of a field, so "100,00" does
    // not come from the balance record.
    EXPECT_TRUE(findBoardLabel("lfvT")->field.empty());
    EXPECT_EQ(findBoardLabel("Label4")->fixedText, "(%)");
}

// The order of boardLabels() is itself part of the contract: amounts and percentages are pulled
// out separately, and each group must keep its sequence.
TEST(BoardLayout, FillOrderOfAmountsAndPercentages) {
    std::vector<std::string_view> amounts, percentages;
    for (const auto& l : boardLabels()) {
        if (l.kind == LabelKind::Figure || l.kind == LabelKind::Total)
            amounts.push_back(l.name);
        if (l.kind == LabelKind::Percentage)
            percentages.push_back(l.name);
    }
    ASSERT_EQ(amounts.size(), 171u);
    EXPECT_EQ(amounts.front(), "Label3");
    // The stock-age cost column, then its sale column, then "Saldo Geral".
    auto at = [&](std::string_view name) {
        return std::find(amounts.begin(), amounts.end(), name) - amounts.begin();
    };
    EXPECT_EQ(at("Label156"), at("Label113") + 1);
    EXPECT_EQ(at("Label157"), at("Label158") + 1);
    EXPECT_EQ(at("Label114"), at("Label163") + 1);
    EXPECT_EQ(amounts.back(), "Label138");
    std::vector<std::string_view> expected;
    for (int i = 1; i <= 12; ++i)
        expected.push_back(findBoardLabel("lf" + std::to_string(i))->name);
    for (auto n : {"lffT", "lff10", "lff7", "lff4", "lff3", "lff2", "lfvT", "lfv10", "lfv7", "lfv4",
                   "lfv3", "lfv2"})
        expected.push_back(n);
    for (int i = 1; i <= 9; ++i)
        expected.push_back(findBoardLabel("sa" + std::to_string(i))->name);
    // 12 + 12 + 9 names make the 33 percentages counted above. Comparing whole vectors checks the
    // order as well as the content.
    EXPECT_EQ(percentages, expected);
}

TEST(BoardLayout, LabelsStandOnTheirRowsInsideTheirPictures) {
    const auto& all = boardLabels();
    for (const auto& l : all) {
        EXPECT_GE(l.rect.left, 0) << l.name;
        EXPECT_LE(l.rect.right(), kBoardWidth) << l.name;
        EXPECT_GE(l.rect.top, 0) << l.name;
        EXPECT_LE(l.rect.bottom(), kBoardHeight) << l.name;
    }
    // Starting j at i + 1 compares each pair once and never a label with itself.
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j)
            EXPECT_FALSE(overlap(all[i].rect, all[j].rect)) << all[i].name << " " << all[j].name;

    // Each section's rows fit its picture and end before the next section of the column.
    auto sections = boardSections();
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const auto& sec = sections[s];
        // rowTop() takes a zero-based row, so the last one is size - 1; adding the figure height
        // gives the lower edge of the section's content.
        int lastBottom = sec.rowTop(int(sec.rows.size()) - 1) + kFigureHeight;
        EXPECT_GT(sec.firstRowY, sec.headingTop) << sec.name;
        EXPECT_LE(lastBottom, sec.pictureRect.bottom()) << sec.name;
        // Only neighbours on the same picture are compared, so the sections of one picture must be
        // listed together from top to bottom. The bounds test comes first because the last section
        // has no successor.
        if (s + 1 < sections.size() && sections[s + 1].picture == sec.picture) {
            EXPECT_LT(lastBottom, sections[s + 1].headingTop) << sec.name;
        }
        for (const auto& row : sec.rows) {
            const BoardLabel* l = findBoardLabel(row.label);
            ASSERT_NE(l, nullptr);
            // Figures are aligned at their right edge, so labels of different widths still line
            // up; the left edge only has to stay inside the picture.
            EXPECT_EQ(l->rect.right(), sec.valueRight) << row.label;
            EXPECT_GE(l->rect.left, sec.pictureRect.left) << row.label;
            EXPECT_EQ(l->section, sec.name);
        }
    }
    const auto& age = stockAgeTable();
    // Index 5 is the last of the six stock-age rows.
    EXPECT_LE(age.rowTop(5) + kFigureHeight, age.pictureRect.bottom());

    // Spot checks against the designed columns.
    EXPECT_EQ(findBoardLabel("Label3")->rect.top, 23);
    EXPECT_EQ(findBoardLabel("Label29")->rect.top, 578);
    EXPECT_EQ(findBoardLabel("Label100")->rect.top, 382);
    EXPECT_EQ(findBoardLabel("lf1")->rect.right(), 822);
    EXPECT_EQ(findBoardLabel("sa1")->rect.right(), 1046);
    EXPECT_EQ(findBoardLabel("Label156")->rect.right(), 446);
    EXPECT_EQ(findBoardLabel("lfv2")->rect.right(), 680);
    EXPECT_EQ(findBoardLabel("Label4")->rect.left, 1006);
    EXPECT_EQ(findBoardLabel("Label4")->rect.top, findBoardLabel("Label115")->rect.top);
    EXPECT_EQ(findBoardLabel("lFatBike")->rect.left, 693);
    EXPECT_EQ(findBoardLabel("lFatMotoBorrachas")->rect.right(), 779);
}

TEST(BoardLayout, ProductLineCaptionsPerStore) {
    std::map<int, std::vector<std::string_view>> byStore;
    // Each store number from 0 to 9 gets its own list of captions, in the order of
    // productLineLabels(). Stores 1, 7 and 8 use the shop wording and the others the second list.
    for (int store = 0; store < 10; ++store)
        for (const auto& line : productLineLabels())
            byStore[store].push_back(productLineCaption(line, store));
    const std::vector<std::string_view> shop{"Varejo",  "Peças", "Bikes",
                                             "Atacado", "Peças", "Bikes"};
    const std::vector<std::string_view> other{"Bicicleta", "Peças", "Borrachas",
                                              "Moto",      "Peças", "Borrachas"};
    for (int store = 0; store < 10; ++store)
        EXPECT_EQ(byStore[store], (store == 1 || store == 7 || store == 8) ? shop : other) << store;
    // The six rows read the same fields whatever the captions say.
    const auto& fat = boardSections()[7];
    // The section is reached by index, so its name is checked first; a reordered table stops here
    // instead of comparing the wrong rows.
    ASSERT_EQ(fat.name, "Faturamento");
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(fat.rows[i].captionLabel, productLineLabels()[i].name);
    // The caption stored in the table is the one from the second list; the shop wording comes only
    // from productLineCaption().
    EXPECT_EQ(findBoardLabel("Label100")->caption, "Bicicleta");
}
