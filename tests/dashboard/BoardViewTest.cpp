// The board fits the window it is in: it shrinks to fit while the window is
// smaller than the board, zooms by the keys and the wheel as viewers do, and
// never shows a figure cut.
#include "dashboard/BoardView.h"
#include "resources/BalanceRecord.h"
#include "resources/BoardLayout.h"
#include "tests/dashboard/DashboardFixture.h"

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace lumeto::dashboard {
namespace {

class BoardFit : public testing::BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        // The widest figures a store shows: every amount in the millions, negative.
        std::map<std::string, double> figures;
        for (const auto& f : resources::balanceFields())
            if (f.type == resources::BalanceFieldType::Float)
                figures.emplace(std::string(f.name), -1234567.89);
        answer("2019-3-15", {{"ARVELA", figures}});
        form->selectStore("arvela");
        form->show();
        form->dataUpdate();
    }

    BoardView& view() const { return *static_cast<BoardView*>(form->SC); }

    void resize(int w, int h) {
        form->resize(w, h);
        QApplication::processEvents();
    }

    // Every value label lies inside the view and is wide enough for its text.
    void expectNoFigureCut() const {
        const QRect shown = form->SC->viewport()->rect();
        for (const auto& def : resources::boardLabels()) {
            if (def.kind == resources::LabelKind::Static ||
                def.kind == resources::LabelKind::ProductLine)
                continue;
            const TLabel* l = form->boardLabel(def.name);
            SCOPED_TRACE(std::string(def.name) + " " + l->Caption().toStdString());
            const QRect at(l->mapTo(form->SC->viewport(), QPoint(0, 0)), l->size());
            EXPECT_TRUE(shown.contains(at)) << at.x() << "," << at.y() << " " << at.width();
            EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->Caption()));
        }
    }
};

TEST_F(BoardFit, TheBoardShrinksToTheWindowAndNoFigureIsCut) {
    // Forms the size of a maximised host on the usual screens, and the design size.
    const QSize sizes[] = {{1024, 700}, {1280, 950}, {1366, 700}, {1349, 809}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        resize(size.width(), size.height());
        EXPECT_TRUE(view().fitting());
        EXPECT_DOUBLE_EQ(view().zoom(), view().fitZoom());
        EXPECT_LE(view().zoom(), 1.0);
        EXPECT_GE(view().zoom(), BoardView::kMinFit);
        EXPECT_EQ(form->SC->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(form->SC->verticalScrollBar()->maximum(), 0);
        expectNoFigureCut();
    }
    // A window as large as the board shows it at its design size.
    resize(1349, 809);
    EXPECT_DOUBLE_EQ(view().zoom(), 1.0);
    EXPECT_EQ(form->boardLabel("Label3")->designGeometry().right() + 1,
              resources::findBoardLabel("Label3")->rect.right());
}

TEST_F(BoardFit, CtrlKeysAndTheWheelZoomAndCtrlZeroFitsAgain) {
    resize(1100, 700);
    const qreal fit = view().zoom();
    ASSERT_LT(fit, 1.0);

    QTest::keyClick(form.get(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_FALSE(view().fitting());
    EXPECT_NEAR(view().zoom(), fit * BoardView::kStep, 1e-9);
    // Larger than the window now: the scroll bars take over.
    EXPECT_GT(form->SC->verticalScrollBar()->maximum(), 0);
    QTest::keyClick(form.get(), Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(form.get(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_NEAR(view().zoom(), fit / BoardView::kStep, 1e-9);
    // A zoom the user chose stays when the window changes.
    resize(1200, 750);
    EXPECT_NEAR(view().zoom(), fit / BoardView::kStep, 1e-9);

    // Ctrl + wheel zooms (a figure passes the wheel on to the view).
    QWidget* viewport = form->SC->viewport();
    const QPointF at = viewport->rect().center();
    QWheelEvent up(at, viewport->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::ControlModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &up);
    EXPECT_NEAR(view().zoom(), fit, 1e-9);

    QTest::keyClick(form.get(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_TRUE(view().fitting());
    EXPECT_DOUBLE_EQ(view().zoom(), view().fitZoom());
    expectNoFigureCut();
    // Zooming never leaves the readable range.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(form.get(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view().zoom(), BoardView::kMinZoom);
}

} // namespace
} // namespace lumeto::dashboard
