#include "resources/DrillDown.h"

#include "resources/BoardLayout.h"

#include <algorithm>
#include <array>
#include <vector>

namespace lumeto::resources {

namespace {

constexpr std::array<DrillHandler, 22> kHandlers{{
    {"Label3Click", "BalEntradas"},
    {"Label5Click", "BalAjustes"},
    {"Label7Click", "BalDevolucoes"},
    {"Label6Click", "BalVendas"},
    {"Label9Click", "BalEstoqueTransferencias"},
    {"Label8Click", "BalTrocas"},
    {"Label15Click", "BalCalculos"},
    {"Label14Click", "BalAvarias"},
    {"Label21Click", "BalMovEstoque"},
    {"Label26Click", "BalInadimplencia"},
    {"Label30Click", "BalPedidosEnviados"},
    {"Label36Click", "BalPedidosPendentes"},
    {"Label43Click", "BalTransferencias"},
    {"Label59Click", "BalContasReceber"},
    {"Label83Click", "BalMovimento"},
    {"Label99Click", "BalPagarFornecedor"},
    {"Label85Click", "BalContasPagar"},
    {"Label106Click", "BalFaturamento"},
    {"Label116Click", "BalSaldoLiquido"},
    {"Label117Click", "BalSaldoCredito"},
    {"Label120Click", "BalDespesasGeral"},
    {"Label121Click", "BalPerdidos"},
}};

// Parts of a larger figure whose detail rows hold nothing that tells the part
// apart (entries carry only maker and total; sales neither the line nor the
// 40 000 band), and figures whose handler opens another figure's rows: their
// detail is proven against the figure the rows belong to.
struct PartOf {
    std::string_view label;
    std::string_view whole;
    std::string_view name;
};
constexpr std::array<PartOf, 6> kPartsOf{{
    {"Label140", "Label3", "Entradas"},
    {"Label142", "Label3", "Entradas"},
    {"Label143", "Label6", "Vendas"},
    {"Label144", "Label6", "Vendas"},
    {"Label149", "Label85", "Contas a Pagar"},
    {"Label168", "Label117", "Crédito"},
}};

// The linked rows of the board table, in board order, with their caption paths.
struct Links {
    std::vector<std::string> rows; // "Entradas › Moto"; the links view into them
    std::vector<DrillLink> links;
};

Links buildLinks() {
    Links out;
    std::vector<const BoardSection*> sections;
    std::vector<const BoardRow*> rows;
    for (const BoardSection& section : boardSections()) {
        std::vector<std::string_view> path; // the captions above the row, by level
        for (const BoardRow& row : section.rows) {
            path.resize(std::size_t(row.level));
            path.push_back(row.caption);
            if (row.click.empty())
                continue;
            std::string joined;
            for (std::string_view caption : path)
                joined += (joined.empty() ? "" : " › ") + std::string(caption);
            out.rows.push_back(std::move(joined));
            sections.push_back(&section);
            rows.push_back(&row);
        }
    }
    // Views into rows only once it no longer grows.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        DrillLink link{rows[i]->label, sections[i]->name, out.rows[i], rows[i]->field,
                       rows[i]->click, rows[i]->label,    {}};
        for (const PartOf& part : kPartsOf)
            if (part.label == link.label) {
                link.proofLabel = part.whole;
                link.proofName = part.name;
            }
        out.links.push_back(link);
    }
    return out;
}

const std::vector<DrillLink>& links() {
    static const Links built = buildLinks();
    return built.links;
}

} // namespace

std::span<const DrillHandler> drillHandlers() {
    return kHandlers;
}

std::span<const DrillLink> drillLinks() {
    return links();
}

const DrillHandler* findDrillHandler(std::string_view handler) {
    for (const auto& h : kHandlers)
        if (h.handler == handler)
            return &h;
    return nullptr;
}

const DrillLink* findDrillLink(std::string_view label) {
    for (const auto& link : links())
        if (link.label == label)
            return &link;
    return nullptr;
}

std::string_view drillProofLabel(std::string_view label) {
    const DrillLink* link = findDrillLink(label);
    return link ? link->proofLabel : std::string_view{};
}

std::string_view drillKindOf(std::string_view label) {
    const DrillLink* link = findDrillLink(label);
    if (!link)
        return {};
    const DrillHandler* handler = findDrillHandler(link->handler);
    return handler ? handler->kind : std::string_view{};
}

DetailPeriod detailPeriod(DateDays calculationDate, bool comparison, DateDays comparisonDate) {
    DateParts last = civilFromDays(calculationDate);
    if (comparison) {
        // The movements between the two balances, whichever date is later.
        const DateDays earlier = std::min(calculationDate, comparisonDate);
        const DateDays later = std::max(calculationDate, comparisonDate);
        return {serviceDate(earlier + 1), serviceDate(later)};
    }
    // The first of the month keeps its leading zero, unlike every other date text.
    return {std::to_string(last.year) + "-" + std::to_string(last.month) + "-01",
            serviceDate(calculationDate)};
}

std::string serviceDate(DateDays days) {
    const DateParts d = civilFromDays(days);
    return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

} // namespace lumeto::resources
