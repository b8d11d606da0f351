// The board's figure in the bottom panel of the detail it opens, red when the
// rows do not add up to it.
#include "detail/DrillProof.h"
#include "detail/DetailSession.h"
#include "detail/UClique.h"
#include "tests/dashboard/DashboardFixture.h"

#include <QLabel>
#include <QTest>

#include <functional>
#include <utility>
#include <vector>

namespace lumeto::dashboard {
namespace {

using Reply = lumeto::testing::Reply;

TEST(DrillProofRule, FiguresReadAsTheBoardWritesThemAndMatchWithinACent) {
    // Brazilian figures group thousands with dots and mark decimals with a comma, so
    // "1.234.567,89" reads as 1234567.89.
    const FormatSettings br = FormatSettings::fromLocaleName("pt_BR");
    EXPECT_EQ(detail::figureValue("1.234.567,89", br), 1234567.89);
    EXPECT_EQ(detail::figureValue("-427,49", br), -427.49);
    // Text that is not a plain figure gives nullopt and not 0, because 0 would be compared with
    // the rows as if the board had shown it.
    EXPECT_EQ(detail::figureValue("", br), std::nullopt);
    EXPECT_EQ(detail::figureValue("12,5%", br), std::nullopt);
    // The limit lies between one cent and two: 1410.01 against 1410.00 matches, 1410.02 and
    // 1409.98 do not. 0.1 + 0.2 is slightly more than 0.3 in binary, so a plain == would fail that
    // case.
    struct Case {
        double total, figure;
        bool matches;
        const char* why;
    } cases[] = {
        {1410.0, 1410.0, true, "equal"},
        {1410.004, 1410.0, true, "rounds to the same cent"},
        {1410.01, 1410.0, true, "one cent is no difference"},
        {0.1 + 0.2, 0.3, true, "the binary form of cents does not decide"},
        {1410.02, 1410.0, false, "two cents"},
        {1409.98, 1410.0, false, "two cents below"},
        {-1410.0, 1410.0, false, "the sign counts"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detail::totalsMatch(c.total, c.figure), c.matches) << c.why;
}

class DrillProof : public testing::BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        // The fixture takes ownership of the window, which keeps it alive after the click for the
        // tests to inspect.
        form->setDetailPresenter(
            [this](std::unique_ptr<detail::TfrmLocalizarPedido> w) { window = std::move(w); });
        form->selectStore("arvela");
        form->show();
    }
    void TearDown() override {
        // The base TearDown destroys the form, so the window is released first and does not
        // outlive the form that opened it.
        window.reset();
        BoardFixture::TearDown();
    }

    // The board shows `figure` as Total Loja; the turnover rows add up to `rows`.
    void open(double figure, double rows) {
        // The date is the one BoardFixture::SetUp gives the form. The figure must be loaded before
        // the click, since the click hands on what the board shows.
        answer("2019-3-15", {{"ARVELA", {{"faturamentoLoja", figure}}}});
        form->dataUpdate();
        // The text stops right after "total": so that each use can append its own number and
        // closing brace. For rows = 1410.01 the two rows carry 1310.01 and 100.
        const std::string row =
            R"({"id":1,"data":"01/03/2019","pedido":1,"tipoPg":"A","codigo":1,"nome":"N",)"
            R"("tipo":"T","cor":"A","fabricante":"F","produto40":"N","valor":1,"quantidade":1,"total":)";
        // With the comparison off, the period runs from the first of the month, written 01, to the
        // calculation date.
        server.route(
            std::string(testing::kBasePath) +
                "/balancete/detalhamento/balfaturamento/arvela/2019-3-01/2019-3-15",
            Reply::json(R"({"success":true,"status":200,"count":2,"data":{"balfaturamento":[)" +
                        row + testing::number(rows - 100) + "}," + row + "100}]}}"));
        TLabel* l = form->boardLabel("Label106");
        ASSERT_NE(l, nullptr);
        QTest::mouseClick(l, Qt::LeftButton, {}, l->rect().center());
        ASSERT_NE(window, nullptr);
    }

