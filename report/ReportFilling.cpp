#include "report/ReportFilling.h"
#include "platform/format/Text.h"

#include "platform/report/PageExport.h"
#include "platform/report/ReportPreview.h"
#include "report/TrialBalanceExports.h"
#include "report/TrialBalanceTemplate.h"

#include <QWidget>

#include <filesystem>

namespace lumeto::report {

using namespace lumeto::reporting;

namespace {

// "Estoque"
constexpr CopyEntry copyEstoque[] = {
    {"Memo27", "Label3", true},  {"Memo222", "Label140", false}, {"Memo223", "Label142", false},
    {"Memo28", "Label5", true},  {"Memo29", "Label7", true},     {"Memo30", "Label6", true},
    {"Memo31", "Label11", true}, {"Memo226", "Label143", false}, {"Memo227", "Label144", false},
    {"Memo32", "Label10", true}, {"Memo33", "Label9", true},     {"Memo34", "Label8", true},
    {"Memo35", "Label15", true}, {"Memo36", "Label14", true},    {"Memo37", "Label13", true},
    {"Memo38", "Label12", true}, {"Memo39", "Label19", true},    {"Memo40", "Label18", true},
    {"Memo41", "Label17", true}, {"Memo181", "Label16", true},   {"Memo43", "Label22", true},
    {"Memo46", "Label21", true}, {"Memo45", "Label20", true},
};

// "Inadimplência"
constexpr CopyEntry copyInadimplencia[] = {
    {"Memo58", "Label29", true}, {"Memo59", "Label28", true}, {"Memo60", "Label27", true},
    {"Memo61", "Label26", true}, {"Memo62", "Label25", true}, {"Memo63", "Label24", true},
    {"Memo64", "Label23", true},
};

// "Lotes"
constexpr CopyEntry copyLotes[] = {
    {"L1", "Label30", true},  {"L2", "Label31", true},   {"L3", "Label32", true},
    {"L4", "Label33", true},  {"L5", "Label34", true},   {"L6", "Label35", true},
    {"L7", "Label36", true},  {"L8", "Label37", true},   {"L9", "Label38", true},
    {"L10", "Label39", true}, {"L11", "Label40", true},  {"L12", "Label41", true},
    {"L13", "Label42", true}, {"L14", "Label43", true},  {"L15", "Label44", true},
    {"L16", "Label45", true}, {"L17", "Label46", true},  {"L18", "Label47", true},
    {"L19", "Label48", true}, {"L20", "Label49", true},  {"L21", "Label51", true},
    {"L22", "Label50", true}, {"L27", "Label145", true}, {"L23", "Label55", true},
    {"L24", "Label54", true}, {"L25", "Label53", true},  {"L26", "Label52", true},
};

// "Outros"
constexpr CopyEntry copyOutros[] = {
    {"Memo91", "Label58", true},
    {"Memo92", "Label57", true},
    {"Memo93", "Label56", true},
};

// "Contas a Receber"
constexpr CopyEntry copyContasaReceber[] = {
    {"R1", "Label80", true},   {"R2", "Label79", true},  {"R3", "Label78", true},
    {"R4", "Label77", true},   {"R5", "Label76", true},  {"R6", "Label75", true},
    {"R7", "Label74", true},   {"R8", "Label73", true},  {"R9", "Label72", true},
    {"R10", "Label71", true},  {"R11", "Label70", true}, {"R12", "Label69", true},
    {"R13", "Label68", true},  {"R14", "Label67", true}, {"R15", "Label66", true},
    {"R24", "Label146", true}, {"R16", "Label65", true}, {"R17", "Label64", true},
    {"R18", "Label63", true},  {"R19", "Label62", true}, {"R20", "Label61", true},
    {"R21", "Label60", true},  {"R22", "Label59", true},
};

// "Movimento - Caixa/Banco"
constexpr CopyEntry copyMovimentoCaixaBanco[] = {
    {"C1", "Label82", true},
    {"C2", "Label81", true},
    {"C3", "Label83", true},
    {"C4", "Label84", true},
};

// "Contas a Pagar"
constexpr CopyEntry copyContasaPagar[] = {
    {"P1", "Label99", true},  {"P2", "Label98", true},   {"P3", "Label97", true},
    {"P4", "Label96", true},  {"P5", "Label95", true},   {"P6", "Label94", true},
    {"P7", "Label93", true},  {"P16", "Label147", true}, {"P8", "Label92", true},
    {"P9", "Label91", true},  {"P10", "Label90", true},  {"P11", "Label89", true},
    {"P12", "Label88", true}, {"P13", "Label87", true},  {"P14", "Label86", true},
    {"P15", "Label85", true},
};

// "Faturamento"
constexpr CopyEntry copyFaturamento[] = {
    {"F1", "Label100", false},  {"F2", "Label101", false},  {"F3", "Label102", false},
    {"F4", "Label103", false},  {"F5", "Label104", false},  {"F6", "Label105", false},
    {"F7", "Label106", false},  {"F8", "Label107", false},  {"F9", "Label139", false},
    {"F10", "Label108", false}, {"F11", "Label109", false}, {"F12", "Label110", false},
    {"F13", "Label111", false}, {"F14", "Label112", false}, {"F15", "Label113", false},
    {"PF1", "lf1", false},      {"PF2", "lf2", false},      {"PF3", "lf3", false},
    {"PF4", "lf4", false},      {"PF5", "lf5", false},      {"PF6", "lf6", false},
    {"PF7", "lf7", false},      {"PF8", "lf8", false},      {"PF9", "lf9", false},
    {"PF10", "lf10", false},    {"PF11", "lf11", false},    {"PF12", "lf12", false},
};

// "Saldo Geral"
constexpr CopyEntry copySaldoGeral[] = {
    {"Memo155", "Label114", true},
    {"Memo156", "Label148", true},
    {"Memo237", "Label149", true},
    {"Memo238", "Label115", true},
};

// "Saldos"
constexpr CopyEntry copySaldos[] = {
    {"S1", "Label116", true},  {"S2", "Label117", true},  {"S3", "Label118", true},
    {"S4", "Label119", true},  {"S5", "Label120", true},  {"S6", "Label121", true},
    {"S7", "Label122", true},  {"S8", "Label123", true},  {"S9", "Label124", true},
    {"S10", "Label125", true}, {"S11", "Label126", true}, {"S12", "Label127", true},
    {"S13", "Label128", true}, {"S14", "Label129", true}, {"S15", "Label130", true},
    {"S16", "Label131", true}, {"S17", "Label132", true}, {"S18", "Label133", true},
    {"S19", "Label134", true}, {"S20", "Label135", true}, {"S21", "Label136", true},
    {"S22", "Label137", true}, {"S23", "Label138", true}, {"PS1", "sa1", true},
    {"PS2", "sa2", true},      {"PS3", "sa3", true},      {"PS4", "sa4", true},
    {"PS5", "sa5", true},      {"PS6", "sa6", true},      {"PS7", "sa7", true},
    {"PS8", "sa8", true},      {"PS9", "sa9", true},
};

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

std::span<const CopyBlock> copyList() {
    return blocks;
}

bool BoardSnapshot::Less::operator()(std::string_view a, std::string_view b) const {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = static_cast<unsigned char>(text::lowerAscii(a[i]));
        const int y = static_cast<unsigned char>(text::lowerAscii(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

void BoardSnapshot::set(std::string_view label, std::string text, Color color) {
    auto it = labels_.find(label);
    if (it == labels_.end())
        labels_.emplace(std::string(label), LabelState{std::move(text), color});
    else
        it->second = LabelState{std::move(text), color};
}

const LabelState* BoardSnapshot::find(std::string_view label) const {
    const auto it = labels_.find(label);
    return it == labels_.end() ? nullptr : &it->second;
}

const LabelState& BoardSnapshot::at(std::string_view label) const {
    if (const auto* s = find(label))
        return *s;
    throw ReportError("O quadro não informou o rótulo '" + std::string(label) +
                      "' para a impressão");
}

std::string monthName(int month) {
    static constexpr const char* names[] = {"Janeiro",  "Fevereiro", "Março",    "Abril",
                                            "Maio",     "Junho",     "Julho",    "Agosto",
                                            "Setembro", "Outubro",   "Novembro", "Dezembro"};
    return month >= 1 && month <= 12 ? names[month - 1] : "";
}

std::string exportFileName(const ReportHeader& header) {
    const DateParts d = civilFromDays(header.calculationDate);
    const std::string prefix = header.comparison ? "Balancete Comparativo - " : "Balancete - ";
    return prefix + header.storeCode + " " + std::to_string(d.day) + "-" + std::to_string(d.month) +
           "-" + std::to_string(d.year);
}

TrialBalanceReport::TrialBalanceReport()
    : report_(frxReport1Template()), filters_(trialBalanceExportFilters()) {}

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
        report_.object("Memo184").text = "DE " + fs.formatDate(header.comparisonDate) + " ATÉ " +
                                         fs.formatDate(header.calculationDate);
        report_.object("Memo185").text = "COMPARATIVO";
    } else {
        report_.object("Memo184").text = "DE 01/" + std::to_string(d1.month) + "/" +
                                         std::to_string(d1.year) + " ATÉ " +
                                         fs.formatDate(header.calculationDate);
        report_.object("Memo185").text = monthName(d1.month) + "/" + std::to_string(d1.year);
    }
    const std::string fileName = exportFileName(header);
    report_.object("Memo187").text = header.calculationStamp;
    report_.object("Memo182").text =
        "Impresso em: " + fs.formatDateTime(toDateTimeMs(Clock::now()));

    filters_.pdf.defaultFileName = fileName;
    filters_.jpeg.defaultFileName = fileName;
    filters_.xlsx.defaultFileName = fileName;

    for (const auto& block : copyList()) {
        for (const auto& e : block.entries)
            report_.object(e.memo).text = board.at(e.label).text;
        for (const auto& e : block.entries)
            if (e.copyColor)
                report_.object(e.memo).color = board.at(e.label).color;
    }
}

ReportPreview* TrialBalanceReport::print(const BoardSnapshot& board, const ReportHeader& header,
                                         QWidget* parent) {
    fill(board, header);
    const PreparedPage& page = prepare();
    auto* preview = new ReportPreview(page, filters_,
                                      QString::fromStdString(filters_.pdf.defaultFileName), parent);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowModality(Qt::ApplicationModal);
    preview->showOver(parent);
    return preview;
}

void TrialBalanceReport::exportTo(ExportFormat format, const std::string& path) const {
    exportPage(report_.prepared(), filters_, format, filters_.pdf.defaultFileName, path);
}

std::string exportReport(const BoardSnapshot& board, const ReportHeader& header,
                         ExportFormat format, const std::string& path) {
    TrialBalanceReport report;
    report.fill(board, header);
    report.prepare();
    const std::string target = path.empty() ? report.defaultFileName(format) : path;
    report.exportTo(format, target);
    return target;
}

} // namespace lumeto::report
