/*
 * Checks how board figures and header data become the texts, colours and file names of the printed
 * trial balance, without writing any file. copyList() ties each board label to a memo of the
 * template, and the tests walk it both to build complete boards and to compare the result. A
 * report starts from the template's design texts, and fill() replaces them from a board and a
 * header, failing as a whole if a label is missing. The print stamp comes from the clock, so the
 * test that reads it fixes the time first and releases it afterwards.
 */
#include "report/ReportFilling.h"
#include "report/TrialBalanceTemplate.h"

#include <gtest/gtest.h>

#include <set>

using namespace lumeto;
using namespace lumeto::report;
using lumeto::reporting::Color;
namespace colors = lumeto::reporting::colors;

namespace {

constexpr Color boardBlue{0, 120, 179};

// Every label of the copy list with a distinct figure, all black.
BoardSnapshot filledBoard() {
    // Distinct figures ("1,00", "2,00" and so on) make a swapped pair of memos visible; with equal
    // figures the comparison would pass. Tests override single labels afterwards, the later value
    // replacing the earlier one.
    BoardSnapshot board;
    int n = 1;
    for (const auto& block : copyList())
        for (const auto& e : block.entries)
            board.set(e.label, std::to_string(n++) + ",00", colors::black);
    return board;
}

ReportHeader header(int y, int m, int d, std::string cd = "ARVELA") {
    ReportHeader h;
    h.calculationDate = daysFromCivil(y, m, d);
    // Dates are day counts, so subtracting 1 gives the previous day across month and year ends as
    // well. It matters only when a test sets the comparison flag: 5 March then prints with 4 March
    // as the start.
    h.comparisonDate = h.calculationDate - 1;
    h.storeCode = std::move(cd);
    h.calculationStamp = "Calculado em: 15/03/2019 14:05:09";
    return h;
}

// The reference points into the report, so it must not outlive it. The memo has to exist, as the
// result of find() is used directly.
const std::string& text(const TrialBalanceReport& r, std::string_view memo) {
    return r.frxReport1().find(memo)->text;
}

Color color(const TrialBalanceReport& r, std::string_view memo) {
    return r.frxReport1().find(memo)->color;
}

} // namespace

TEST(TrialBalanceTemplate, HoldsEveryMemoTheCopyListNamesOnce) {
    // Sets drop duplicates, so if both sets end up as large as the number of entries, no memo is
    // written twice and no label is copied twice.
    const auto t = frxReport1Template();
    std::set<std::string> memos, labels;
    std::size_t entries = 0;
    for (const auto& block : copyList())
        for (const auto& e : block.entries) {
            EXPECT_TRUE(t.find(e.memo)) << e.memo;
            memos.insert(e.memo);
            labels.insert(e.label);
            ++entries;
        }
    EXPECT_EQ(entries, 166u);
    EXPECT_EQ(memos.size(), entries);
    EXPECT_EQ(labels.size(), entries);
    // The filling spells some names in lower case.
    EXPECT_EQ(t.find("memo91"), t.find("Memo91"));

    const auto& s = t.setup();
    EXPECT_EQ(s.orientation, reporting::Orientation::Landscape);
    EXPECT_DOUBLE_EQ(s.paperWidth, 297);
    EXPECT_DOUBLE_EQ(s.paperHeight, 210);
    // The period and the month title end at the right edge of the last figure column.
    EXPECT_NEAR(t.find("Memo184")->rect.right(), 267.1, 1e-9);
    EXPECT_NEAR(t.find("Memo185")->rect.right(), 267.1, 1e-9);
    // Rows follow every 4 mm under their heading: "Total 40 000" is the 23rd.
    EXPECT_NEAR(t.find("Memo45")->rect.y, 19.4 + 23 * 4, 1e-9);
    EXPECT_EQ(t.find("PS1")->font.points, 6);
    EXPECT_EQ(t.find("PF1")->text, "Bicicleta");
}

