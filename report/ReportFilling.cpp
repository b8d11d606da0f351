/*
 * Carries the figures of a board snapshot into the trial balance report and sends the result to a
 * preview window or a file. A fixed table pairs report memos with the board labels that feed them,
 * and fill() walks it by name, so the names must match those of the template and the snapshot.
 * Filling comes first, then prepare(), then the preview or the export, since both work from the
 * prepared page.
 */
#include "report/ReportFilling.h"
#include "platform/format/Text.h"

#include "platform/report/PageExport.h"
#include "platform/report/ReportPreview.h"
#include "report/TrialBalanceExports.h"
#include "report/TrialBalanceTemplate.h"

#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace lumeto::report {

using namespace lumeto::reporting;

namespace {

// "Estoque"
constexpr CopyEntry copyEstoque[] = {
    {"Memo27", "Label3"},  {"Memo222", "Label140"}, {"Memo223", "Label142"},
    {"Memo28", "Label5"},  {"Memo29", "Label7"},    {"Memo30", "Label6"},
    {"Memo31", "Label11"}, {"Memo226", "Label143"}, {"Memo227", "Label144"},
    {"Memo32", "Label10"}, {"Memo33", "Label9"},    {"Memo34", "Label8"},
    {"Memo35", "Label15"}, {"Memo36", "Label14"},   {"Memo37", "Label13"},
    {"Memo38", "Label12"}, {"Memo39", "Label19"},   {"Memo40", "Label18"},
    {"Memo41", "Label17"}, {"Memo181", "Label16"},  {"Memo43", "Label22"},
    {"Memo46", "Label21"}, {"Memo45", "Label20"},
};

// "Inadimplência"
constexpr CopyEntry copyInadimplencia[] = {
    {"Memo58", "Label29"}, {"Memo59", "Label28"}, {"Memo60", "Label27"}, {"Memo61", "Label26"},
    {"Memo62", "Label25"}, {"Memo63", "Label24"}, {"Memo64", "Label23"},
};

// "Lotes"
constexpr CopyEntry copyLotes[] = {
    {"L1", "Label30"},  {"L2", "Label31"},  {"L3", "Label32"},   {"L4", "Label33"},
    {"L5", "Label34"},  {"L6", "Label35"},  {"L7", "Label36"},   {"L8", "Label37"},
    {"L9", "Label38"},  {"L10", "Label39"}, {"L11", "Label40"},  {"L12", "Label41"},
    {"L13", "Label42"}, {"L14", "Label43"}, {"L15", "Label44"},  {"L16", "Label45"},
    {"L17", "Label46"}, {"L18", "Label47"}, {"L19", "Label48"},  {"L20", "Label49"},
    {"L21", "Label51"}, {"L22", "Label50"}, {"L27", "Label145"}, {"L23", "Label55"},
    {"L24", "Label54"}, {"L25", "Label53"}, {"L26", "Label52"},
};

// "Outros"
constexpr CopyEntry copyOutros[] = {
    {"Memo91", "Label58"},
    {"Memo92", "Label57"},
    {"Memo93", "Label56"},
};

// "Contas a Receber"
constexpr CopyEntry copyContasaReceber[] = {
    {"R1", "Label80"},  {"R2", "Label79"},  {"R3", "Label78"},  {"R4", "Label77"},
    {"R5", "Label76"},  {"R6", "Label75"},  {"R7", "Label74"},  {"R8", "Label73"},
    {"R9", "Label72"},  {"R10", "Label71"}, {"R11", "Label70"}, {"R12", "Label69"},
    {"R13", "Label68"}, {"R14", "Label67"}, {"R15", "Label66"}, {"R24", "Label146"},
    {"R16", "Label65"}, {"R17", "Label64"}, {"R18", "Label63"}, {"R19", "Label62"},
    {"R20", "Label61"}, {"R21", "Label60"}, {"R22", "Label59"},
};

// "Movimento - Caixa/Banco"
constexpr CopyEntry copyMovimentoCaixaBanco[] = {
    {"C1", "Label82"},
    {"C2", "Label81"},
    {"C3", "Label83"},
    {"C4", "Label84"},
};

// "Contas a Pagar"
constexpr CopyEntry copyContasaPagar[] = {
    {"P1", "Label99"},  {"P2", "Label98"},  {"P3", "Label97"},  {"P4", "Label96"},
    {"P5", "Label95"},  {"P6", "Label94"},  {"P7", "Label93"},  {"P16", "Label147"},
    {"P8", "Label92"},  {"P9", "Label91"},  {"P10", "Label90"}, {"P11", "Label89"},
    {"P12", "Label88"}, {"P13", "Label87"}, {"P14", "Label86"}, {"P15", "Label85"},
};

// "Faturamento"
constexpr CopyEntry copyFaturamento[] = {
    {"F1", "Label100"},  {"F2", "Label101"},  {"F3", "Label102"},  {"F4", "Label103"},
    {"F5", "Label104"},  {"F6", "Label105"},  {"F7", "Label106"},  {"F8", "Label107"},
    {"F9", "Label139"},  {"F10", "Label108"}, {"F11", "Label109"}, {"F12", "Label110"},
    {"F13", "Label111"}, {"F14", "Label112"}, {"F15", "Label113"}, {"PF1", "lf1"},
    {"PF2", "lf2"},      {"PF3", "lf3"},      {"PF4", "lf4"},      {"PF5", "lf5"},
    {"PF6", "lf6"},      {"PF7", "lf7"},      {"PF8", "lf8"},      {"PF9", "lf9"},
    {"PF10", "lf10"},    {"PF11", "lf11"},    {"PF12", "lf12"},
};

// "Saldo Geral"
constexpr CopyEntry copySaldoGeral[] = {
    {"Memo155", "Label114"},
    {"Memo156", "Label148"},
    {"Memo237", "Label149"},
    {"Memo238", "Label115"},
};

// "Saldos"
constexpr CopyEntry copySaldos[] = {
    {"S1", "Label116"},  {"S2", "Label117"},  {"S3", "Label118"},  {"S4", "Label119"},
    {"S5", "Label120"},  {"S6", "Label121"},  {"S7", "Label122"},  {"S8", "Label123"},
    {"S9", "Label124"},  {"S10", "Label125"}, {"S11", "Label126"}, {"S12", "Label127"},
    {"S13", "Label128"}, {"S14", "Label129"}, {"S15", "Label130"}, {"S16", "Label131"},
    {"S17", "Label132"}, {"S18", "Label133"}, {"S19", "Label134"}, {"S20", "Label135"},
    {"S21", "Label136"}, {"S22", "Label137"}, {"S23", "Label138"}, {"PS1", "sa1"},
    {"PS2", "sa2"},      {"PS3", "sa3"},      {"PS4", "sa4"},      {"PS5", "sa5"},
    {"PS6", "sa6"},      {"PS7", "sa7"},      {"PS8", "sa8"},      {"PS9", "sa9"},
};

// fill() goes by the entries and does not read a block's name. Each memo here is a value or
// percentage cell of the template: the Faturamento row "Total Geral" has F10 and PF7, fed by
// Label108 and lf7. The numbers give no rule for the pairing (L21 takes Label51, L22 takes
// Label50), so a new row needs its pair written out.
constexpr CopyBlock blocks[] = {
    {"Estoque", copyEstoque},
    {"Inadimplência", copyInadimplencia},
    {"Lotes", copyLotes},
    {"Outros", copyOutros},
    {"Contas a Receber", copyContasaReceber},
    {"Movimento - Caixa/Banco", copyMovimentoCaixaBanco},
    {"Contas a Pagar", copyContasaPagar},
    {"Faturamento", copyFaturamento},
    {"Saldo Geral", copySaldoGeral},
    {"Saldos", copySaldos},
};

} // namespace

