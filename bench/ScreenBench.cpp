// The screens' own costs, in one process as the host runs them:
//   bench_screens detail URL ROUNDS
//     a detail window from the request to its first paint, then closed; per
//     round: "detail <ms> <resident before> <peak> <resident after close>
//     <ms from the reply whole to the first paint>" (bytes), the first round in a fresh process
//     after an empty window
//     ("detail_cold <resident>" beside it, from before any window);
//   bench_screens export URL ROUNDS
//     the rows written to XLSX and CSV as Exportar writes them, each beside a
//     plain peer of the same cells, interleaved;
//   bench_screens board ROUNDS
//     fillBoard on a refreshed dashboard (KRV_INI names the service):
//     "board <ms>" per round.

#include "bench/ExportPeers.h"
#include "bench/PeakMemory.h"

#include "dashboard/UPrincipal.h"
#include "detail/DetailExport.h"
#include "detail/DetailSession.h"
#include "detail/UClique.h"
#include "platform/format/FormatSettings.h"
#include "platform/memtable/MemTable.h"
#include "platform/ui/ErrorGuard.h"
#include "velmora/Velmora.Connection.h"
#include "velmora/Velmora.DB.h"

#include <QApplication>
#include <QDate>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace {

using namespace lumeto;
using Clock = std::chrono::steady_clock;
using bench::PeakMemory;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int detailRounds(const std::string& url, int rounds) {
    const char* password = std::getenv("VELMORA_PASSWORD");
    velmora::TVelmoraConnection connection;
    connection.SetDB(
        std::make_unique<velmora::TDB>(url, "admin", password ? password : "", "Velmora"));
    const std::int64_t cold = PeakMemory::residentBytes();
    {
        // Qt's widgets, styles and fonts are set up by the first window a
        // process shows, once; in the host the dashboard has done that before
        // any detail opens. An empty detail window pays it here, so "before"
        // is the process as a figure's click finds it.
        auto warm = std::make_unique<detail::TfrmLocalizarPedido>();
        warm->setAttribute(Qt::WA_DeleteOnClose, false);
        warm->resize(1282, 769);
        warm->show();
        if (warm->grab().isNull())
            return 1;
        warm->close();
        warm.reset();
        QApplication::processEvents();
        std::cout << "detail_cold " << cold << " " << PeakMemory::residentBytes() << std::endl;
    }
    // The envelope is read once the reply is whole and checked; what the
    // window does from then on is its own time.
    Clock::time_point whole;
    connection.DB()->OnResponse = [&](velmora::TDB&, std::int32_t) { whole = Clock::now(); };
    for (int r = 0; r < rounds; ++r) {
        const std::int64_t before = PeakMemory::residentBytes();
        PeakMemory::reset();
        const auto start = Clock::now();
        {
            auto window = std::make_unique<detail::TfrmLocalizarPedido>();
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            window->setWindowTitle(QStringLiteral("BalFaturamento"));
            window->GetData(QStringLiteral("BalFaturamento"), QStringLiteral("arvela"),
                            QStringLiteral("2019-1-1"), QStringLiteral("2019-12-31"), &connection);
            window->resize(1282, 769);
            window->show();
            // grab() paints the window as the screen would show it.
            if (window->grab().isNull())
                return 1;
            const double ms = msSince(start);
            const double afterWhole = msSince(whole);
            const std::int64_t peak = PeakMemory::peakBytes();
            window->close();
            window.reset();
            QApplication::processEvents();
            std::cout << "detail " << ms << " " << before << " " << peak << " "
                      << PeakMemory::residentBytes() << " " << afterWhole << std::endl;
        }
    }
    return 0;
}

int boardRounds(int rounds) {
    dashboard::TFormPrincipal form;
    form.setDates(QDate(2019, 12, 31), QDate(2019, 12, 30), false);
    form.getConfig();
    form.selectStore("arvela");
    form.dataUpdate();
    if (!form.failureText().isEmpty()) {
        std::cerr << "bench_screens: " << form.failureText().toStdString() << "\n";
        return 1;
    }
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        form.fillBoard();
        std::cout << "board " << msSince(start) << std::endl;
    }
    return 0;
}

// The detail rows written out as the window's Exportar does it, once loaded,
// each beside its peer in the same round (ours, peer, ours, peer). Per
// write: "<name> <ms> <resident before> <peak during>" (bytes).
int exportRounds(const std::string& url, int rounds) {
    const char* password = std::getenv("VELMORA_PASSWORD");
    velmora::TDB db(url, "admin", password ? password : "", "Velmora");
    detail::DetailSession session;
    session.load(db, "BalFaturamento", "arvela", "2019-1-1", "2019-12-31");
    if (!session.table()) {
        std::cerr << "bench_screens: the rows did not load\n";
        return 1;
    }
    const std::string folder = std::filesystem::temp_directory_path().string();
    const auto measure = [&](const char* name, const std::string& path, const auto& write) {
        PeakMemory::reset();
        const std::int64_t before = PeakMemory::residentBytes();
        const auto start = Clock::now();
        write(path);
        const double ms = msSince(start);
        std::cout << name << " " << ms << " " << before << " " << PeakMemory::peakBytes()
                  << std::endl;
        std::filesystem::remove(path);
    };
    const memtable::MemTable& table = *session.table();
    for (int r = 0; r < rounds; ++r) {
        measure("rows_xlsx", folder + "/lumeto-bench-rows.xlsx",
                [&](const std::string& p) { detail::writeDetailFile(session, "Faturamento", p); });
        measure("peer_xlsx", folder + "/lumeto-bench-peer.xlsx",
                [&](const std::string& p) { bench::peerXlsx(table, p); });
        measure("rows_csv", folder + "/lumeto-bench-rows.csv",
                [&](const std::string& p) { detail::writeDetailFile(session, "Faturamento", p); });
        measure("peer_csv", folder + "/lumeto-bench-peer.csv",
                [&](const std::string& p) { bench::peerCsv(table, p); });
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FormatSettings::setCurrent(FormatSettings::fromLocaleName("pt_BR"));
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    ui::setErrorSink([](QWidget*, const QString& message) {
        std::cerr << "bench_screens: " << message.toStdString() << std::endl;
        std::exit(1);
    });
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "detail" && argc == 4)
        return detailRounds(argv[2], std::atoi(argv[3]));
    if (mode == "export" && argc == 4)
        return exportRounds(argv[2], std::atoi(argv[3]));
    if (mode == "board" && argc == 3)
        return boardRounds(std::atoi(argv[2]));
    std::cerr << "uso: bench_screens detail URL RODADAS | bench_screens board RODADAS | "
                 "bench_screens export URL RODADAS\n";
    return 2;
}
