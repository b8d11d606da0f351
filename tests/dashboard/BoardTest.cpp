// The form against the tables it is built from, and the text helpers.
#include "board/Board.h"
#include "dashboard/BoardText.h"
#include "dashboard/SystemLocale.h"
#include "resources/BalanceRecord.h"
#include "resources/BoardLayout.h"
#include "resources/DrillDown.h"
#include "site/Stores.h"
#include "tests/dashboard/DashboardFixture.h"

#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace lumeto::dashboard {
namespace {

using testing::ensureApplication;

// Checks the form, once loaded with no store chosen, against the static tables that describe its
// labels, links and stores, and against the fixed sizes of the design. The remaining tests call
// the text and locale helpers directly and need no form. Each form test creates the application
// first, then a test server, then the form, and runs firstLoad() before it reads anything.
TEST(BoardTables, FormHoldsEveryBoardLabelWithItsRoleLookAndPlace) {
    ensureApplication();
    lumeto::testing::TestServer server;
    // Declared after the server, so it is destroyed first and the server outlives it.
    TFormPrincipal form;
    // Loaded with no store chosen, the board shows its zero state with its links on.
    testing::firstLoad(form, server);
    int figures = 0, totals = 0, percentages = 0, lines = 0;
    for (const auto& def : resources::boardLabels()) {
        SCOPED_TRACE(std::string(def.name));
        TLabel* l = form.boardLabel(def.name);
        // Fatal, because the lines below dereference the label; a missing one ends the whole test.
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->objectName().toStdString(), def.name);
        EXPECT_EQ(l->Tag(), def.tag);
        EXPECT_EQ(l->font().pixelSize(), def.fontPx);
        // The mask leaves either zero or the value of the style bit. The conversion to bool makes
        // any set bit compare equal to true, whatever its position.
        EXPECT_EQ(l->font().bold(), bool(def.style & resources::kBold));
        EXPECT_EQ(l->font().italic(), bool(def.style & resources::kItalic));
        EXPECT_EQ(l->font().underline(), bool(def.style & resources::kUnderline));
        // The zero state paints the figures by their sign: black, Label138's blue too.
        const resources::Rgb colour =
            def.tag == resources::kFigureTag ? resources::kBlack : def.colour;
        EXPECT_EQ(l->fontColor(), QColor(colour.r, colour.g, colour.b));
        EXPECT_EQ(l->isLink(), !def.click.empty());
        EXPECT_EQ(l->cursor().shape(), def.handCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
        EXPECT_TRUE(l->toolTip().isEmpty());
        // Right-aligned labels keep their row's right edge whatever they show.
        if (def.alignRight) {
            // QRect::right() is left + width - 1, while the table's right() is the edge just past
            // the label. A label at 10 with width 20 has a QRect right of 29 and an edge of 30.
            EXPECT_EQ(l->geometry().right() + 1, def.rect.right());
        }
        // Counts the labels by kind for the totals after the loop, and checks the zero-state
        // caption where the kind has a fixed one. Product lines are only counted.
        switch (def.kind) {
        // The zero state, not the placeholders.
        case resources::LabelKind::Figure:
            ++figures;
            EXPECT_EQ(l->Caption(), "0,00");
            break;
        case resources::LabelKind::Total:
            ++totals;
            EXPECT_EQ(l->Caption(), "0,00");
            break;
        case resources::LabelKind::Percentage:
            ++percentages;
            // One percentage, lfvT, reads 100,00 even when all amounts are zero; the others read
            // 0,00.
            EXPECT_EQ(l->Caption(), def.name == "lfvT" ? "100,00" : "0,00");
            break;
        case resources::LabelKind::ProductLine:
            ++lines;
            break;
        case resources::LabelKind::Static:
            break;
        }
        // Every figure the board reads exists in both views.
        if (!def.field.empty()) {
            EXPECT_NE(form.rvBalancete().findField(def.field), nullptr);
            EXPECT_NE(form.rvBalancete2().findField(def.field), nullptr);
        }
        // A link's handler is one of the drill-down handlers.
        if (!def.click.empty()) {
            EXPECT_NE(resources::findDrillHandler(def.click), nullptr);
        }
    }
    // The loop walks the table itself and so cannot notice a label missing from it. These fixed
    // counts do, and must be changed along with the table.
    EXPECT_EQ(figures, 162);
    EXPECT_EQ(totals, 9);
    EXPECT_EQ(percentages, 33);
    EXPECT_EQ(lines, 6);
    EXPECT_EQ(form.rvBalancete().fieldCount(), 236);
    EXPECT_EQ(int(resources::drillLinks().size()), 28);
    for (const auto& link : resources::drillLinks())
        EXPECT_TRUE(form.boardLabel(link.label)->isLink()) << link.label;
}

TEST(BoardTables, BarsAndSideBarAsDesigned) {
    ensureApplication();
    lumeto::testing::TestServer server;
    TFormPrincipal form;
    testing::firstLoad(form, server);
    EXPECT_EQ(form.size(), QSize(1349, 809));
    EXPECT_EQ(form.windowTitle(), "Formulário Padrão");
    // Fatal, since the loop below asks for items by store index and a shorter list would be read
    // past its end. The index of a store is its position in the list.
    ASSERT_EQ(form.eLojas->count(), int(site::stores().size()));
    for (const auto& s : site::stores())
        EXPECT_EQ(form.eLojas->item(s.index).toStdString(), s.caption);
    // An index of -1 means that no store is selected.
    EXPECT_EQ(form.eLojas->ItemIndex(), -1);
    EXPECT_FALSE(form.Dt2->Checked());
    EXPECT_EQ(form.btn->text(), "<<");
    EXPECT_EQ(form.SpeedButton1->toolTip(), "Imprimir balancete");
    EXPECT_EQ(form.SpeedButton2->toolTip(), "Executar cálculo conforme barra lateral");
    EXPECT_EQ(form.Dt1->geometry(), QRect(10, 27, 119, 22));
    EXPECT_EQ(form.eLojas->geometry(), QRect(9, 124, 120, 256));
    EXPECT_EQ(form.Panel4->height(), 25);
    EXPECT_EQ(form.Panel1->width(), 150);
    // The board fits the designed form without scrolling.
    form.show();
    // Lets the pending layout and resize events run, so that the scroll ranges are up to date when
    // they are read. A maximum of 0 means there is nothing to scroll.
    QApplication::processEvents();
    EXPECT_EQ(form.SC->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(form.SC->verticalScrollBar()->maximum(), 0);
    // and scrolls once the window is too small for the board at its smallest readable scale
    form.resize(800, 500);
    QApplication::processEvents();
    EXPECT_GT(form.SC->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(form.SC->verticalScrollBar()->maximum(), 0);
}

// Covers a one-digit day, a one-digit month with a one-digit day, and a date with two digits in
// both. The result has the same form as the date keys the board fixtures use for their answers,
// such as 2019-3-15.
TEST(BoardText, DateTextHasNoLeadingZeros) {
    EXPECT_EQ(dateText(QDate(2018, 10, 1)), "2018-10-1");
    EXPECT_EQ(dateText(QDate(2020, 3, 5)), "2020-3-5");
    EXPECT_EQ(dateText(QDate(2020, 10, 15)), "2020-10-15");
}

// The settings are passed in, so the expected texts don't depend on the region of the machine. The
// cases cover rounding to two decimals (1234567.891 ends in 89), grouping in thousands, a zero
// kept before the separator in -0.5, and padding of whole numbers.
TEST(BoardText, FiguresUseTheRegionalSeparators) {
    const auto br = FormatSettings::fromLocaleName("pt_BR");
    const auto us = FormatSettings::fromLocaleName("en_US");
    struct Case {
        double value;
        const char* brazil;
        const char* us;
    } cases[] = {
        {1234567.891, "1.234.567,89", "1,234,567.89"},
        {-0.5, "-0,50", "-0.50"},
        {1000, "1.000,00", "1,000.00"},
        {0.25, "0,25", "0.25"},
        {0, "0,00", "0.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(figureString(c.value, br), c.brazil) << c.value;
        EXPECT_EQ(figureString(c.value, us), c.us) << c.value;
    }
    EXPECT_EQ(stampString("", ""), "Calculado em:  ");
}

TEST(SystemLocale, TakesSeparatorsAndDateOrderFromTheLocale) {
    const FormatSettings br = formatSettingsOf(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(br.decimalSeparator, ',');
    EXPECT_EQ(br.thousandSeparator, '.');
    // The month is written mm in lower case here, unlike Qt's own formats, where mm stands for
    // minutes and MM for the month.
    EXPECT_EQ(br.shortDateFormat, "dd/mm/yyyy");
    const FormatSettings de = formatSettingsOf(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.decimalSeparator, ',');
    // German shares the decimal comma with Brazilian Portuguese, so the date separator is what
    // tells the two apart here.
    EXPECT_EQ(de.dateSeparator, '.');
    const FormatSettings us = formatSettingsOf(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.decimalSeparator, '.');
    EXPECT_EQ(us.thousandSeparator, ',');
}

} // namespace
} // namespace lumeto::dashboard