// The span points at a constant table that lives as long as the program, so a caller may keep it.
std::span<const CopyBlock> copyList() {
    return blocks;
}

std::string monthName(int month) {
    static constexpr const char* names[] = {"Janeiro",  "Fevereiro", "Março",    "Abril",
                                            "Maio",     "Junho",     "Julho",    "Agosto",
                                            "Setembro", "Outubro",   "Novembro", "Dezembro"};
    // The range check keeps month - 1 inside the array: 3 gives names[2], "Março", while 0 or 13
    // gives an empty text.
    return month >= 1 && month <= 12 ? names[month - 1] : "";
}

// The date is the calculation date in a comparison too. Without a store code that part and its
// dash drop out, as in "Balancete - 05-03-2019".
std::string exportFileName(const ReportHeader& header) {
    const DateParts d = civilFromDays(header.calculationDate);
    const std::string prefix = header.comparison ? "Balancete Comparativo - " : "Balancete - ";
    // Two-digit day and month, as the other proposed names: 05-03-2019 reads one way only.
    char date[16];
    // With a four-digit year the text takes 10 characters and the closing zero; snprintf would cut
    // a longer one at the buffer's end.
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", d.day, d.month, d.year);
    const std::string store = header.storeCode.empty() ? "" : header.storeCode + " - ";
    return prefix + store + date;
}

