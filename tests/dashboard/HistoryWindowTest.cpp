// The history window over a made-up history: the range asked, gaps shown as
// gaps with their reasons, the lines chosen, the hover text, the files named
// and written, and the board's way in.
#include "dashboard/HistoryWindow.h"
#include "board/Board.h"
#include "board/FigureHistory.h"
#include "dashboard/HistoryChart.h"
#include "dashboard/UPrincipal.h"
#include "platform/ui/DateBox.h"
#include "tests/support/QtApplication.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>

#include <filesystem>
#include <stdexcept>

namespace lumeto::dashboard {
namespace {

namespace fs = std::filesystem;

// Every store's value day * 10 + store; the third day failed whole, the
// fifth lacks Arvela's record.
FigureHistory madeUp(const HistoryFigure& figure, DateDays first, DateDays last) {
    // Builds a history without a service: dates run from first to last inclusive, a value never
    // set stays empty, and each empty value has a reason in missing. The figure is only carried
    // along, so the numbers are the same whatever figure is asked.
    FigureHistory h;
    h.figure = figure;
    for (DateDays d = first; d <= last; ++d)
        h.dates.push_back(d);
    const std::size_t n = h.dates.size();
    // Indexed by store, then by day, with every cell starting empty, so the days skipped below
    // need no clearing.
    h.stores.assign(10, std::vector<std::optional<double>>(n));
    h.chain.assign(n, std::nullopt);
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 2) {
            // One kEveryStore record stands for the whole day. The stores and the chain all stay
            // empty, and their cells must take their reason from it.
            h.missing.push_back({h.dates[i], HistoryGap::kEveryStore, "Banco fora do ar"});
            continue;
        }
        double sum = 0;
        for (std::size_t s = 0; s < 10; ++s) {
            if (i == 4 && s == 0)
                continue;
            // The added 1000 makes each value long enough to need a thousands separator: day index
            // 1, store 0 gives 1010, shown as "1.010,00".
            h.stores[s][i] = double(i) * 10 + double(s) + 1000;
            sum += *h.stores[s][i];
        }
        if (i == 4) {
            // Two records for one day: store 0 has no value, and the chain is left empty rather
            // than given the sum of the other nine stores.
            h.missing.push_back({h.dates[i], 0, "Sem dados da loja ARVELA"});
            h.missing.push_back({h.dates[i], HistoryGap::kChain, "Rede incompleta: falta ARVELA"});
        } else {
            h.chain[i] = sum;
        }
    }
    h.done = n;
    return h;
}

// Each test gets a new window on store 0 with 15/03/2019 as its date. The loader passed to it
// notes every range in asked before answering with madeUp, so the size of asked is the number of
// loads.
class HistoryWindowTest : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is built.
    static void SetUpTestSuite() { testing::ensureApplication(); }
    void SetUp() override {
        window = std::make_unique<HistoryWindow>(
            *historyFigure("Label106"), 0, QDate(2019, 3, 15),
            [this](DateDays first, DateDays last, const HistoryOptions&) {
                asked.emplace_back(first, last);
                return madeUp(*historyFigure("Label106"), first, last);
            });
    }
    QString cell(int row, int column) const {
        return window->grid->model()->index(row, column).data().toString();
    }
    std::unique_ptr<HistoryWindow> window;
    std::vector<std::pair<DateDays, DateDays>> asked;
};

TEST_F(HistoryWindowTest, ThirtyDaysShowTheStoreAndTheChainWithGapsNeverZeros) {
    EXPECT_EQ(window->windowTitle(), "Histórico — Faturamento › Total Loja");
    window->rangeClick(30);
    ASSERT_EQ(asked.size(), 1U);
    // Both ends count: 14 to 28 February is 15 days and 1 to 15 March another 15.
    EXPECT_EQ(asked[0].first, daysFromCivil(2019, 2, 14));
    EXPECT_EQ(asked[0].second, daysFromCivil(2019, 3, 15));
    EXPECT_EQ(window->dtDe->text(), "14/02/2019");

    // This reference is used again after the choice of lines changes, so the window has to keep
    // the same model object.
    QAbstractItemModel& m = *window->grid->model();
    ASSERT_EQ(m.rowCount(), 30);
    ASSERT_EQ(m.columnCount(), 3);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "Arvela");
    EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), "Rede");
    EXPECT_EQ(cell(0, 0), "14/02/2019");
    EXPECT_EQ(cell(0, 1), "1.000,00");
    EXPECT_EQ(cell(2, 1), "—");
    EXPECT_EQ(m.index(2, 1).data(Qt::ToolTipRole).toString(), "Banco fora do ar");
    EXPECT_EQ(cell(4, 1), "—");
    EXPECT_EQ(m.index(4, 2).data(Qt::ToolTipRole).toString(), "Rede incompleta: falta ARVELA");
    EXPECT_EQ(cell(4, 2), "—");
    // Day index 4 has two records in missing but counts as one day; with day index 2 that makes
    // two.
    EXPECT_EQ(window->lblProgresso->text(),
              "30 de 30 dias · 2 dias sem valor (passe o mouse para ver por quê)");

    // The chart breaks its lines where the table shows a gap.
    const auto& lines = window->chart->lines();
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_FALSE(lines[0].values[2]);
    EXPECT_EQ(window->chart->hoverText(2), "16/02/2019\nArvela: sem valor (Banco fora do ar)\n"
                                           "Rede: sem valor (Banco fora do ar)");
    // The chain is the sum of the ten stores: 1010 + 1011 + … + 1019 = 10145.
    EXPECT_EQ(window->chart->hoverText(1), "15/02/2019\nArvela: 1.010,00\nRede: 10.145,00");

    // Every store, one line each, and the chain.
    window->cbLinhas->setCurrentIndex(window->cbLinhas->count() - 1);
    EXPECT_EQ(window->chart->lines().size(), 11U);
    // The date column, ten stores and the chain.
    EXPECT_EQ(m.columnCount(), 12);
    EXPECT_EQ(asked.size(), 1U) << "another choice of lines loads nothing";
}

