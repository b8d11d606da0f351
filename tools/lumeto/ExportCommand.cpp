/*
 * Runs the export command: it builds the board, turns it into a print snapshot and a report
 * header, writes the page in the chosen format and prints the path of the file. The format and the
 * output name are checked before the board is loaded, so a wrong command line costs no load.
 */
#include "tools/lumeto/BoardSession.h"
#include "tools/lumeto/Cli.h"
#include "tools/lumeto/Commands.h"
#include "tools/lumeto/OffScreen.h"

#include "board/BoardData.h"
#include "board/BoardPrint.h"
#include "platform/report/ExportSettings.h"
#include "report/ReportFilling.h"

#include <QGuiApplication>

#include <iostream>
#include <memory>

namespace lumeto::cli {

int runExport(const std::vector<std::string>& words) {
    // -o is the short form of --output.
    std::vector<std::string> rest;
    // Only a word that is exactly "-o" is replaced; "-o=x" reaches Args as typed.
    for (const auto& w : words)
        rest.push_back(w == "-o" ? "--output" : w);
    auto specs = boardOptions();
    specs.insert(specs.end(), {{"format", true}, {"output", true}});
    const Args args(rest, specs);
    if (!args.positional().empty())
        throw UsageError("argumento a mais: " + args.positional()[0]);
    const std::string formatName = args.required("format");
    const auto format = reporting::exportFormatFromName(formatName);
    if (!format)
        throw UsageError("formato desconhecido: '" + formatName +
                         "' (formatos: pdf, xlsx, html, xml, jpeg)");
    const auto output = args.value("output");
    // An empty name has to stop here, because further down an empty string is how exportReport is
    // told that no -o was given.
    if (output && output->empty())
        throw UsageError("falta o nome do arquivo de -o");
    const BoardChoice choice = boardChoice(args);

    BoardSession session(choice);
    // A board that did not load would print as a page of zeros.
    if (const std::string why = session.failure(); !why.empty()) {
        std::cerr << "lumeto: " << why << std::endl;
        return 1;
    }
    // Only the painted formats draw with Qt, off screen unless a display was picked.
    std::unique_ptr<QGuiApplication> app;
    // The pointer is declared outside the condition so that the application lives through the
    // export; for the other formats it stays null.
    if (*format == reporting::ExportFormat::Pdf || *format == reporting::ExportFormat::Jpeg)
        app = paintApplication();
    const dashboard::BoardData& data = session.data();
    const std::string path = report::exportReport(dashboard::printSnapshot(data.board()),
                                                  data.reportHeader(data.board()), *format,
                                                  output.value_or(std::string()));
    std::cout << path << std::endl;
    return 0;
}

} // namespace lumeto::cli
