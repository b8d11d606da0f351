/*
 * Holds the fixed catalogue of balance detail views: for each kind, its grid columns, its titles
 * and the rule by which its total is worked out. The column lists come first because each entry of
 * the kind table holds a span into one of them, joined with a route segment and the JSON members
 * to total. Callers walk the whole table or look one kind up by name, and the same name,
 * lower-cased, goes into the service route together with the store and two dates. Everything is
 * constant data with static storage, so lookups hand out views and pointers rather than copies,
 * and no set-up call is needed.
 */
#include "resources/DetailKinds.h"

#include "platform/format/Text.h"
#include "platform/http/HttpRequest.h"

#include <array>

namespace lumeto::resources {

namespace {

// Column lists in grid order: name, type, size, row member, grid title, display format.
constexpr auto I = ColumnType::Integer;
// Text is the one type whose size counts: every T column gives a length in characters, while the
// I, D, DT and N columns carry 0. The length belongs to the kind and not to the column name, so
// the same name can differ between lists: Nome is 200 in kBalAjustes and kBalDevolucoes but 100 in
// the other lists that have it, and Fabricante is 60 or 100. Check the list concerned before
// copying a column line from one kind to another.
constexpr auto T = ColumnType::Text;
// Date columns leave the display format empty, so the table itself sets no pattern for them. The
// type is about the values in the rows and has no bearing on the two dates in the route, which
// detailRoute takes as ready-made text.
constexpr auto D = ColumnType::Date;
// Kept apart from D because one list needs both: kBalDespesasGeral has Data as a plain date and,
// right after it, DataHora as a date with time. That is the sole column of this type, so code that
// handles column types meets this case only through BalDespesasGeral.
constexpr auto DT = ColumnType::DateTime;
// Every member that a kind totals is an N column of that same kind, including both members of the
// SumTwo kind, totalLucro and totalVenda. The total is named by the JSON member and not by the
// column name or title, so renaming a member in a list means changing it in kKinds as well;
// BalCalculos, for example, totals fabricaDif, whose column is FabricaDif. The display format is
// set column by column: nearly all use the same pattern, but Total in kBalEntradas has its own,
// ending in a space, and LucroPercentual has none.
constexpr auto N = ColumnType::Decimal;

// 1. Estoque - Entradas
constexpr std::array<DetailColumn, 3> kBalEntradas{{
    {"ID", I, 0, "id", "ID", ""},
    {"Fabricante", T, 100, "fabricante", "Fabricante", ""},
    {"Total", N, 0, "total", "Total", "###,###.00 "},
}};

// 2. Estoque - Ajustes
constexpr std::array<DetailColumn, 11> kBalAjustes{{
    {"ID", I, 0, "id", "ID", ""},
    {"Codigo", I, 0, "codigo", "Codigo", ""},
    {"Data", D, 0, "data", "Data", ""},
    {"Nome", T, 200, "nome", "Nome", ""},
    {"Tipo", T, 200, "tipo", "Tipo", ""},
    {"Cor", T, 3, "cor", "Cor", ""},
    {"Fabricante", T, 60, "fabricante", "Fabricante", ""},
    {"Preco", N, 0, "preco", "Preco", "##,##0.00"},
    {"Quantidade", I, 0, "quantidade", "Quantidade", ""},
    {"Total", N, 0, "total", "Total", "##,##0.00"},
    {"Usuario", T, 60, "usuario", "Usuario", ""},
}};

// 3. Estoque - Devoluções
constexpr std::array<DetailColumn, 14> kBalDevolucoes{{
    {"ID", I, 0, "id", "ID", ""},
    {"Data", D, 0, "data", "Data", ""},
    {"Pedido", I, 0, "pedido", "Pedido", ""},
    {"Codigo", I, 0, "codigo", "Codigo", ""},
    {"Nome", T, 200, "nome", "Nome", ""},
    {"Tipo", T, 200, "tipo", "Tipo", ""},
    {"Cor", T, 3, "cor", "Cor", ""},
    {"Fabricante", T, 60, "fabricante", "Fabricante", ""},
    {"Quantidade", I, 0, "quantidade", "Quantidade", ""},
    {"Preco", N, 0, "preco", "Preco", "##,##0.00"},
    {"Total", N, 0, "total", "Total", "##,##0.00"},
    {"Devolucao", T, 10, "devolucao", "Devolucao", ""},
    {"Usuario", T, 60, "usuario", "Usuario", ""},
    {"Obs", T, 100, "obs", "Obs", ""},
}};

// 4. Estoque - Trocas
constexpr std::array<DetailColumn, 11> kBalTrocas{{
    {"ID", I, 0, "id", "ID", ""},
    {"Data", D, 0, "data", "Data", ""},
    {"Pedido", I, 0, "pedido", "Pedido", ""},
    {"Codigo", I, 0, "codigo", "Codigo", ""},
    {"Nome", T, 100, "nome", "Nome", ""},
    {"Tipo", T, 100, "tipo", "Tipo", ""},
    {"Cor", T, 3, "cor", "Cor", ""},
    {"Fabricante", T, 100, "fabricante", "Fabricante", ""},
    {"Preco", N, 0, "preco", "Preco", "##,##0.00"},
    {"Quantidade", I, 0, "quantidade", "Quantidade", ""},
    {"Total", N, 0, "total", "Total", "##,##0.00"},
}};

// 5. Estoque - Cálculos
constexpr std::array<DetailColumn, 14> kBalCalculos{{
    {"ID", I, 0, "id", "ID", ""},
    {"Data", D, 0, "data", "Data", ""},
    {"Codigo", I, 0, "codigo", "Codigo", ""},
    {"Nome", T, 100, "nome", "Nome", ""},
    {"Tipo", T, 100, "tipo", "Tipo", ""},
    {"Cor", T, 3, "cor", "Cor", ""},
    {"Fabricante", T, 100, "fabricante", "Fabricante", ""},
    {"FabricaAntes", N, 0, "fabricaAntes", "FabricaAntes", "##,##0.00"},
    {"FabricaDepois", N, 0, "fabricaDepois", "FabricaDepois", "##,##0.00"},
    {"FabricaDif", N, 0, "fabricaDif", "FabricaDif", "##,##0.00"},
    {"PrecoAntes", N, 0, "precoAntes", "PrecoAntes", "##,##0.00"},
    {"PrecoDepois", N, 0, "precoDepois", "PrecoDepois", "##,##0.00"},
    {"PrecoDif", N, 0, "precoDif", "PrecoDif", "##,##0.00"},
    {"Usuario", T, 60, "usuario", "Usuario", ""},
}};

// 6. Lotes - Transferências
constexpr std::array<DetailColumn, 12> kBalTransferencias{{
    {"ID", I, 0, "id", "ID", ""},
    {"Data", D, 0, "data", "Data", ""},
    {"Pedido", I, 0, "pedido", "Pedido", ""},
    {"Codigo", I, 0, "codigo", "Codigo", ""},
    {"Nome", T, 100, "nome", "Nome", ""},
    {"Tipo", T, 100, "tipo", "Tipo", ""},
    {"Cor", T, 3, "cor", "Cor", ""},
    {"Fabricante", T, 60, "fabricante", "Fabricante", ""},
    {"Preco", N, 0, "preco", "Preco", "##,##0.00"},
    {"Quantidade", I, 0, "quantidade", "Quantidade", ""},
    {"Total", N, 0, "total", "Total", "##,##0.00"},
    {"Destino", T, 100, "destino", "Destino", ""},
}};

// 7. Lotes - Mês Anterior
constexpr std::array<DetailColumn, 8> kBalPedidosPendentes{{
    {"ID", I, 0, "id", "ID", ""},
    {"Data", D, 0, "data", "Data", ""},
    {"Pedido", I, 0, "pedido", "Pedido", ""},
    {"Cliente", T, 100, "cliente", "Cliente", ""},
    {"Total", N, 0, "total", "Total", "##,##0.00"},
    {"Cidade", T, 100, "cidade", "Cidade", ""},
    {"Vendedor", T, 60, "vendedor", "Vendedor", ""},
    {"Baixado", T, 3, "baixado", "Baixado", ""},
}};

// 8. Lotes - Mês Corrente
constexpr std::array<DetailColumn, 8> kBalPedidosEnviados{{
    {"ID", I, 0, "id", "ID", ""},
    {"Data", D, 0, "data", "Data", ""},
    {"Pedido", I, 0, "pedido", "Pedido", ""},
    {"Cliente", T, 100, "cliente", "Cliente", ""},
    {"Total", N, 0, "total", "Total", "##,##0.00"},
    {"Cidade", T, 100, "cidade", "Cidade", ""},
    {"Vendedor", T, 60, "vendedor", "Vendedor", ""},
    {"Baixado", T, 3, "baixado", "Baixado", ""},
}};

// 9. Movimento - Caixa e Banco
constexpr std::array<DetailColumn, 6> kBalMovimento{{
    {"ID", I, 0, "id", "ID", ""},
    {"Data", D, 0, "data", "Data", ""},
    {"Descricao", T, 100, "descricao", "Descricao", ""},
    {"Valor", N, 0, "valor", "Valor", "##,##0.00"},
    {"Movimento", T, 60, "movimento", "Movimento", ""},
    {"Usuario", T, 60, "usuario", "Usuario", ""},
}};

// 10. Contas à Pagar
constexpr std::array<DetailColumn, 11> kBalContasPagar{{
    {"ID", I, 0, "id", "ID", ""},
    {"Emissao", D, 0, "emissao", "Emissao", ""},
    {"Documento", T, 60, "documento", "Documento", ""},
    {"Vencimento", D, 0, "vencimento", "Vencimento", ""},
    {"Historico", T, 100, "historico", "Historico", ""},
    {"Valor", N, 0, "valor", "Valor", "##,##0.00"},
    {"Fornecedor", T, 100, "fornecedor", "Fornecedor", ""},
    {"Usuario", T, 60, "usuario", "Usuario", ""},
    {"Particular", T, 3, "particular", "Particular", ""},
    {"CC", T, 100, "cc", "CC", ""},
    {"CC2", T, 100, "cc2", "CC2", ""},
}};

// 11. Contas à Receber
constexpr std::array<DetailColumn, 11> kBalContasReceber{{
    {"ID", I, 0, "id", "ID", ""},
    {"Emissao", D, 0, "emissao", "Emissao", ""},
    {"Vencimento", D, 0, "vencimento", "Vencimento", ""},
    {"Pedido", I, 0, "pedido", "Pedido", ""},
    {"Cliente", T, 100, "cliente", "Cliente", ""},
    {"Historico", T, 100, "historico", "Historico", ""},
    {"Tipo", T, 8, "tipo", "Tipo", ""},
    {"Valor", N, 0, "valor", "Valor", "##,##0.00"},
    {"Documento", T, 60, "documento", "Documento", ""},
    {"Usuario", T, 60, "usuario", "Usuario", ""},
    {"CC", T, 100, "cc", "CC", ""},
}};

// 12. Contas à Pagar - Fornecedor
constexpr std::array<DetailColumn, 3> kBalPagarFornecedor{{
    {"ID", I, 0, "id", "ID", ""},
    {"Fornecedor", T, 100, "fornecedor", "Fornecedor", ""},
    {"Valor", N, 0, "valor", "Valor", "##,##0.00"},
}};

// 13. Faturamento
constexpr std::array<DetailColumn, 13> kBalFaturamento{{
    {"ID", I, 0, "id", "ID", ""},
    {"Data", D, 0, "data", "Data", ""},
    {"Pedido", I, 0, "pedido", "Pedido", ""},
    {"TipoPG", T, 1, "tipoPg", "TipoPG", ""},
    {"Codigo", I, 0, "codigo", "Codigo", ""},
    {"Nome", T, 100, "nome", "Nome", ""},
    {"Tipo", T, 100, "tipo", "Tipo", ""},
    {"Cor", T, 3, "cor", "Cor", ""},
    {"Fabricante", T, 100, "fabricante", "Fabricante", ""},
    {"Produto40", T, 4, "produto40", "Produto40", ""},
    {"Valor", N, 0, "valor", "Valor", "##,##0.00"},
    {"Quantidade", I, 0, "quantidade", "Quantidade", ""},
    {"Total", N, 0, "total", "Total", "##,##0.00"},
}};

// 14. Saldos - Despesas
constexpr std::array<DetailColumn, 8> kBalDespesasGeral{{
    {"ID", I, 0, "id", "ID", ""},
    {"Data", D, 0, "data", "Data", ""},
    {"DataHora", DT, 0, "dataHora", "DataHora", ""},
    {"Valor", N, 0, "valor", "Valor", "##,##0.00"},
    {"Descricao", T, 100, "descricao", "Descricao", ""},
    {"Movimento", T, 60, "movimento", "Movimento", ""},
    {"Origem", T, 60, "origem", "Origem", ""},
    {"Usuario", T, 60, "usuario", "Usuario", ""},
}};

// 15. Saldos - Líquido
constexpr std::array<DetailColumn, 14> kBalSaldoLiquido{{
    {"ID", I, 0, "id", "ID", ""},
    {"Data", D, 0, "data", "Data", ""},
    {"Codigo", I, 0, "codigo", "Codigo", ""},
    {"Nome", T, 100, "nome", "Nome", ""},
    {"Tipo", T, 100, "tipo", "Tipo", ""},
    {"Cor", T, 3, "cor", "Cor", ""},
    {"Fabricante", T, 100, "fabricante", "Fabricante", ""},
    {"Custo", N, 0, "custo", "Custo", "##,##0.00"},
    {"Preco", N, 0, "preco", "Preço", "##,##0.00"},
    {"Lucro", N, 0, "lucro", "Lucro", "##,##0.00"},
    {"LucroPercentual", N, 0, "lucroPercentual", "Lucro %", ""},
    {"Quantidade", I, 0, "quantidade", "Quantidade", ""},
    {"TotalLucro", N, 0, "totalLucro", "Total Lucro", "##,##0.00"},
    {"TotalVenda", N, 0, "totalVenda", "Total Venda", "##,##0.00"},
}};

// 16. Saldos - Crédito
constexpr std::array<DetailColumn, 10> kBalSaldoCredito{{
    {"ID", I, 0, "id", "ID", ""},
    {"Data", D, 0, "data", "Data", ""},
    {"Codigo", I, 0, "codigo", "Codigo", ""},
    {"Nome", T, 100, "nome", "Nome", ""},
    {"Tipo", T, 100, "tipo", "Tipo", ""},
    {"Cor", T, 3, "cor", "Cor", ""},
    {"Fabricante", T, 100, "fabricante", "Fabricante", ""},
    {"Valor", N, 0, "valor", "Valor", "##,##0.00"},
    {"Quantidade", I, 0, "quantidade", "Quantidade", ""},
    {"Total", N, 0, "total", "Total", "##,##0.00"},
}};

// 17. Estoque - Vendas
constexpr std::array<DetailColumn, 12> kBalVendas{{
    {"ID", I, 0, "id", "ID", ""},
    {"Data", D, 0, "data", "Data", ""},
    {"Pedido", I, 0, "pedido", "Pedido", ""},
    {"Codigo", I, 0, "codigo", "Codigo", ""},
    {"Nome", T, 100, "nome", "Nome", ""},
    {"Tipo", T, 100, "tipo", "Tipo", ""},
    {"Cor", T, 3, "cor", "Cor", ""},
    {"Fabricante", T, 100, "fabricante", "Fabricante", ""},
    {"Preco", N, 0, "preco", "Preco", "##,##0.00"},
    {"Quantidade", I, 0, "quantidade", "Quantidade", ""},
    {"Total", N, 0, "total", "Total", "##,##0.00"},
    {"Vendedor", T, 30, "vendedor", "Vendedor", ""},
}};

// 18. Estoque - Mercadorias Avariadas
constexpr std::array<DetailColumn, 15> kBalAvarias{{
    {"ID", I, 0, "id", "ID", ""},
    {"Data", D, 0, "data", "Data", ""},
    {"Lote", I, 0, "lote", "Lote", ""},
    {"Pedido", I, 0, "pedido", "Pedido", ""},
    {"Codigo", I, 0, "codigo", "Codigo", ""},
    {"Nome", T, 100, "nome", "Nome", ""},
    {"Tipo", T, 100, "tipo", "Tipo", ""},
    {"Cor", T, 3, "cor", "Cor", ""},
    {"Fabricante", T, 100, "fabricante", "Fabricante", ""},
    {"Devolucao", T, 10, "devolucao", "Devolucao", ""},
    {"Valor", N, 0, "valor", "Valor", "##,##0.00"},
    {"Quantidade", I, 0, "quantidade", "Quantidade", ""},
    {"Total", N, 0, "total", "Total", "##,##0.00"},
    {"Usuario", T, 30, "usuario", "Usuario", ""},
    {"Obs", T, 100, "obs", "Obs", ""},
}};

// 19. Estoque - Transferências
constexpr std::array<DetailColumn, 12> kBalEstoqueTransferencias{{
    {"ID", I, 0, "id", "ID", ""},
    {"Data", D, 0, "data", "Data", ""},
    {"Pedido", I, 0, "pedido", "Pedido", ""},
    {"Codigo", I, 0, "codigo", "Codigo", ""},
    {"Nome", T, 100, "nome", "Nome", ""},
    {"Tipo", T, 100, "tipo", "Tipo", ""},
    {"Cor", T, 3, "cor", "Cor", ""},
    {"Fabricante", T, 60, "fabricante", "Fabricante", ""},
    {"Preco", N, 0, "preco", "Preco", "##,##0.00"},
    {"Quantidade", I, 0, "quantidade", "Quantidade", ""},
    {"Total", N, 0, "total", "Total", "##,##0.00"},
    {"Destino", T, 100, "destino", "Destino", ""},
}};

// 20. Inadimplência
constexpr std::array<DetailColumn, 8> kBalInadimplencia{{
    {"ID", I, 0, "id", "ID", ""},
    {"Emissao", D, 0, "emissao", "Emissao", ""},
    {"Vencimento", D, 0, "vencimento", "Vencimento", ""},
    {"Codigo", I, 0, "codigo", "Codigo", ""},
    {"Cliente", T, 100, "cliente", "Cliente", ""},
    {"Documento", T, 60, "documento", "Documento", ""},
    {"Tipo", T, 8, "tipo", "Tipo", ""},
    {"Valor", N, 0, "valor", "Valor", "##,##0.00"},
}};

// 21. Saldos - Perdidos
constexpr std::array<DetailColumn, 11> kBalPerdidos{{
    {"ID", I, 0, "id", "ID", ""},
    {"Emissao", D, 0, "emissao", "Emissao", ""},
    {"Vencimento", D, 0, "vencimento", "Vencimento", ""},
    {"Codigo", I, 0, "codigo", "Codigo", ""},
    {"Cliente", T, 100, "cliente", "Cliente", ""},
    {"Documento", T, 60, "documento", "Documento", ""},
    {"Tipo", T, 8, "tipo", "Tipo", ""},
    {"Substituto", T, 3, "substituto", "Substituto", ""},
    {"Historico", T, 100, "historico", "Historico", ""},
    {"CC", T, 100, "cc", "CC", ""},
    {"Valor", N, 0, "valor", "Valor", "##,##0.00"},
}};

// 22. Movimentação de Estoque
constexpr std::array<DetailColumn, 8> kBalMovEstoque{{
    {"id", I, 0, "id", "ID", ""},
    {"filo", T, 1, "filo", "Filo", ""},
    {"tipo", T, 30, "tipo", "Tipo", ""},
    {"faixa7", N, 0, "faixa7", "Faixa 7", "##,##0.00"},
    {"faixa4", N, 0, "faixa4", "Faixa 4", "##,##0.00"},
    {"faixa3", N, 0, "faixa3", "Faixa 3", "##,##0.00"},
    {"faixa2", N, 0, "faixa2", "Faixa 2", "##,##0.00"},
    {"total", N, 0, "total", "Total", "##,##0.00"},
}};

// Comparison order of the kinds; the route segment is the name lower-cased.
constexpr std::array<DetailKind, 22> kKinds{{
    {1, "BalEntradas", "balentradas", "Estoque - Entradas", kBalEntradas, TotalRule::Sum, "total",
     "", false},
    {2, "BalAjustes", "balajustes", "Estoque - Ajustes", kBalAjustes, TotalRule::Sum, "total", "",
     false},
    {3, "BalDevolucoes", "baldevolucoes", "Estoque - Devoluções", kBalDevolucoes, TotalRule::Sum,
     "total", "", false},
    {4, "BalTrocas", "baltrocas", "Estoque - Trocas", kBalTrocas, TotalRule::Sum, "total", "",
     false},
    {5, "BalCalculos", "balcalculos", "Estoque - Cálculos", kBalCalculos, TotalRule::Sum,
     "fabricaDif", "", false},
    {6, "BalTransferencias", "baltransferencias", "Lotes - Transferências", kBalTransferencias,
     TotalRule::Sum, "total", "", false},
    {7, "BalPedidosPendentes", "balpedidospendentes", "Lotes - Mês Anterior", kBalPedidosPendentes,
     TotalRule::Sum, "total", "", false},
    {8, "BalPedidosEnviados", "balpedidosenviados", "Lotes - Mês Corrente", kBalPedidosEnviados,
     TotalRule::Sum, "total", "", false},
    {9, "BalMovimento", "balmovimento", "Movimento - Caixa e Banco", kBalMovimento, TotalRule::Sum,
     "valor", "", false},
    {10, "BalContasPagar", "balcontaspagar", "Contas à Pagar", kBalContasPagar, TotalRule::Sum,
     "valor", "", false},
    {11, "BalContasReceber", "balcontasreceber", "Contas à Receber", kBalContasReceber,
     TotalRule::Sum, "valor", "", false},
    {12, "BalPagarFornecedor", "balpagarfornecedor", "Contas à Pagar - Fornecedor",
     kBalPagarFornecedor, TotalRule::Sum, "valor", "", false},
    {13, "BalFaturamento", "balfaturamento", "Faturamento", kBalFaturamento, TotalRule::Sum,
     "total", "", true},
    {14, "BalDespesasGeral", "baldespesasgeral", "Saldos - Despesas", kBalDespesasGeral,
     TotalRule::Sum, "valor", "", false},
    {15, "BalSaldoLiquido", "balsaldoliquido", "Saldos - Líquido", kBalSaldoLiquido,
     TotalRule::SumTwo, "totalLucro", "totalVenda", false},
    {16, "BalSaldoCredito", "balsaldocredito", "Saldos - Crédito", kBalSaldoCredito, TotalRule::Sum,
     "total", "", false},
    {17, "BalVendas", "balvendas", "Estoque - Vendas", kBalVendas, TotalRule::Sum, "total", "",
     false},
    {18, "BalAvarias", "balavarias", "Estoque - Mercadorias Avariadas", kBalAvarias, TotalRule::Sum,
     "total", "", false},
    {19, "BalEstoqueTransferencias", "balestoquetransferencias", "Estoque - Transferências",
     kBalEstoqueTransferencias, TotalRule::Sum, "total", "", false},
    {20, "BalInadimplencia", "balinadimplencia", "Inadimplência", kBalInadimplencia, TotalRule::Sum,
     "valor", "", false},
    {21, "BalPerdidos", "balperdidos", "Saldos - Perdidos", kBalPerdidos, TotalRule::Sum, "valor",
     "", false},
    {22, "BalMovEstoque", "balmovestoque", "Movimentação de Estoque", kBalMovEstoque,
     TotalRule::LastRow, "total", "", false},
}};

} // namespace

// The span covers the kinds in number order, so index i holds number i + 1: index 0 is BalEntradas
// with number 1, and index 12 is BalFaturamento with number 13. A new kind has to keep number and
// position in step. The span, the entries and the column lists they refer to last for the whole
// run, so a caller may keep a reference to an entry without copying it.
std::span<const DetailKind> detailKinds() {
    // The array converts to a span without copying, which is sound only because kKinds has static
    // storage; a span over a local array would dangle on return. The length comes from the array's
    // declared size of 22. Raising that size without adding an entry would still compile and leave
    // a zeroed kind at the end, with number 0 and an empty segment, whereas one entry too many is
    // a compile error.
    return kKinds;
}

// Goes through the table and compares the given name with each segment, so both the mixed-case
// name and the route form find the same entry: "BalVendas", the kind that the drill-down table
// gives for Label6Click, matches "balvendas" and yields number 17. The window title is not
// searched, so "Estoque - Vendas" finds nothing. The pointer refers to the table itself; the
// caller does not own it and must not delete it.
const DetailKind* findDetailKind(std::string_view name) {
    // The loop variable has to be a reference, since its address is returned: with a copy, the
    // pointer would refer to a local that is gone after the return. The segments all differ, so at
    // most one entry can match and the table order does not affect the result.
    for (const auto& kind : kKinds) {
        // The segments are lower case already.
        if (text::equalsIgnoringCase(kind.segment, name))
            return &kind;
    }
    // Reached when no whole segment equals the name. A partial name such as "balcontas" ends here
    // although two segments begin with it, and so does an empty name, because every segment has
    // text. drillKindOf returns an empty view for a label without a link, so passing its result
    // straight on also ends here, and the caller must test for null before reading columns or the
    // total rule.
    return nullptr;
}

// Joins the fixed prefix and four segments in the order kind, store, first date, last date, with
// no slash at the front. Only the kind is lower-cased; the store and the dates keep their
// spelling. With "BalVendas", "3", "2024-3-01" and "2024-3-15" the result is
// "balancete/detalhamento/balvendas/3/2024-3-01/2024-3-15". Those dates have the form detailPeriod
// gives for 15 March 2024 without comparison: the month unpadded, the first day as "01". The kind
// is not looked up in the table, so an unknown name still yields a route; use findDetailKind first
// where that matters. Nor are the dates parsed or put in order.
std::string detailRoute(std::string_view kind, std::string_view store, std::string_view date1,
                        std::string_view date2) {
    // Each value is one segment, whatever it holds.
    return "balancete/detalhamento/" + http::pathSegment(text::lowerAscii(kind)) + "/" +
           http::pathSegment(store) + "/" + http::pathSegment(date1) + "/" +
           http::pathSegment(date2);
}

} // namespace lumeto::resources
