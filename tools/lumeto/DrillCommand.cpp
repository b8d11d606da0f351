#include "tools/lumeto/BoardSession.h"
#include "tools/lumeto/Cli.h"
#include "tools/lumeto/Commands.h"

#include "dashboard/BoardText.h"
#include "dashboard/SideControls.h"
#include "dashboard/UPrincipal.h"
#include "detail/DetailScript.h"
#include "detail/UClique.h"
#include "resources/DrillDown.h"

#include <iostream>

namespace lumeto::cli {

namespace {

std::string linkedLabels() {
    std::string list;
    for (const auto& link : resources::drillLinks())
        list += (list.empty() ? "" : ", ") + std::string(link.label);
    return list;
}

// The route openDetail sends for the board's dates, mode and store.
std::string drillRoute(const dashboard::TFormPrincipal& form, std::string_view kind) {
    const auto period =
        resources::detailPeriod(dashboard::toDateDays(form.Dt1->Date()), form.comparison(),
                                dashboard::toDateDays(form.Dt2->Date()));
    return detail::TfrmLocalizarPedido::detailRoute(
        QString::fromUtf8(kind.data(), qsizetype(kind.size())),
        QString::fromStdString(dashboard::currentStore()), QString::fromStdString(period.first),
        QString::fromStdString(period.last));
}

} // namespace

int runDrill(const std::vector<std::string>& words) {
    const Args args(words, boardOptions());
    if (args.positional().empty())
        throw UsageError("falta o rótulo da figura (por exemplo Label106)");
    if (args.positional().size() > 1)
        throw UsageError("argumento a mais: " + args.positional()[1]);
    const std::string& label = args.positional()[0];
    const resources::DrillLink* link = resources::findDrillLink(label);
    if (!link)
        throw UsageError("o rótulo '" + label +
                         "' não abre detalhe (rótulos com detalhe: " + linkedLabels() + ")");
    const BoardChoice choice = boardChoice(args);

    BoardSession session(choice);
    if (const std::string why = session.failure(); !why.empty()) {
        std::cerr << "lumeto: " << why << std::endl;
        return 1;
    }
    dashboard::TFormPrincipal& form = session.form();
    // Dies before the session: the window needs the application.
    std::unique_ptr<detail::TfrmLocalizarPedido> window;
    form.setDetailPresenter(
        [&](std::unique_ptr<detail::TfrmLocalizarPedido> shown) { window = std::move(shown); });
    form.runHandler(link->handler); // GetData's failure goes to main as exit 1
    if (!window)
        throw std::runtime_error("a janela de detalhe não foi aberta");

    json::Node out = detail::detailSnapshot(*window);
    out.add("route", drillRoute(form, resources::drillKindOf(label)));
    std::cout << out.toJson(json::Style::Utf8) << std::endl;
    return 0;
}

} // namespace lumeto::cli