    // Null until a detail opens, so a test can tell whether its click produced a window.
    std::unique_ptr<detail::TfrmLocalizarPedido> window;
};

TEST_F(DrillProof, AFigureTheRowsExplainIsShownPlainBesideTheTotal) {
    // One cent apart: the two texts differ, but the figure still counts as explained by the rows.
    open(1410.0, 1410.01);
    const QLabel* figure = window->boardFigureLabel();
    // isHidden asks for the label's own flag, so the answer does not depend on whether the window
    // itself is on screen.
    EXPECT_FALSE(figure->isHidden());
    EXPECT_EQ(figure->text(), "Quadro: 1.410,00");
    EXPECT_EQ(window->totalText(), "Total: 1.410,01");
    EXPECT_TRUE(figure->toolTip().isEmpty());
    EXPECT_NE(figure->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_F(DrillProof, RowsThatDoNotAddUpTurnTheFigureRedAndSayWhy) {
    open(1410.0, 1410.02);
    const QLabel* figure = window->boardFigureLabel();
    EXPECT_EQ(figure->text(), "Quadro: 1.410,00");
    EXPECT_EQ(figure->toolTip(), "O total do detalhe difere do valor do quadro");
    // Qt may put off applying styles until a widget is shown; polishing the window and its
    // children first makes the palette read below the final one.
    window->ensurePolished();
    EXPECT_EQ(figure->palette().color(QPalette::WindowText), QColor(Qt::red));
}

// A store's sales line opens the sales rows, which carry neither the line nor
// the 40 000 band: they are proven against Vendas, and say so.
TEST_F(DrillProof, APartOpensTheRowsOfItsWholeAndIsProvenAgainstIt) {
    // The part is 120 and its whole 300, while the rows below add up to 200 + 100 = 300. Compared
    // with the part they would turn the figure red; compared with Vendas they match.
    answer("2019-3-15", {{"ARVELA", {{"estoqueVendas", 300.0}, {"estoqueVendasLojaMoto", 120.0}}}});
    form->dataUpdate();
    const std::string row =
        R"({"id":1,"data":"01/03/2019","pedido":1,"codigo":1,"nome":"N","tipo":"T","cor":"A",)"
        R"("fabricante":"F","preco":1,"quantidade":1,"vendedor":"V","total":)";
    const std::string route = std::string(testing::kBasePath) +
                              "/balancete/detalhamento/balvendas/arvela/2019-3-01/2019-3-15";
    server.route(route,
                 Reply::json(R"({"success":true,"status":200,"count":2,"data":{"balvendas":[)" +
                             row + "200}," + row + "100}]}}"));
    TLabel* moto = form->boardLabel("Label143");
    QTest::mouseClick(moto, Qt::LeftButton, {}, moto->rect().center());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Estoque - Vendas");
    const QLabel* figure = window->boardFigureLabel();
    EXPECT_EQ(figure->text(), "Quadro (Vendas): 300,00");
    window->ensurePolished();
    EXPECT_NE(figure->palette().color(QPalette::WindowText), QColor(Qt::red));
    // Here the tooltip does not signal a difference: it explains why the panel shows 300,00 when
    // the figure clicked was 120,00.
    EXPECT_EQ(figure->toolTip(),
              "As linhas deste detalhe formam o valor de Vendas e não separam a parte escolhida.");
}

// The mouse, the keyboard and the named handler take one route: each shows the figure.
TEST_F(DrillProof, EveryWayToClickAFigureShowsItBesideTheTotal) {
    // Sets up the figure and the detail route that the ways below reuse, and covers the mouse
    // click itself.
    open(1410.0, 1410.0);
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Enter", [this] { QTest::keyClick(form->boardLabel("Label106"), Qt::Key_Return); }},
        {"Label106Click", [this] { form->Label106Click(); }},
        {"runHandler", [this] { EXPECT_TRUE(form->runHandler("Label106Click")); }},
    };
    for (const auto& [way, click] : ways) {
        SCOPED_TRACE(way);
        // Drops the window of the previous way; otherwise a click that opened nothing would pass
        // on the old one.
        window.reset();
        click();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->boardFigureLabel()->text(), "Quadro: 1.410,00");
        EXPECT_FALSE(window->boardFigureLabel()->isHidden());
    }
    // runHandler takes the handler's name, not the label's, and returns false for a name it does
    // not know.
    EXPECT_FALSE(form->runHandler("Label106"));
}

TEST_F(DrillProof, ADetailOpenedFromElsewhereShowsNoFigure) {
    // The board does hold a figure for this kind, so the label is hidden because no figure was
    // clicked and not because there was none to show.
    answer("2019-3-15", {{"ARVELA", {{"faturamentoLoja", 1}}}});
    form->dataUpdate();
    server.reply(
        Reply::json(R"({"success":true,"status":200,"count":0,"data":{"balfaturamento":[]}})"));
    form->openDetail("BalFaturamento");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->boardFigureLabel()->isHidden());
}

} // namespace
} // namespace lumeto::dashboard
