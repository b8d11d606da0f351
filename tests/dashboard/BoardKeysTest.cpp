// The board without the mouse: Tab through the links, Enter or Space to open,
// F5 and Ctrl+P; what a screen reader and a tooltip say of a figure.
#include "board/FigureHistory.h"
#include "board/LinkOrder.h"
#include "dashboard/HistoryWindow.h"
#include "detail/UClique.h"
#include "platform/report/ReportPreview.h"
#include "resources/DrillDown.h"
#include "tests/dashboard/DashboardFixture.h"

#include <QLabel>
#include <QTest>

#include <set>

namespace lumeto::dashboard {
namespace {

// Drives a loaded dashboard form with key events and checks where the focus goes, what opens,
// which requests are sent and how a figure describes itself. The fixture prepares figures of one
// store for two consecutive days, loads the first board and records the title of each detail
// window in opened instead of showing it. The tests act on the widget that has the focus, so the
// form must be the active window before any key is sent.
class BoardKeys : public testing::BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        answerDetailsEmpty();
        form->setDetailPresenter([this](std::unique_ptr<detail::TfrmLocalizarPedido> w) {
            opened.push_back(w->windowTitle().toStdString());
        });
        // The two days differ by 234,56 (1.234,56 less 1.000,00), the figure the comparison test
        // expects. Both answers are in place before dataUpdate() loads the board.
        answer("2019-3-15", {{"ARVELA", {{"estoqueEntradas", 1234.56}}}});
        answer("2019-3-14", {{"ARVELA", {{"estoqueEntradas", 1000}}}});
        form->selectStore("arvela");
        form->resize(1349, 809);
        form->show();
        form->activateWindow();
        // Without an active window QApplication::focusWidget() is null and the key clicks would
        // have no target. A fatal failure here also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->dataUpdate();
    }

    // Gives an empty name when nothing has the focus, so a lost focus shows up as a failed
    // comparison and not as a null dereference.
    std::string focused() const {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName().toStdString() : std::string();
    }

    std::vector<std::string> opened;
};

TEST_F(BoardKeys, TabAndShiftTabWalkTheTwentyEightLinksInReadingOrder) {
    const auto order = linkReadingOrder();
    ASSERT_EQ(order.size(), resources::drillLinks().size());
    EXPECT_EQ(std::set<std::string_view>(order.begin(), order.end()).size(), 28u);
    // The left column from the top: the stock's entries first.
    EXPECT_EQ(order.front(), "Label3");

    // Only the first link gets the focus directly. Each Tab then goes to whatever holds the focus
    // at that moment, so 28 links take 27 key clicks and one wrong stop shifts the rest of the
    // list.
    form->boardLabel(order.front())->setFocus(Qt::TabFocusReason);
    std::vector<std::string> seen{focused()};
    for (std::size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen.push_back(focused());
    }
    EXPECT_EQ(seen, std::vector<std::string>(order.begin(), order.end()));
    // Every stop looks like a link, and every figure that looks like one is a stop.
    std::set<std::string> looks;
    // Either trait is enough to be collected here, while the loop below demands both of each stop.
    // A label that is merely underlined, or merely has the hand cursor, therefore breaks the final
    // comparison.
    for (TLabel* l : form->findChildren<TLabel*>())
        if (l->font().underline() || l->cursor().shape() == Qt::PointingHandCursor)
            looks.insert(l->objectName().toStdString());
    for (const std::string& name : seen) {
        const TLabel* l = form->boardLabel(name);
        EXPECT_TRUE(l->font().underline() && l->cursor().shape() == Qt::PointingHandCursor) << name;
    }
    EXPECT_EQ(looks, std::set<std::string>(seen.begin(), seen.end()));
    // The focus is still on the last link. The test i-- > 0 lowers i before the body runs, so with
    // 28 links the body sees 26 down to 0 and the unsigned index never wraps inside it.
    for (std::size_t i = order.size() - 1; i-- > 0;) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(focused(), order[i]);
    }
}

TEST_F(BoardKeys, EnterOrSpaceOpensTheFocusedFigureAndF5AndCtrlPRefreshAndPrint) {
    TLabel* turnover = form->boardLabel("Label106");
    turnover->setFocus(Qt::TabFocusReason);
    QTest::keyClick(turnover, Qt::Key_Return);
    QTest::keyClick(turnover, Qt::Key_Space);
    // The service has no rows for it: the window takes the kind's title.
    EXPECT_EQ(opened, (std::vector<std::string>{"Faturamento", "Faturamento"}));

    // Counted relative to the loads already made, since SetUp() has sent requests of its own.
    const std::size_t loads = balanceRequests().size();
    QTest::keyClick(turnover, Qt::Key_F5);
    EXPECT_EQ(balanceRequests().size(), loads + 1);

    QTest::keyClick(turnover, Qt::Key_P, Qt::ControlModifier);
    ASSERT_NE(form->preview(), nullptr);
    form->preview()->close();
}

TEST_F(BoardKeys, AFigureIsNamedBySectionRowAndValueAndItsTooltipGivesTheDateOrBothDates) {
    TLabel* entries = form->boardLabel("Label3");
    EXPECT_EQ(entries->accessibleName(), "Estoque, Entradas: 1.234,56");
    EXPECT_EQ(entries->toolTip(), "15/03/2019: 1.234,56");

    // With the second date switched on, the caption and the accessible name carry the difference,
    // and only the tooltip still shows both amounts.
    form->setDates(QDate(2019, 3, 15), QDate(2019, 3, 14), true);
    form->dataUpdate();
    EXPECT_EQ(entries->Caption(), "234,56");
    EXPECT_EQ(entries->accessibleName(), "Estoque, Entradas: 234,56");
    EXPECT_EQ(entries->toolTip(),
              "15/03/2019: 1.234,56 · 14/03/2019: 1.000,00 · diferença: 234,56");
}

TEST_F(BoardKeys, CtrlHOpensTheFocusedFiguresHistoryLoadedThroughTheBoardsService) {
    std::unique_ptr<HistoryWindow> history;
    // The presenter receives ownership of the window. Moving it into the local keeps it alive for
    // the checks after the key click.
    form->setHistoryPresenter([&](std::unique_ptr<HistoryWindow> w) { history = std::move(w); });
    TLabel* entradas = form->boardLabel("Label3");
    entradas->setFocus(Qt::TabFocusReason);
    QTest::keyClick(entradas, Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(history);
    EXPECT_EQ(history->figure().name, "Label3");
    // Two days up to the board's date, from the service the board reads.
    history->rangeClick(2);
    const FigureHistory& h = history->history();
    ASSERT_EQ(h.dates.size(), 2U);
    // The first index is the store and the second the day, oldest first: 14 March gives 1000 and
    // 15 March 1234.56. A store without an answer holds no value, and gap() tells why.
    EXPECT_EQ(h.stores[0][0], 1000.0);
    EXPECT_EQ(h.stores[0][1], 1234.56);
    EXPECT_FALSE(h.stores[1][1]);
    ASSERT_TRUE(h.gap(1, 1));
    EXPECT_EQ(h.gap(1, 1)->reason, "Sem dados da loja PELVANO em 15/03/2019");
    EXPECT_FALSE(h.chain[1]) << "a chain of one store is no chain";
    // Loaded days and days without a value are counted separately, so both days can be done and
    // still both be reported as lacking one.
    EXPECT_EQ(history->lblProgresso->text(),
              "2 de 2 dias · 2 dias sem valor (passe o mouse para ver por quê)");
}

} // namespace
} // namespace lumeto::dashboard