// The print shows each figure in the colour the board shows it, the rows
// of turnover and the store's sub-rows included.
TEST(ReportFilling, CopiesEveryTextAndColour) {
    BoardSnapshot board = filledBoard();
    // The overrides mix negative red figures, blue totals and purple percentages. A rule that
    // recoloured by sign, or printed all in black, would fail on one of them: "-9,00" has to stay
    // blue though it is negative.
    board.set("Label3", "-1.234,56", colors::red); // Memo27
    board.set("Label145", "-7,00", colors::red);   // L27, the PV-Talvera transfer
    board.set("Label21", "-9,00", boardBlue);      // a total keeps its blue
    board.set("Label140", "-1,00", colors::red);   // Memo222
    board.set("Label100", "-2,00", colors::red);   // F1
    board.set("Label108", "-3,00", boardBlue);     // F10, a total
    board.set("lf1", "12,34", colors::purple);     // PF1
    board.set("sa1", "5,00", colors::red);         // PS1

    TrialBalanceReport r;
    r.fill(board, header(2019, 3, 15));
    EXPECT_EQ(text(r, "Memo27"), "-1.234,56");
    EXPECT_EQ(color(r, "Memo27"), colors::red);
    EXPECT_EQ(text(r, "L27"), "-7,00");
    EXPECT_EQ(color(r, "L27"), colors::red);
    EXPECT_EQ(color(r, "Memo46"), boardBlue);
    EXPECT_EQ(color(r, "Memo222"), colors::red);
    EXPECT_EQ(text(r, "Memo222"), "-1,00");
    EXPECT_EQ(color(r, "F1"), colors::red);
    EXPECT_EQ(color(r, "F10"), boardBlue);
    EXPECT_EQ(text(r, "PF1"), "12,34");
    EXPECT_EQ(color(r, "PF1"), colors::purple);
    EXPECT_EQ(color(r, "PS1"), colors::red);
    // Every copied text arrived.
    for (const auto& block : copyList())
        for (const auto& e : block.entries)
            EXPECT_EQ(text(r, e.memo), board.at(e.label).text) << e.memo;
}

TEST(ReportFilling, WritesHeaderPeriodStampsAndFileNames) {
    // The print stamp in Memo182 is taken from the clock, so the moment is pinned. Hour 9, minute
    // 7 and second 3 also show that each part is padded to two digits.
    Clock::fix(DateParts{2019, 3, 16, 9, 7, 3, 0});
    struct Case {
        const char* why;
        // Held by value and not const, because the loop sets the comparison flag on it before
        // filling.
        ReportHeader h;
        bool comparison;
        const char* memo48;
        const char* period;
        const char* title;
        const char* fileName;
    } cases[] = {
        {"month start unpadded", header(2019, 3, 15), false, "ARVELA",
         "DE 01/3/2019 ATÉ 15/03/2019", "Março/2019", "Balancete - ARVELA - 15-03-2019"},
        {"January", header(2019, 1, 5), false, "ARVELA", "DE 01/1/2019 ATÉ 05/01/2019",
         "Janeiro/2019", "Balancete - ARVELA - 05-01-2019"},
        {"February", header(2020, 2, 29), false, "ARVELA", "DE 01/2/2020 ATÉ 29/02/2020",
         "Fevereiro/2020", "Balancete - ARVELA - 29-02-2020"},
        {"December", header(2018, 12, 31), false, "ARVELA", "DE 01/12/2018 ATÉ 31/12/2018",
         "Dezembro/2018", "Balancete - ARVELA - 31-12-2018"},
        {"comparison names the calculation date only", header(2019, 3, 5), true, "ARVELA",
         "DE 04/03/2019 ATÉ 05/03/2019", "COMPARATIVO",
         "Balancete Comparativo - ARVELA - 05-03-2019"},
        {"no store code: no double blank", header(2019, 3, 15, ""), false, "",
         "DE 01/3/2019 ATÉ 15/03/2019", "Março/2019", "Balancete - 15-03-2019"},
    };
    for (auto& c : cases) {
        c.h.comparison = c.comparison;
        // A new report for each case, so that no text left by the case before can satisfy a check.
        TrialBalanceReport r;
        r.fill(filledBoard(), c.h);
        EXPECT_EQ(text(r, "Memo47"), "BALANCETE EMPRESARIAL") << c.why;
        EXPECT_EQ(text(r, "Memo48"), c.memo48) << c.why;
        EXPECT_EQ(text(r, "Memo184"), c.period) << c.why;
        EXPECT_EQ(text(r, "Memo185"), c.title) << c.why;
        // This stamp is passed through from the header unchanged, while the print stamp in the
        // next check is built from the fixed clock.
        EXPECT_EQ(text(r, "Memo187"), "Calculado em: 15/03/2019 14:05:09") << c.why;
        EXPECT_EQ(text(r, "Memo182"), "Impresso em: 16/03/2019 09:07:03") << c.why;
        EXPECT_EQ(r.defaultFileName(reporting::ExportFormat::Pdf), std::string(c.fileName) + ".pdf")
            << c.why;
        EXPECT_EQ(r.defaultFileName(reporting::ExportFormat::Xlsx),
                  std::string(c.fileName) + ".xlsx");
        EXPECT_EQ(r.defaultFileName(reporting::ExportFormat::Jpeg),
                  std::string(c.fileName) + ".jpg");
        // HTML and XML propose the same name, so that no export overwrites another's file.
        EXPECT_EQ(r.defaultFileName(reporting::ExportFormat::Html),
                  std::string(c.fileName) + ".html");
        EXPECT_EQ(r.defaultFileName(reporting::ExportFormat::Xml),
                  std::string(c.fileName) + ".xml");
    }
    // The fixed time is global state; it is cleared here so that it does not carry over into later
    // tests.
    Clock::fix(std::nullopt);

    // The earlier date comes first, whichever of the two it is; the file name
    // keeps the calculation date.
    ReportHeader later = header(2019, 1, 5);
    // The comparison date, 20 January, lies after the calculation date, 5 January. The period has
    // to order the two, while the file name still says 05-01-2019.
    later.comparison = true;
    later.comparisonDate = daysFromCivil(2019, 1, 20);
    TrialBalanceReport r;
    r.fill(filledBoard(), later);
    EXPECT_EQ(text(r, "Memo184"), "DE 05/01/2019 ATÉ 20/01/2019");
    EXPECT_EQ(r.defaultFileName(reporting::ExportFormat::Pdf),
              "Balancete Comparativo - ARVELA - 05-01-2019.pdf");
}

