/*
 * Checks how clicks on the balance board lead to detail rows. The tests follow a link from its
 * label, through the handler named in the label's click entry, to a detail kind and to the label
 * whose figure those rows make up. A hand-written table fixes the order, texts and targets of the
 * links, and the board is then searched for other labels that look or act clickable. The last test
 * covers the first and last dates of a detail period.
 */
#include "resources/DrillDown.h"
#include "resources/BoardLayout.h"
#include "resources/DetailKinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

using namespace lumeto::resources;

namespace {

// Sizes are compared first because std::equal reads as many characters from b as a holds, so a
// shorter b would be overrun. The cast matters for bytes above 127: tolower is undefined for
// negative values other than EOF.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
           });
}

} // namespace

TEST(DrillDown, HandlersOpenEachDetailKindOnce) {
    ASSERT_EQ(drillHandlers().size(), 22u);
    std::set<std::string_view> handlers, kinds;
    for (const auto& h : drillHandlers()) {
        EXPECT_TRUE(handlers.insert(h.handler).second) << h.handler;
        EXPECT_TRUE(kinds.insert(h.kind).second) << h.kind;
        const DetailKind* kind = findDetailKind(h.kind);
        ASSERT_NE(kind, nullptr) << h.kind;
        EXPECT_EQ(kind->name, h.kind);
    }
    // The kinds gathered are distinct and each was found by name, so equal sizes mean that no
    // detail kind is left without a handler.
    EXPECT_EQ(kinds.size(), detailKinds().size());
}

// The 28 links by board row, written out by hand from the board as it is
// drawn, not read from its table: a swapped label, field or handler fails.
TEST(DrillDown, LinksAreTheClickableBoardRows) {
    // The last two members are left out for a link whose own figure is made up by its rows.
    // Label140 stands for the Moto part of the entries but opens the same BalEntradas rows as
    // Label3, so it names Label3, Entradas, as the figure to compare them with.
    struct Link {
        const char* label;
        const char* section;
        const char* row;
        const char* field;
        const char* kind;
        const char* proof = nullptr; // the figure the rows make up, when not the link's own
        const char* proofName = "";
    } expected[] = {
        {"Label3", "Estoque", "Entradas", "estoqueEntradas", "BalEntradas"},
        {"Label140", "Estoque", "Entradas › Moto", "estoqueEntradasMoto", "BalEntradas", "Label3",
         "Entradas"},
        {"Label142", "Estoque", "Entradas › Bike", "estoqueEntradasBike", "BalEntradas", "Label3",
         "Entradas"},
        {"Label5", "Estoque", "Ajustes", "estoqueAjustes", "BalAjustes"},
        {"Label7", "Estoque", "Devoluções", "estoqueDevolucoes", "BalDevolucoes"},
        {"Label6", "Estoque", "Vendas", "estoqueVendas", "BalVendas"},
        {"Label143", "Estoque", "Vendas › Loja › Moto", "estoqueVendasLojaMoto", "BalVendas",
         "Label6", "Vendas"},
        {"Label144", "Estoque", "Vendas › Loja › Bike", "estoqueVendasLojaBike", "BalVendas",
         "Label6", "Vendas"},
        {"Label9", "Estoque", "Transferências", "estoqueTransferencias",
         "BalEstoqueTransferencias"},
        {"Label8", "Estoque", "Trocas", "estoqueTrocas", "BalTrocas"},
        {"Label15", "Estoque", "Cálculos", "estoqueCalculos", "BalCalculos"},
        {"Label14", "Estoque", "Merc. Avariadas", "saldoMercadoriaAvariada", "BalAvarias"},
        {"Label21", "Estoque", "Total Geral", "estoqueTotal", "BalMovEstoque"},
        {"Label26", "Inadimplência", "Total Geral", "inadimplenciaTotal", "BalInadimplencia"},
        {"Label30", "Lotes", "Mês Corrente", "lotesPedEnviados", "BalPedidosEnviados"},
        {"Label36", "Lotes", "Mês Anterior", "lotesPedEnviadosAnterior", "BalPedidosPendentes"},
        {"Label43", "Lotes", "Transferências", "lotesTransferencias", "BalTransferencias"},
        {"Label59", "Contas a Receber", "Total Geral", "receberTotal", "BalContasReceber"},
        {"Label83", "Movimento - Caixa/Banco", "Total Geral", "caixaTotal", "BalMovimento"},
        {"Label99", "Contas a Pagar", "Fornecedor", "pagarFornecedor", "BalPagarFornecedor"},
        {"Label85", "Contas a Pagar", "Total Geral", "pagarTotalGeral", "BalContasPagar"},
        {"Label106", "Faturamento", "Total Loja", "faturamentoLoja", "BalFaturamento"},
        {"Label149", "Saldo Geral", "Total Geral", "saldoTotal", "BalContasPagar", "Label85",
         "Contas a Pagar"},
        {"Label116", "Saldos", "Líquido", "saldoLiquido", "BalSaldoLiquido"},
        {"Label117", "Saldos", "Crédito", "saldoCredito", "BalSaldoCredito"},
        {"Label168", "Saldos", "Serviços", "servico1", "BalSaldoCredito", "Label117", "Crédito"},
        {"Label120", "Saldos", "Despesas", "saldoDespesasSim", "BalDespesasGeral"},
        {"Label121", "Saldos", "Perdido", "saldoPerdido", "BalPerdidos"},
    };
    const auto links = drillLinks();
    // Stops the test on a different count, since the loop uses one index for both lists.
    ASSERT_EQ(links.size(), std::size(expected));
    for (std::size_t i = 0; i < links.size(); ++i) {
        const Link& e = expected[i];
        SCOPED_TRACE(e.label);
        EXPECT_EQ(links[i].label, e.label);
        EXPECT_EQ(links[i].section, e.section);
        EXPECT_EQ(links[i].row, e.row);
        // Only the field is compared without regard to case; label, section and row must match to
        // the letter.
        EXPECT_TRUE(equalIgnoringCase(links[i].field, e.field)) << links[i].field;
        EXPECT_EQ(drillKindOf(e.label), e.kind);
        const BoardLabel* label = findBoardLabel(e.label);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->click, links[i].handler);
        // Every link looks like one.
        EXPECT_TRUE(label->handCursor);
        EXPECT_TRUE(label->style & kUnderline);
        // A link that names no proof is its own: Label5 expects Label5 with an empty name, while
        // Label168 expects Label117 and Crédito.
        EXPECT_EQ(links[i].proofLabel, e.proof ? e.proof : e.label);
        EXPECT_EQ(links[i].proofName, e.proofName);
        // The larger figure opens the same rows, proven against itself.
        EXPECT_EQ(drillKindOf(links[i].proofLabel), e.kind);
        // One step must reach the end: Label140 leads to Label3, and Label3 must lead to itself,
        // so proofs form no chain.
        EXPECT_EQ(drillProofLabel(links[i].proofLabel), links[i].proofLabel);
    }
    // Nothing else on the board looks like a link.
    for (const auto& label : boardLabels()) {
        if (label.click.empty()) {
            EXPECT_FALSE(label.handCursor || (label.style & kUnderline)) << label.name;
        }
    }
    int clickable = 0;
    for (const auto& label : boardLabels())
        clickable += !label.click.empty();
    // The 28 expected links were matched with labels above, so a 29th clickable label would be one
    // that drillLinks does not list.
    EXPECT_EQ(clickable, 28);
}

