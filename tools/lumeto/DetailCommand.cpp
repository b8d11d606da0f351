/*
 * Runs the detail command: it loads one kind of detail for a store and a range of dates, filters
 * and sorts the rows, prints them as JSON and can also write XLSX, CSV, PDF and a PNG of the
 * window. The words are first split into ordered filter and sort steps and the rest, and both are
 * parsed before the load, so a mistyped clause costs no request for rows. One DetailSession then
 * carries the rows from the load through the steps to the outputs. The screenshot comes last
 * because it takes the session over.
 */
#include "tools/lumeto/Cli.h"
#include "tools/lumeto/Commands.h"
#include "tools/lumeto/OffScreen.h"

#include "detail/DetailExport.h"
#include "detail/DetailPrint.h"
#include "detail/DetailScript.h"
#include "detail/DetailSession.h"
#include "detail/UClique.h"
#include "platform/format/Text.h"
#include "platform/report/PageExport.h"
#include "platform/ui/Screenshot.h"
#include "resources/DetailKinds.h"
#include "velmora/Velmora.Connection.h"
#include "velmora/Velmora.DB.h"

#include <QApplication>

#include <iostream>

namespace lumeto::cli {

namespace {

// --where and --sort may repeat and keep their order; the rest goes to Args.
struct Steps {
    // Kept in the order typed, because the steps are applied one after the other.
    std::vector<std::pair<std::string, std::string>> steps; // option, value
    std::vector<std::string> rest;
};

// Splits the words in one pass. "BalFaturamento --sort X --store 1" gives one step (--sort, X) and
// leaves the other three words in rest, in their order, for Args.
Steps takeSteps(const std::vector<std::string>& words) {
    Steps out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        bool taken = false;
        for (const char* option : {"--where", "--sort"}) {
            const std::string o(option);
            if (w == o) {
                // The next word is taken as the value even when it begins with "--"; only the end
                // of the line counts as a missing one.
                if (i + 1 >= words.size())
                    throw UsageError("falta o valor de " + o);
                // The increment steps over the value, so the outer loop doesn't read it as a word
                // of its own.
                out.steps.emplace_back(o, words[++i]);
                taken = true;
            } else if (w.rfind(o + "=", 0) == 0) {
                // For "--sort=X" the cut is at 6 + 1 = 7, just past the "=".
                out.steps.emplace_back(o, w.substr(o.size() + 1));
                taken = true;
            }
        }
        if (!taken)
            out.rest.push_back(w);
    }
    return out;
}

// The detail window over the session, as the board opens it, saved as a PNG.
void saveScreenshot(std::unique_ptr<detail::DetailSession> session, const std::string& title,
                    const std::string& file) {
    // Must exist before the first widget and outlive it, hence the inner block for the window.
    const WidgetApplication app;
    {
        detail::TfrmLocalizarPedido window;
        // The window is a local object, so Qt must not delete it when it closes.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.setWindowTitle(QString::fromStdString(title));
        window.setSession(std::move(session));
        // 95 % of the board's design size.
        window.resize(1282, 769);
        window.show();
        // Runs the events that show() queued, so that the window is laid out before it is grabbed.
        QApplication::processEvents();
        ui::savePng(window.grab(), file);
    }
}

} // namespace

int runDetail(const std::vector<std::string>& words) {
    const Steps steps = takeSteps(words);
    auto specs = connectionOptions();
    specs.insert(specs.end(), {{"store", true},
                               {"from", true},
                               {"to", true},
                               {"screenshot", true},
                               {"xlsx", true},
                               {"pdf", true},
                               {"csv", true}});
    const Args args(steps.rest, specs);
    if (args.positional().empty())
        throw UsageError("falta o tipo de detalhe (por exemplo BalFaturamento)");
    if (args.positional().size() > 1)
        throw UsageError("argumento a mais: " + args.positional()[1]);
    const auto store = args.value("store");
    if (!store)
        throw UsageError("falta a opção --store");
    // No table of the window takes another kind: its rows could never be shown.
    if (!resources::findDetailKind(text::lowerAscii(args.positional()[0])))
        throw UsageError("tipo de detalhe desconhecido: " + args.positional()[0] +
                         " (por exemplo BalFaturamento)");
    const std::string from = args.required("from");
    const std::string to = args.required("to");
    std::vector<detail::WhereClause> wheres;
    // One entry per step, empty where the step is a filter. With --where A --sort B --where C,
    // wheres is A, C and sorts is empty, B, empty, which is enough to replay the typed order
    // below.
    std::vector<std::optional<detail::SortClause>> sorts;
    try {
        for (const auto& [option, value] : steps.steps) {
            if (option == "--where") {
                wheres.push_back(detail::parseWhere(value));
                sorts.emplace_back();
            } else {
                sorts.emplace_back(detail::parseSort(value));
            }
        }
    } catch (const detail::ScriptError& e) {
        throw UsageError(e.what());
    }

    velmora::TVelmoraConnection connection;
    connection.SetDB(connect(args));

    // On the heap because saveScreenshot hands it to the window.
    auto session = std::make_unique<detail::DetailSession>();
    // Known whole before anything is printed or any file is touched.
    if (const velmora::TOutcome outcome =
            session->load(*connection.DB(), args.positional()[0], *store, from, to);
        !outcome.Delivered()) {
        std::cerr << "lumeto: " << outcome.Reason(connection.DB()->URLBase) << std::endl;
        return 1;
    }
    // The next filter to apply; it moves on only at an empty entry of sorts.
    std::size_t where = 0;
    try {
        for (const auto& sort : sorts) {
            if (sort)
                detail::applySort(*session, *sort);
            else
                detail::applyWhere(*session, wheres[where++]);
        }
    } catch (const detail::ScriptError& e) {
        // A step can still be refused once it meets the loaded session; nothing has been printed
        // by then.
        throw UsageError(e.what());
    }
    // The window's title until a reply names the kind.
    const std::string title = session->title().empty() ? args.positional()[0] : session->title();
    // Written as it is built: a million rows as one text would cost several
    // times the table.
    if (!detail::writeDetailSnapshot(*session, title, std::cout) || !(std::cout << std::endl)) {
        std::cerr << "lumeto: não foi possível escrever a saída" << std::endl;
        return 1;
    }
    for (const char* format : {"xlsx", "csv"})
        if (const auto file = args.value(format))
            detail::writeDetailFile(*session, title, *file);
    if (const auto pdf = args.value("pdf")) {
        // Lives for this block only: Qt allows one application object at a time, and the
        // screenshot below creates its own.
        const auto painting = paintApplication();
        reporting::writePdf(detail::DetailPages(*session, title), reporting::PdfExportSettings{},
                            title, *pdf);
    }
    // Has to stay the last output, as the session is moved away here.
    if (const auto shot = args.value("screenshot"))
        saveScreenshot(std::move(session), title, *shot);
    return 0;
}

} // namespace lumeto::cli