TEST(ReportFilling, MonthNames) {
    // Months outside 1 to 12, zero and negative ones included, give an empty name instead of an
    // error.
    const std::pair<int, const char*> cases[] = {{0, ""},      {1, "Janeiro"},   {2, "Fevereiro"},
                                                 {3, "Março"}, {12, "Dezembro"}, {13, ""},
                                                 {-1, ""}};
    for (const auto& [month, name] : cases)
        EXPECT_EQ(monthName(month), name) << month;
}

TEST(ReportFilling, BlankPercentagesAndAnUnfilledBoardPrintAsTheBoardShows) {
    BoardSnapshot board = filledBoard();
    for (const auto& block : copyList())
        for (const auto& e : block.entries) {
            const std::string label = e.label;
            // The prefixes "lf" and "sa" pick out the percentage labels. An empty text still
            // counts as a value, so fill() accepts it and prints a blank cell.
            if (label.starts_with("lf") || label.starts_with("sa"))
                board.set(label, "", colors::purple);
        }
    auto h = header(2019, 3, 15);
    h.comparison = true;
    TrialBalanceReport r;
    r.fill(board, h);
    EXPECT_EQ(text(r, "PF1"), "");
    EXPECT_EQ(text(r, "PS9"), "");
    // The striping of the blank cells stays: "Lucro" is grey, "Líquido" is not.
    EXPECT_EQ(r.frxReport1().find("PS9")->fill, colors::buttonFace);
    // The fill is optional: PS1 has none at all, which is not the same as a white one.
    EXPECT_FALSE(r.frxReport1().find("PS1")->fill);

    // A board never filled hands over its design texts.
    BoardSnapshot design;
    for (const auto& block : copyList())
        for (const auto& e : block.entries) {
            const std::string label = e.label;
            const bool percent = label.starts_with("lf") || label.starts_with("sa");
            design.set(label, percent ? "(50%)" : "Label3",
                       percent ? colors::purple : colors::black);
        }
    // The same report is filled a second time, so the new texts must replace the earlier ones.
    // "Label3" and "(50%)" are not numbers, which shows that the texts are copied without being
    // parsed.
    r.fill(design, header(2019, 3, 15));
    EXPECT_EQ(text(r, "Memo27"), "Label3");
    EXPECT_EQ(text(r, "PF3"), "(50%)");
}

TEST(ReportFilling, MissingLabelFailsBeforeAnythingIsWritten) {
    BoardSnapshot partial;
    // Label3 feeds Memo27 and is present, so a fill that copied as it went could already have
    // written "1,00" before meeting the gap.
    partial.set("Label3", "1,00", colors::black);
    TrialBalanceReport r;
    try {
        r.fill(partial, header(2019, 3, 15));
        // Fails the test if fill() returns without throwing.
        FAIL();
    } catch (const reporting::ReportError& e) {
        EXPECT_STREQ(e.what(), "O quadro não informou o rótulo 'Label140' para a impressão");
    }
    // Both memos still hold the template's design texts: neither the figure nor the capitalised
    // heading was written before the exception.
    EXPECT_EQ(text(r, "Memo27"), "0,00");
    EXPECT_EQ(text(r, "Memo47"), "Balancete Empresarial");
}
