#include "tools/lumeto/BoardSession.h"
#include "tools/lumeto/Cli.h"
#include "tools/lumeto/Commands.h"

#include "dashboard/BoardJson.h"
#include "dashboard/UPrincipal.h"
#include "platform/ui/Screenshot.h"

#include <QApplication>

#include <iostream>
#include <stdexcept>

namespace lumeto::cli {

int runBoard(const std::vector<std::string>& words) {
    auto options = boardOptions();
    options.push_back({"screenshot", true});
    const Args args(words, options);
    if (!args.positional().empty())
        throw UsageError("argumento a mais: " + args.positional()[0]);

    BoardSession session(boardChoice(args));
    auto& form = session.form();
    std::cout << dashboard::boardJson(form.board()) << std::endl;
    if (const auto shot = args.value("screenshot")) {
        form.resize(dashboard::TFormPrincipal::kDesignWidth,
                    dashboard::TFormPrincipal::kDesignHeight);
        form.show();
        QApplication::processEvents();
        ui::savePng(form.grab(), *shot);
    }
    if (const std::string failure = session.failure(); !failure.empty()) {
        std::cerr << "lumeto: " << failure << std::endl;
        return 1;
    }
    return 0;
}

} // namespace lumeto::cli
