/*
 * Runs the drill command: it builds the board, takes the click on one figure, loads the detail the
 * click leads to and prints it as JSON together with a check against the figure. The detail is
 * loaded through the board's own client, with the kind, store and dates of the click's route. If
 * the board or the detail fails to load, the reason goes to standard error, standard output stays
 * empty and the status is 1.
 */
#include "tools/lumeto/BoardSession.h"
#include "tools/lumeto/Cli.h"
#include "tools/lumeto/Commands.h"

#include "board/BoardData.h"
#include "detail/DetailScript.h"
#include "detail/DetailSession.h"
#include "detail/DrillProof.h"
#include "resources/DrillDown.h"

#include <iostream>
#include <optional>

namespace lumeto::cli {

namespace {

// Joins the labels for the error message, with the separator before each label but the first: "A",
// then "A, B".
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
    // Tested before the board is built, so a label without a detail costs no load.
    if (resources::drillKindOf(label).empty())
        throw UsageError("o rótulo '" + label +
                         "' não abre detalhe (rótulos com detalhe: " + linkedLabels() + ")");
    const BoardChoice choice = boardChoice(args);

    const BoardSession session(choice);
    if (const std::string why = session.failure(); !why.empty()) {
        std::cerr << "lumeto: " << why << std::endl;
        return 1;
    }
    // The board's click of the figure, loaded as its detail window loads it.
    const std::optional<dashboard::FigureClick> click = session.data().figureClick(label);
    // Refers into click, which therefore has to live as long as route is used.
    const dashboard::DrillRoute& route = click->route;
    detail::DetailSession detail;
    if (const velmora::TOutcome outcome =
            detail.load(session.data().db(), route.kind, route.store, route.first, route.last);
        !outcome.Delivered()) {
        std::cerr << "lumeto: " << outcome.Reason(session.data().db().URLBase) << std::endl;
        return 1;
    }
    json::Node out =
        detail::detailSnapshot(detail, detail.title().empty() ? route.kind : detail.title());
    // Whether the rows explain the figure they make up: the one clicked, or
    // the larger one they belong to.
    const detail::DrillProof proof =
        detail::drillProof(detail, click->boardText, FormatSettings::current(), click->wholeName);
    // The proof and the route are added to the snapshot's own object, so the output stays one JSON
    // document.
    out.add("board", proof.board);
    out.add("matches", proof.matches);
    out.add("proof", std::string(resources::drillProofLabel(label)));
    out.add("boardCaption", detail::boardFigureCaption(proof));
    out.add("route", route.route());
    std::cout << out.toJson(json::Style::Utf8) << std::endl;
    return 0;
}

} // namespace lumeto::cli