// With 22 handlers for 28 links, six links reuse the handler of another: Label140, Label142,
// Label143, Label144, Label149 and Label168.
TEST(DrillDown, SharedHandlersOpenTheSameKind) {
    for (auto label : {"Label3", "Label140", "Label142"})
        EXPECT_EQ(drillKindOf(label), "BalEntradas") << label;
    // The store's sales lines open the sales rows.
    for (auto label : {"Label6", "Label143", "Label144"})
        EXPECT_EQ(drillKindOf(label), "BalVendas") << label;
    EXPECT_EQ(drillKindOf("Label117"), "BalSaldoCredito");
    EXPECT_EQ(drillKindOf("Label168"), "BalSaldoCredito");
    EXPECT_EQ(drillKindOf("Label149"), "BalContasPagar");
    EXPECT_EQ(drillKindOf("Label21"), "BalMovEstoque");
    EXPECT_EQ(drillKindOf("Label11"), "");
    EXPECT_EQ(drillKindOf("Nothing"), "");
}

// Without comparison the period runs from the first of dt1's month to dt1, and dt2 is left at 0.
// With comparison it runs from the day after the earlier date to the later one: 5 and 20 January
// 2019 give 2019-1-6 to 2019-1-20.
TEST(DrillDown, PeriodOfEachMode) {
    using lumeto::daysFromCivil;
    struct Case {
        const char* why;
        lumeto::DateDays dt1;
        bool comparison;
        lumeto::DateDays dt2;
        const char* first;
        const char* last;
    };
    // Months and days carry no leading zero, except the 01 that starts a month-to-date period: 5
    // January 2021 gives 2021-1-01 there, but 2021-1-1 when the start is the day after 31 December
    // 2020.
    const Case cases[] = {
        {"month to date, the first keeps its zero", daysFromCivil(2021, 1, 5), false, 0,
         "2021-1-01", "2021-1-5"},
        {"month without a leading zero", daysFromCivil(2020, 3, 15), false, 0, "2020-3-01",
         "2020-3-15"},
        {"the day after the comparison date crosses the year", daysFromCivil(2021, 1, 5), true,
         daysFromCivil(2020, 12, 31), "2021-1-1", "2021-1-5"},
        {"leap day", daysFromCivil(2020, 3, 10), true, daysFromCivil(2020, 2, 28), "2020-2-29",
         "2020-3-10"},
        {"a comparison date after the calculation date: from the day after the earlier one",
         daysFromCivil(2019, 1, 5), true, daysFromCivil(2019, 1, 20), "2019-1-6", "2019-1-20"},
    };
    for (const auto& c : cases) {
        DetailPeriod p = detailPeriod(c.dt1, c.comparison, c.dt2);
        EXPECT_EQ(p.first, c.first) << c.why;
        EXPECT_EQ(p.last, c.last) << c.why;
    }
}
