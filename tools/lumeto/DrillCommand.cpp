#include "tools/lumeto/BoardSession.h"
#include "tools/lumeto/Cli.h"
#include "tools/lumeto/Commands.h"

#include "board/BoardData.h"
#include "detail/DetailScript.h"
#include "detail/DetailSession.h"
#include "detail/DrillProof.h"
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

} // namespace

int runDrill(const std::vector<std::string>& words) {
    const Args args(words, boardOptions());
    if (args.positional().empty())
        throw UsageError("falta o rótulo da figura (por exemplo Label106)");
    if (args.positional().size() > 1)
        throw UsageError("argumento a mais: " + args.positional()[1]);
    const std::string& label = args.positional()[0];
    const std::string_view kind = resources::drillKindOf(label);
    if (kind.empty())
        throw UsageError("o rótulo '" + label +
                         "' não abre detalhe (rótulos com detalhe: " + linkedLabels() + ")");
    const BoardChoice choice = boardChoice(args);

    const BoardSession session(choice);
    if (const std::string why = session.failure(); !why.empty()) {
        std::cerr << "lumeto: " << why << std::endl;
        return 1;
    }
    // The route the board's click sends, loaded as its detail window loads it.
    const dashboard::DrillRoute route = session.data().drillRoute(kind);
    detail::DetailSession detail;
    detail.load(session.data().db(), route.kind, route.store, route.first, route.last);
    json::Node out =
        detail::detailSnapshot(detail, detail.title().empty() ? route.kind : detail.title());
    // Whether the rows explain the figure they make up: the one clicked, or
    // the larger one they belong to.
    const resources::DrillLink* link = resources::findDrillLink(label);
    const dashboard::BoardEntry* figure = session.data().board().find(link->proofLabel);
    const detail::DrillProof proof = detail::drillProof(
        detail, figure ? figure->text : std::string(), FormatSettings::current(), link->proofName);
    out.add("board", proof.board);
    out.add("matches", proof.matches);
    out.add("proof", std::string(link->proofLabel));
    out.add("boardCaption", detail::boardFigureCaption(proof));
    out.add("route", route.route());
    std::cout << out.toJson(json::Style::Utf8) << std::endl;
    return 0;
}

} // namespace lumeto::cli
