/*
 * Runs the history command: it fetches one figure over a range of dates, writes the table and the
 * chart that were asked for and prints the history as JSON. The command line is checked in full
 * before the configuration is read. One FigureHistory feeds the files and the JSON, so they show
 * the same values. --store narrows only what is shown, as the fetch is not told of it. A history
 * with some gaps still counts as success; one where no date brought anything returns 1.
 */
#include "tools/lumeto/BoardSession.h"
#include "tools/lumeto/Cli.h"
#include "tools/lumeto/Commands.h"
#include "tools/lumeto/OffScreen.h"

#include "board/BoardData.h"
#include "board/FigureHistory.h"
#include "dashboard/BoardText.h"
#include "dashboard/HistoryChart.h"
#include "dashboard/SystemLocale.h"
#include "site/Stores.h"

#include <iostream>
#include <optional>

#include <stdio.h>
#ifdef _WIN32
#include <io.h>
// The Microsoft C library spells these two with a leading underscore; the macros let the terminal
// test below read the same on both systems.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace lumeto::cli {

int runHistory(const std::vector<std::string>& words) {
    const Args args(words, {{"figure", true},
                            {"from", true},
                            {"to", true},
                            {"store", true},
                            {"csv", true},
                            {"xlsx", true},
                            {"png", true}});
    if (!args.positional().empty())
        throw UsageError("argumento a mais: " + args.positional()[0]);
    args.requireFileNames({"xlsx", "csv", "png"});
    const std::string name = args.required("figure");
    const auto figure = dashboard::historyFigure(name);
    if (!figure)
        throw UsageError("figura desconhecida para --figure: '" + name +
                         "' (um rótulo do painel, como Label106, ou um campo do balancete, como "
                         "faturamentoVenda)");
    const DateDays first = dashboard::toDateDays(routeDate("from", args.required("from")));
    const DateDays last = dashboard::toDateDays(routeDate("to", args.required("to")));
    if (const std::string why = dashboard::historyRangeProblem(first, last); !why.empty())
        throw UsageError(why);
    // Stays empty without --store, which the outputs take as every store.
    std::optional<int> store;
    if (const auto code = args.value("store")) {
        checkStore(*code);
        store = site::storeIndex(*code);
    }

    dashboard::applySystemLocale();
    dashboard::BoardData data;
    try {
        // One connection test, which every loader's client then shares.
        data.getConfig();
    } catch (const std::exception& e) {
        std::cerr << "lumeto: " << e.what() << std::endl;
        return 1;
    }
    dashboard::HistoryOptions options;
    // Long ranges tell how far they are, on a terminal only.
    if (isatty(fileno(stderr)))
        options.progress = [](std::size_t done, std::size_t total) {
            // The carriage return makes each report overwrite the one before. At 3 of 10 the
            // cursor stays on the line; 10 of 10 ends it with a newline.
            std::cerr << "\rlumeto: " << dashboard::historyProgressText(done, total)
                      << (done == total ? "\n" : "") << std::flush;
            return true;
        };
    const dashboard::FigureHistory history = dashboard::fetchHistory(
        *figure, first, last, dashboard::boardLoaders(data, *figure), options);

    // Nothing came: no files of gaps alone; the first date's reason says why.
    std::size_t failed = 0;
    // Counts only the gaps that cover every store of a date; a gap of one store leaves the others
    // to show. Three dates with three such gaps mean nothing came, while two leave a date worth
    // writing.
    for (const dashboard::HistoryGap& g : history.missing)
        failed += g.store == dashboard::HistoryGap::kEveryStore ? 1 : 0;
    // The first test also protects front(): with no dates and no gaps the counts would be equal at
    // 0.
    if (!history.missing.empty() && failed == history.dates.size()) {
        std::cerr << "lumeto: " << history.missing.front().reason << std::endl;
        return 1;
    }
    // The files come before the JSON, so if a write throws, no result is printed.
    if (const auto xlsx = args.value("xlsx"))
        reporting::writeTableXlsx(dashboard::historySheet(history, store), *xlsx);
    if (const auto csv = args.value("csv"))
        reporting::writeTableCsv(dashboard::historySheet(history, store), *csv);
    if (const auto png = args.value("png")) {
        // Declared before the chart, so the chart is destroyed first.
        const WidgetApplication app;
        dashboard::HistoryChart chart;
        // The lines to draw, as store indexes: with --store at index 2 they are 2 and the chain,
        // without it all the stores and the chain.
        std::vector<int> lines;
        for (std::size_t s = 0; s < site::stores().size(); ++s)
            if (!store || int(s) == *store)
                lines.push_back(int(s));
        lines.push_back(dashboard::HistoryGap::kChain);
        chart.showHistory(history, lines);
        chart.savePng(QString::fromStdString(*png),
                      {dashboard::HistoryChart::kPngWidth, dashboard::HistoryChart::kPngHeight});
    }
    std::cout << dashboard::historyJson(history, store) << std::endl;
    return 0;
}

} // namespace lumeto::cli
