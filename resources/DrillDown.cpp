#include "resources/DrillDown.h"

#include <algorithm>
#include <array>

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

constexpr std::array<DrillLink, 28> kLinks{{
    {"Label3", "Estoque", "Entradas", "estoqueEntradas", "Label3Click"},
    {"Label140", "Estoque", "Entradas › Moto", "estoqueEntradasMoto", "Label3Click"},
    {"Label142", "Estoque", "Entradas › Bike", "estoqueEntradasBike", "Label3Click"},
    {"Label5", "Estoque", "Ajustes", "estoqueAjustes", "Label5Click"},
    {"Label7", "Estoque", "Devoluções", "estoqueDevolucoes", "Label7Click"},
    {"Label6", "Estoque", "Vendas", "estoqueVendas", "Label6Click"},
    {"Label143", "Estoque", "Vendas › Loja › Moto", "estoqueVendasLojaMoto", "Label3Click"},
    {"Label144", "Estoque", "Vendas › Loja › Bike", "estoqueVendasLojaBike", "Label3Click"},
    {"Label9", "Estoque", "Transferências", "estoqueTransferencias", "Label9Click"},
    {"Label8", "Estoque", "Trocas", "estoqueTrocas", "Label8Click"},
    {"Label15", "Estoque", "Cálculos", "estoqueCalculos", "Label15Click"},
    {"Label14", "Estoque", "Merc. Avariadas", "saldoMercadoriaAvariada", "Label14Click"},
    {"Label21", "Estoque", "Total Geral", "estoqueTotal", "Label21Click"},
    {"Label26", "Inadimplência", "Total Geral", "inadimplenciaTotal", "Label26Click"},
    {"Label30", "Lotes", "Mês Corrente", "lotesPedEnviados", "Label30Click"},
    {"Label36", "Lotes", "Mês Anterior", "lotesPedEnviadosAnterior", "Label36Click"},
    {"Label43", "Lotes", "Transferências", "lotesTransferencias", "Label43Click"},
    {"Label59", "Contas a Receber", "Total Geral", "receberTotal", "Label59Click"},
    {"Label83", "Movimento - Caixa/Banco", "Total Geral", "caixaTotal", "Label83Click"},
    {"Label99", "Contas a Pagar", "Fornecedor", "pagarFornecedor", "Label99Click"},
    {"Label85", "Contas a Pagar", "Total Geral", "pagarTotalGeral", "Label85Click"},
    {"Label106", "Faturamento", "Total Loja", "faturamentoLoja", "Label106Click"},
    {"Label149", "Saldo Geral", "Total Geral", "saldoTotal", "Label85Click"},
    {"Label116", "Saldos", "Líquido", "saldoLiquido", "Label116Click"},
    {"Label117", "Saldos", "Crédito", "saldoCredito", "Label117Click"},
    {"Label168", "Saldos", "Serviços", "servico1", "Label117Click"},
    {"Label120", "Saldos", "Despesas", "saldoDespesasSim", "Label120Click"},
    {"Label121", "Saldos", "Perdido", "saldoPerdido", "Label121Click"},
}};

std::string dateText(const DateParts& d) {
    return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

} // namespace

std::span<const DrillHandler> drillHandlers() {
    return kHandlers;
}

std::span<const DrillLink> drillLinks() {
    return kLinks;
}

const DrillHandler* findDrillHandler(std::string_view handler) {
    for (const auto& h : kHandlers)
        if (h.handler == handler)
            return &h;
    return nullptr;
}

const DrillLink* findDrillLink(std::string_view label) {
    for (const auto& link : kLinks)
        if (link.label == label)
            return &link;
    return nullptr;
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
        return {dateText(civilFromDays(earlier + 1)), dateText(civilFromDays(later))};
    }
    // The first of the month keeps its leading zero, unlike every other date text.
    return {std::to_string(last.year) + "-" + std::to_string(last.month) + "-01", dateText(last)};
}

} // namespace lumeto::resources