// Until the first fill() the figure cells hold the placeholders of the design.
TrialBalanceReport::TrialBalanceReport()
    : report_(frxReport1Template()), filters_(trialBalanceExportFilters()) {}

// Changes texts, colours and default file names; positions, fonts and backgrounds stay as
// designed. Both modes write the same set of memos, so the report can be filled again without
// traces of the previous header.
void TrialBalanceReport::fill(const BoardSnapshot& board, const ReportHeader& header) {
    const FormatSettings& fs = FormatSettings::current();
    const bool comparison = header.comparison;
    const DateParts d1 = civilFromDays(header.calculationDate);

    // Every label is looked up before anything is written, so a snapshot
    // that lacks one leaves the report as it was.
    for (const auto& block : copyList())
        for (const auto& e : block.entries)
            board.at(e.label);

    report_.object("Memo47").text = "BALANCETE EMPRESARIAL";
    report_.object("Memo48").text = header.storeCode;
    if (comparison) {
        // The period reads forwards whichever date the user put first.
        const DateDays earlier = std::min(header.calculationDate, header.comparisonDate);
        // With 15-03-2019 as calculation date and 10-02-2019 as comparison date, the period runs
        // from February to March.
        const DateDays later = std::max(header.calculationDate, header.comparisonDate);
        report_.object("Memo184").text =
            "DE " + fs.formatDate(earlier) + " ATÉ " + fs.formatDate(later);
        report_.object("Memo185").text = "COMPARATIVO";
    } else {
        // A report on a single date covers its month from the 1st up to that date; for 15-03-2019
        // Memo185 reads "Março/2019".
        report_.object("Memo184").text = "DE 01/" + std::to_string(d1.month) + "/" +
                                         std::to_string(d1.year) + " ATÉ " +
                                         fs.formatDate(header.calculationDate);
        report_.object("Memo185").text = monthName(d1.month) + "/" + std::to_string(d1.year);
    }
    const std::string fileName = exportFileName(header);
    // The stamp and the stored note are written even when empty, which clears those of an earlier
    // fill.
    report_.object("Memo187").text = header.calculationStamp;
    report_.object("MemoGuardado").text = header.storedNote;
    report_.object("Memo182").text =
        "Impresso em: " + fs.formatDateTime(toDateTimeMs(Clock::now()));

    // Every export proposes the same name, so that exports of several stores
    // or dates never overwrite one file.
    filters_.pdf.defaultFileName = fileName;
    filters_.jpeg.defaultFileName = fileName;
    filters_.xlsx.defaultFileName = fileName;
    filters_.html.defaultFileName = fileName;
    filters_.xml.defaultFileName = fileName;

    // Every memo takes its label's colour too, so that the print shows red
    // and blue where the board does, in either mode.
    for (const auto& block : copyList()) {
        // The first pass has already found each of these labels, so a missing one cannot stop the
        // copy halfway.
        for (const auto& e : block.entries)
            report_.object(e.memo).text = board.at(e.label).text;
        for (const auto& e : block.entries)
            report_.object(e.memo).color = board.at(e.label).color;
    }
}

// Fills the report anew on each call, so the preview shows the board passed in. Its proposed name
// comes from the PDF filter, though fill() has given all five filters the same one.
ReportPreview* TrialBalanceReport::print(const BoardSnapshot& board, const ReportHeader& header,
                                         QWidget* parent) {
    fill(board, header);
    const PreparedPage& page = prepare();
    auto* preview = new ReportPreview(page, filters_,
                                      QString::fromStdString(filters_.pdf.defaultFileName), parent);
    // Qt deletes the preview once it closes, so the returned pointer must not be used after that.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    // Set before the window is shown, because Qt ignores a change of modality on a visible one.
    preview->setWindowModality(Qt::ApplicationModal);
    preview->showOver(parent);
    return preview;
}

// Neither fills nor prepares: fill() and then prepare() must have run on this report for the file
// to hold the current board.
void TrialBalanceReport::exportTo(ExportFormat format, const std::string& path) const {
    exportPage(report_.prepared(), filters_, format, filters_.pdf.defaultFileName, path);
}

// Works on a report of its own, so the texts and file names of any other TrialBalanceReport stay
// untouched.
std::string exportReport(const BoardSnapshot& board, const ReportHeader& header,
                         ExportFormat format, const std::string& path) {
    TrialBalanceReport report;
    report.fill(board, header);
    report.prepare();
    // Asked for after fill(), which puts the store and the date into the default name.
    std::string target = path.empty() ? report.defaultFileName(format) : path;
    report.exportTo(format, target);
    return target;
}

} // namespace lumeto::report