TEST_F(HistoryWindowTest, TwoDatesTypedLoadThatRangeAndABackwardRangeLoadsNothing) {
    window->dtDe->setText("01/03/2019");
    window->dtAte->setText("05/03/2019");
    window->BuscarClick();
    ASSERT_EQ(asked.size(), 1U);
    // A difference of 4 is five days, as both ends are included.
    EXPECT_EQ(asked[0].second - asked[0].first, 4);
    EXPECT_EQ(window->grid->model()->rowCount(), 5);

    window->dtDe->setText("06/03/2019");
    // Caught by hand because the wording matters too: it must name both dates.
    try {
        window->BuscarClick();
        ADD_FAILURE() << "a backward range loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "A data inicial 06/03/2019 é posterior à final 05/03/2019");
    }
    // A day that does not exist must also throw before the loader is called, so asked still holds
    // one range.
    window->dtDe->setText("31/02/2019");
    EXPECT_THROW(window->BuscarClick(), std::runtime_error);
    EXPECT_EQ(asked.size(), 1U);
    EXPECT_EQ(window->grid->model()->rowCount(), 5) << "what was shown stays";
}

TEST_F(HistoryWindowTest, FilesAreNamedByFigureStoreAndDatesAndWritten) {
    window->rangeClick(30);
    // The title's dash and "›" and the slashes of the dates all become hyphens in the file name.
    EXPECT_EQ(window->proposedExportName(),
              "Histórico - Faturamento - Total Loja - Arvela - 14-02-2019 a 15-03-2019.xlsx");
    EXPECT_EQ(window->proposedChartName(),
              "Histórico - Faturamento - Total Loja - Arvela - 14-02-2019 a 15-03-2019.png");
    const testing::TempDir dir("history");
    window->exportTo(QString::fromStdString((dir.path() / "h.xlsx").string()));
    window->exportTo(QString::fromStdString((dir.path() / "h.csv").string()));
    EXPECT_GT(fs::file_size(dir.path() / "h.xlsx"), 0U);
    EXPECT_GT(fs::file_size(dir.path() / "h.csv"), 0U);
    const QString png = QString::fromStdString((dir.path() / "h.png").string());
    window->chart->savePng(png, {HistoryChart::kPngWidth, HistoryChart::kPngHeight});
    // Reading the file back proves it is a real image: QImage is null, with size 0 by 0, when the
    // file is absent or cannot be decoded.
    const QImage image(png);
    EXPECT_EQ(image.size(), QSize(HistoryChart::kPngWidth, HistoryChart::kPngHeight));
}

TEST(HistoryFromTheBoard, EveryFigureOffersItsHistoryByTheRowsCaption) {
    testing::ensureApplication();
    EXPECT_EQ(TFormPrincipal::historyActionText("Label106"), "Histórico de Total Loja…");
    EXPECT_EQ(TFormPrincipal::historyActionText("Label3"), "Histórico de Entradas…");
    EXPECT_EQ(TFormPrincipal::historyActionText("Label141"), "");
    TFormPrincipal form;
    std::unique_ptr<HistoryWindow> shown;
    // The presenter takes ownership of the window, so the test can inspect it through shown.
    form.setHistoryPresenter([&](std::unique_ptr<HistoryWindow> w) { shown = std::move(w); });
    EXPECT_FALSE(form.openHistory("Label141"));
    // A refused label must not reach the presenter at all.
    EXPECT_FALSE(shown);
    ASSERT_TRUE(form.openHistory("Label106"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->figure().field, "faturamentoLoja");
    EXPECT_EQ(shown->dtAte->date(), QDate::currentDate()) << "up to the board's date";
    EXPECT_EQ(shown->history().dates.size(), 0U) << "nothing loads before a range is chosen";
}

} // namespace
} // namespace lumeto::dashboard
