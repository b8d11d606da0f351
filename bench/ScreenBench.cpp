// The screens' own costs, in one process as the host runs them:
//   bench_screens detail URL ROUNDS
//     a detail window from the request to its first paint, then closed; per
//     round: "detail <ms> <resident before> <peak> <resident after close>
//     <ms from the reply whole to the first paint>" (bytes), the first round in a fresh process
//     after an empty window
//     ("detail_cold <resident>" beside it, from before any window);
//   bench_screens export URL ROUNDS
//     the rows written to XLSX and CSV as Exportar writes them, each beside a
//     plain peer of the same cells, interleaved; "ours" after ROUNDS leaves
//     the peers out (to profile our writers alone);
//   bench_screens preview URL ROUNDS PDF_ROUNDS
//     Imprimir in a loaded detail window; per round: "preview <ms to the
//     first page painted> <resident before> <peak>", "preview_last <ms to
//     the last page painted>", and in the first PDF_ROUNDS rounds
//     "preview_pdf <ms> <resident before> <peak> <pages>" for every page
//     written to PDF (bytes; a million rows take minutes);
//   bench_screens board ROUNDS
//     fillBoard on a refreshed dashboard (KRV_INI names the service):
//     "board <ms>" per round.

#include "bench/ExportPeers.h"
#include "bench/PeakMemory.h"

#include "dashboard/UPrincipal.h"
#include "detail/DetailExport.h"
#include "detail/DetailOutput.h"
#include "detail/DetailSession.h"
#include "detail/UClique.h"
#include "platform/format/FormatSettings.h"
#include "platform/memtable/MemTable.h"
#include "platform/report/ReportPreview.h"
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
int exportRounds(const std::string& url, int rounds, bool peers) {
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
        if (peers)
            measure("peer_xlsx", folder + "/lumeto-bench-peer.xlsx",
                    [&](const std::string& p) { bench::peerXlsx(table, p); });
        measure("rows_csv", folder + "/lumeto-bench-rows.csv",
                [&](const std::string& p) { detail::writeDetailFile(session, "Faturamento", p); });
        if (peers)
            measure("peer_csv", folder + "/lumeto-bench-peer.csv",
                    [&](const std::string& p) { bench::peerCsv(table, p); });
    }
    return 0;
}

// Imprimir in a window that holds the rows, as the user presses it: the
// preview up to its first page painted, End to the last page, then every
// page written to PDF; memory against what the loaded window holds.
int previewRounds(const std::string& url, int rounds, int pdfRounds) {
    const char* password = std::getenv("VELMORA_PASSWORD");
    velmora::TVelmoraConnection connection;
    connection.SetDB(
        std::make_unique<velmora::TDB>(url, "admin", password ? password : "", "Velmora"));
    detail::TfrmLocalizarPedido window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.setWindowTitle(QStringLiteral("BalFaturamento"));
    window.GetData(QStringLiteral("BalFaturamento"), QStringLiteral("arvela"),
                   QStringLiteral("2019-1-1"), QStringLiteral("2019-12-31"), &connection);
    window.resize(1282, 769);
    window.show();
    if (window.grab().isNull() || !window.session().table())
        return 1;
    const std::string pdf =
        (std::filesystem::temp_directory_path() / "lumeto-bench-preview.pdf").string();
    for (int r = 0; r < rounds; ++r) {
        QApplication::processEvents();
        const std::int64_t before = PeakMemory::residentBytes();
        PeakMemory::reset();
        auto start = Clock::now();
        reporting::ReportPreview* preview = window.output()->print();
        if (preview->grab().isNull())
            return 1;
        const double first = msSince(start);
        const std::int64_t peak = PeakMemory::peakBytes();
        start = Clock::now();
        preview->showPage(preview->pageCount() - 1);
        if (preview->grab().isNull())
            return 1;
        const double last = msSince(start);
        std::cout << "preview " << first << " " << before << " " << peak << std::endl;
        std::cout << "preview_last " << last << std::endl;
        if (r < pdfRounds) {
            PeakMemory::reset();
            start = Clock::now();
            preview->exportTo(reporting::ExportFormat::Pdf, QString::fromStdString(pdf));
            std::cout << "preview_pdf " << msSince(start) << " " << before << " "
                      << PeakMemory::peakBytes() << " " << preview->pageCount() << std::endl;
        }
        preview->close();
        // Freed now, as the host's event loop would free it, before the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::filesystem::remove(pdf);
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
    if (mode == "export" && (argc == 4 || (argc == 5 && std::string(argv[4]) == "ours")))
        return exportRounds(argv[2], std::atoi(argv[3]), argc == 4);
    if (mode == "preview" && argc == 5)
        return previewRounds(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (mode == "board" && argc == 3)
        return boardRounds(std::atoi(argv[2]));
    std::cerr << "uso: bench_screens detail URL RODADAS | bench_screens board RODADAS | "
                 "bench_screens export URL RODADAS [ours] | "
                 "bench_screens preview URL RODADAS RODADAS_PDF\n";
    return 2;
}
