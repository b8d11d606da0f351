/*
 * Prints the board for the chosen date and store as JSON on standard output, with an optional PNG
 * of the dashboard. runBoard reads the options, lets a BoardSession load the data, gathers its
 * notices and writes the JSON, then the picture, and last the messages on standard error. Notices
 * alone leave the exit status at 0; a session failure makes it 1, though the JSON has been printed
 * by then.
 */
#include "tools/lumeto/BoardSession.h"
#include "tools/lumeto/Cli.h"
#include "tools/lumeto/Commands.h"
#include "tools/lumeto/OffScreen.h"

#include "board/BoardData.h"
#include "board/BoardJson.h"
#include "dashboard/UPrincipal.h"
#include "platform/ui/Screenshot.h"

#include <QApplication>

#include <iostream>

namespace lumeto::cli {

namespace {

// The dashboard as the module shows it, opened the same way, saved as a PNG:
// the only part of the command that builds widgets.
void saveScreenshot(const BoardChoice& choice, const std::string& file) {
    // Declared before the form so that it is destroyed after it: Qt widgets need an application
    // object for their whole life.
    const WidgetApplication app;
    dashboard::TFormPrincipal form;
    dashboard::runOpening(form, openingOf(choice));
    form.resize(dashboard::TFormPrincipal::kDesignWidth, dashboard::TFormPrincipal::kDesignHeight);
    form.show();
    QApplication::processEvents();
    ui::savePng(form.grab(), file);
}

} // namespace

int runBoard(const std::vector<std::string>& words) {
    auto options = boardOptions();
    options.push_back({"screenshot", true});
    const Args args(words, options);
    if (!args.positional().empty())
        throw UsageError("argumento a mais: " + args.positional()[0]);

    const BoardChoice choice = boardChoice(args);
    const BoardSession session(choice);
    const dashboard::BoardData& data = session.data();
    std::vector<std::string> notices;
    if (data.offline())
        notices.push_back(dashboard::offlineNotice(*data.offline()));
    if (std::string missing = data.missingNotice(); !missing.empty())
        notices.push_back(std::move(missing));
    if (!data.recordNotice().empty())
        notices.push_back(data.recordNotice());
    const dashboard::Served* stale = data.offline() ? &*data.offline() : nullptr;
    std::cout << dashboard::boardJson(data.board(), notices, stale) << std::endl;
    // The form runs the opening again for the same choice; the picture does not reuse the
    // session's data.
    if (const auto shot = args.value("screenshot"))
        saveScreenshot(choice, *shot);
    for (const std::string& notice : notices)
        std::cerr << "lumeto: " << notice << std::endl;
    if (const std::string failure = session.failure(); !failure.empty()) {
        std::cerr << "lumeto: " << failure << std::endl;
        return 1;
    }
    return 0;
}

} // namespace lumeto::cli
