/*
 * Runs the stores command: it builds the board for a date, lays the stores' figures side by side
 * in one grid and prints that grid as JSON, with a table file, a chart and a screenshot on
 * request. The options are checked before the board loads. All outputs are made from the same
 * grid, so they agree with each other. The status is 1 when the chain fails to load or no store is
 * left with a record.
 */
#include "tools/lumeto/BoardSession.h"
#include "tools/lumeto/Cli.h"
#include "tools/lumeto/Commands.h"
#include "tools/lumeto/OffScreen.h"

#include "board/BoardData.h"
#include "board/StoresGrid.h"
#include "dashboard/StoresChart.h"
#include "dashboard/StoresGridModel.h"
#include "dashboard/StoresWindow.h"
#include "dashboard/UPrincipal.h"
#include "platform/report/AtomicFile.h"

#include <QApplication>
#include <QTableView>

#include <iostream>
#include <memory>
#include <optional>

namespace lumeto::cli {

namespace {

// A label that is not in the grid gives rows.size(), one past the last row, which must not be used
// as an index.
std::size_t rowOf(const dashboard::StoresGrid& grid, const std::string& label) {
    for (std::size_t i = 0; i < grid.rows.size(); ++i)
        if (grid.rows[i].def->label == label)
            return i;
    return grid.rows.size();
}

// Shows the grid in its window and saves a picture of it; row, when given, is selected and
// scrolled to the middle.
void screenshot(const dashboard::StoresGrid& grid, const BoardChoice& choice,
                std::optional<std::size_t> row, const std::string& path) {
    dashboard::StoresWindow window;
    // The window is a local object, so Qt must not delete it when it closes.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(dashboard::TFormPrincipal::detailSize(dashboard::TFormPrincipal::kDesignWidth),
                  dashboard::TFormPrincipal::detailSize(dashboard::TFormPrincipal::kDesignHeight));
    window.setGrid(grid);
    window.setSubtitle(
        dashboard::StoresWindow::datesSubtitle(choice.date, choice.comparison, choice.compare));
    window.show();
    if (row) {
        // row counts in the grid, while the table may show its rows in another order, so the index
        // is translated first.
        const int shown = window.model()->modelRow(*row);
        window.grid()->selectRow(shown);
        window.grid()->scrollTo(window.model()->index(shown, 0),
                                QAbstractItemView::PositionAtCenter);
    }
    // Lets the layout and the scrolling take effect before the picture is taken.
    QApplication::processEvents();
    const QImage picture = window.grab().toImage();
    // The picture is saved under the name the writer hands over, with "PNG" stated so that the
    // format doesn't hang on that name's ending. The error names path, the one the user typed.
    reporting::writeFileAtomically(path, [&](const std::string& tmp) {
        if (!picture.save(QString::fromStdString(tmp), "PNG"))
            throw std::runtime_error("não foi possível gravar a imagem em " + path);
    });
}

} // namespace

int runStores(const std::vector<std::string>& words) {
    const Args args(words, {{"date", true},
                            {"compare", true},
                            {"xlsx", true},
                            {"csv", true},
                            {"chart", true},
                            {"png", true},
                            {"screenshot", true}});
    if (!args.positional().empty())
        throw UsageError("argumento a mais: " + args.positional()[0]);
    args.requireFileNames({"xlsx", "csv", "png", "screenshot"});
    const auto chartLabel = args.value("chart");
    const auto png = args.value("png");
    // True when only one of the two is given. The chart code below reads *png with no test of its
    // own and relies on this.
    if (chartLabel.has_value() != png.has_value())
        throw UsageError("--chart RÓTULO e --png ARQUIVO vão juntos");
    // Checked against the known figures before the load, so that rowOf is later asked only for a
    // label that exists.
    if (chartLabel && !dashboard::findStoresRow(*chartLabel))
        throw UsageError("figura desconhecida para --chart: '" + *chartLabel +
                         "' (um rótulo do painel, como Label106)");
    const BoardChoice choice = boardChoice(args);

    BoardSession session(choice);
    // A chain that did not load would be a grid of zeros; the configured
    // store's own record is no matter here.
    if (const std::string why = session.loadFailure(); !why.empty()) {
        std::cerr << "lumeto: " << why << std::endl;
        return 1;
    }
    dashboard::BoardData& data = session.data();
    // Without --compare the comparison is passed as a null pointer.
    const dashboard::StoresGrid grid = dashboard::storesGridOf(
        data.calculationView(), choice.compare ? &data.comparisonView() : nullptr,
        data.calculationDate(), data.comparisonDate());
    // Stores without their record are blank columns, told here; with none
    // left there is no grid to give.
    for (const std::string& notice : grid.notices)
        std::cerr << "lumeto: " << notice << std::endl;
    // Relies on one notice per store without a record: three notices for three stores leave
    // nothing to show, two still leave a column.
    if (grid.notices.size() == grid.stores.size())
        return 1;
    // One order for both files, so the XLSX and the CSV list their rows alike.
    const auto order = dashboard::storesRowOrder(grid, std::nullopt, false);
    // The chart and the window are widgets: they need the tool's one application.
    std::optional<WidgetApplication> app;
    // Created once for both uses and kept until the function returns, so it outlives the chart and
    // the window.
    if (chartLabel || args.value("screenshot"))
        app.emplace();

    if (const auto xlsx = args.value("xlsx"))
        reporting::writeTableXlsx(dashboard::storesSheet(grid, order), *xlsx);
    if (const auto csv = args.value("csv"))
        reporting::writeTableCsv(dashboard::storesSheet(grid, order), *csv);
    // Stays empty without --chart, and the screenshot then selects no row.
    std::optional<std::size_t> chartRow;
    if (chartLabel) {
        chartRow = rowOf(grid, *chartLabel);
        dashboard::StoresChart chart;
        chart.showRow(grid, *chartRow);
        chart.savePng(QString::fromStdString(*png),
                      {dashboard::StoresChart::kPngWidth, dashboard::StoresChart::kPngHeight});
    }
    if (const auto shot = args.value("screenshot"))
        screenshot(grid, choice, chartRow, *shot);
    std::cout << dashboard::storesJson(grid) << std::endl;
    return 0;
}

} // namespace lumeto::cli
