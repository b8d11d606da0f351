#include "resources/BoardLayout.h"

#include <array>
#include <vector>

namespace lumeto::resources {

namespace {

constexpr Rgb kDarkGreen{0, 100, 0};
constexpr Rgb kRed{192, 0, 0};
constexpr Rgb kSlate{70, 90, 110};
constexpr Rgb kDarkGrey{80, 80, 80};
constexpr Rgb kOlive{110, 110, 0};
constexpr Rgb kBlue{0, 70, 160};
constexpr Rgb kOrangeBrown{180, 95, 20};
constexpr Rgb kPurple{100, 40, 130};
constexpr Rgb kNavy{0, 0, 110};

// Rows of each section in board order: caption, caption link label, value
// label, field, tag, style, design colour, click handler, hand cursor,
// percentage label and field, caption level.
constexpr std::array<BoardRow, 29> kEstoque{{
    {"Entradas", "", "Label3", "estoqueEntradas", kFigureTag, kUnderline, kBlack, "Label3Click",
     true, "", "", 0},
    {"Moto", "", "Label140", "estoqueEntradasMoto", kFigureTag, kUnderline, kBlack, "Label3Click",
     true, "", "", 1},
    {"Bike", "", "Label142", "estoqueEntradasBike", kFigureTag, kUnderline, kBlack, "Label3Click",
     true, "", "", 1},
    {"Ajustes", "", "Label5", "estoqueAjustes", kFigureTag, kUnderline, kBlack, "Label5Click", true,
     "", "", 0},
    {"Devoluções", "", "Label7", "estoqueDevolucoes", kFigureTag, kUnderline, kBlack, "Label7Click",
     true, "", "", 0},
    {"Vendas", "", "Label6", "estoqueVendas", kFigureTag, kBold | kUnderline, kBlack, "Label6Click",
     true, "", "", 0},
    {"Loja", "", "Label11", "estoqueVendasLoja", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Moto", "", "Label143", "estoqueVendasLojaMoto", kFigureTag, kItalic | kUnderline, kBlack,
     "Label6Click", true, "", "", 2},
    {"Bike", "", "Label144", "estoqueVendasLojaBike", kFigureTag, kItalic | kUnderline, kBlack,
     "Label6Click", true, "", "", 2},
    {"40 000", "", "Label10", "estoqueVendas40", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Transferências", "", "Label9", "estoqueTransferencias", kFigureTag, kUnderline, kBlack,
     "Label9Click", true, "", "", 0},
    {"Trocas", "", "Label8", "estoqueTrocas", kFigureTag, kUnderline, kBlack, "Label8Click", true,
     "", "", 0},
    {"Cálculos", "", "Label15", "estoqueCalculos", kFigureTag, kUnderline, kBlack, "Label15Click",
     true, "", "", 0},
    {"Merc. Avariadas", "", "Label14", "SALDOMERCADORIAAVARIADA", kFigureTag, kUnderline, kBlack,
     "Label14Click", true, "", "", 0},
    {"SubTotal", "", "Label13", "estoqueSubTotal", kFigureTag, kBold, kBlack, "", false, "", "", 0},
    {"Bicicleta", "", "Label12", "estoqueBike", kFigureTag, kBold, kBlack, "", false, "", "", 0},
    {"Peças", "", "Label19", "estoqueBikePecas", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Borrachas", "", "Label18", "estoqueBikeBorrachas", kFigureTag, 0, kBlack, "", false, "", "",
     1},
    {"Moto", "", "Label17", "estoqueMoto", kFigureTag, kBold, kBlack, "", false, "", "", 0},
    {"Peças", "", "Label16", "estoqueMotoPecas", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Borrachas", "", "Label22", "estoqueMotoBorrachas", kFigureTag, 0, kBlack, "", false, "", "",
     1},
    {"Mov. Estoque", "", "Label150", "estoqueMovEstoque", kFigureTag, kBold, kBlack, "", false, "",
     "", 0},
    {"Faixa 10 anos", "", "Label151", "estoqueFaixa10", kFigureTag, 0, kBlack, "", false, "", "",
     1},
    {"Faixa 7 anos", "", "Label152", "estoqueFaixa7", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Faixa 4 anos", "", "Label153", "estoqueFaixa4", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Faixa 3 anos", "", "Label154", "estoqueFaixa3", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Faixa 2 anos", "", "Label155", "estoqueFaixa2", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Total Geral", "", "Label21", "estoqueTotal", kTotalTag, kBold | kUnderline, kTotalBlue,
     "Label21Click", true, "", "", 0},
    {"Total 40 000", "", "Label20", "estoque40", kFigureTag, kBold, kBlack, "", false, "", "", 0},
}};

constexpr std::array<BoardRow, 7> kInadimplencia{{
    {"Cheques", "", "Label29", "inadimplenciaCheques", kFigureTag, 0, kBlack, "", false, "", "", 0},
    {"Duplicatas", "", "Label28", "inadimplenciaDuplicatas", kFigureTag, 0, kBlack, "", false, "",
     "", 0},
    {"Promissórias", "", "Label27", "inadimplenciaPromissorias", kFigureTag, 0, kBlack, "", false,
     "", "", 0},
    {"Total Geral", "", "Label26", "inadimplenciaTotal", kTotalTag, kBold | kUnderline,
     kTotalLightBlue, "Label26Click", true, "", "", 0},
    {"Receb. no Mês", "", "Label25", "inadimplenciaRecebido", kFigureTag, kBold, kBlack, "", false,
     "", "", 0},
    {"Saldo Geral", "", "Label24", "inadimplenciaSaldoGeral", kTotalTag, kBold, kTotalLightBlue, "",
     false, "", "", 0},
    {"Últ. 6 meses", "", "Label23", "inadimplenciaUltAno", kFigureTag, kBold, kBlack, "", false, "",
     "", 0},
}};

constexpr std::array<BoardRow, 29> kLotes{{
    {"Mês Corrente", "", "Label30", "lotesPedEnviados", kFigureTag, kBold | kUnderline, kBlack,
     "Label30Click", true, "", "", 0},
    {"Loja", "", "Label31", "pedEnviados", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"40 000", "", "Label32", "pedEnviados40", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Dif. Preços", "", "Label33", "lotesPedEnviadosDif", kFigureTag, kBold, kBlack, "", false, "",
     "", 1},
    {"Loja", "", "Label34", "pedEnviadosDiferenca", kFigureTag, 0, kBlack, "", false, "", "", 2},
    {"40 000", "", "Label35", "pedEnviados40Diferenca", kFigureTag, 0, kBlack, "", false, "", "",
     2},
    {"Mês Anterior", "", "Label36", "lotesPedEnviadosAnterior", kFigureTag, kBold | kUnderline,
     kBlack, "Label36Click", true, "", "", 0},
    {"Loja", "", "Label37", "pedPendentes", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"40 000", "", "Label38", "pedEnviados40Anterior", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Dif. Preços", "", "Label39", "lotesPedPendentesDif", kFigureTag, kBold, kBlack, "", false, "",
     "", 1},
    {"Loja", "", "Label40", "pedPendentesDiferenca", kFigureTag, 0, kBlack, "", false, "", "", 2},
    {"40 000", "", "Label41", "pedEnviados40DiferencaAnterior", kFigureTag, 0, kBlack, "", false,
     "", "", 2},
    {"SubTotal", "", "Label42", "lotesSubtol", kFigureTag, kBold, kBlack, "", false, "", "", 0},
    {"Transferências", "", "Label43", "lotesTransferencias", kFigureTag, kBold | kUnderline, kBlack,
     "Label43Click", true, "", "", 0},
    {"Dif. Preços", "", "Label44", "transferenciasDif", kFigureTag, kBold, kBlack, "", false, "",
     "", 1},
    {"Transf. Pendêntes", "", "Label45", "transferenciasPendentes", kFigureTag, kBold, kBlack, "",
     false, "", "", 0},
    {"Dif. Preços", "", "Label46", "transferenciasPendentesDif", kFigureTag, kBold, kBlack, "",
     false, "", "", 1},
    {"SubTotal", "", "Label47", "lotesSubtotalTransf", kFigureTag, kBold, kBlack, "", false, "", "",
     0},
    {"Varençal", "", "Label48", "transfVarencal", kFigureTag, 0, kBlack, "", false, "", "", 0},
    {"Osterna", "", "Label49", "transfOsterna", kFigureTag, 0, kBlack, "", false, "", "", 0},
    {"Morené", "", "Label51", "transfMorene", kFigureTag, 0, kBlack, "", false, "", "", 0},
    {"Talv. Nova", "", "Label50", "transfTalveraNova", kFigureTag, 0, kBlack, "", false, "", "", 0},
    {"PV-Talvera", "", "Label145", "transfPvTalvera", kFigureTag, 0, kBlack, "", false, "", "", 0},
    {"Arvela", "", "Label55", "transfArvela", kFigureTag, 0, kBlack, "", false, "", "", 0},
    {"Trevane", "", "Label54", "transfTrevane", kFigureTag, 0, kBlack, "", false, "", "", 0},
    {"Pelvano", "", "Label53", "transfPelvano", kFigureTag, 0, kBlack, "", false, "", "", 0},
    {"PV-Corina", "", "Label180", "transfPvCorina", kFigureTag, 0, kBlack, "", false, "", "", 0},
    {"Festamo", "", "Label181", "transfFestamo", kFigureTag, 0, kBlack, "", false, "", "", 0},
    {"Total Geral", "", "Label52", "lotesTotalGeral", kTotalTag, kBold, kTotalBlue, "", false, "",
     "", 0},
}};

constexpr std::array<BoardRow, 3> kOutros{{
    {"Investimentos", "", "Label58", "outrosInvestimentos", kFigureTag, 0, kBlack, "", false, "",
     "", 0},
    {"Trocas", "", "Label57", "outrosTrocas", kFigureTag, 0, kBlack, "", false, "", "", 0},
    {"Despesas (NÃO)", "", "Label56", "outrosDespesasNao", kFigureTag, kBold, kBlack, "", false, "",
     "", 0},
}};

constexpr std::array<BoardRow, 25> kReceber{{
    {"Cheques", "", "Label80", "chTotal", kFigureTag, kBold, kBlack, "", false, "", "", 0},
    {"A Vencer", "", "Label79", "chVencer", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Sem Fundo", "", "Label78", "chSemFundo", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Vencidos", "", "Label77", "chVencido", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Duplicatas", "", "Label76", "dpTotal", kFigureTag, kBold, kBlack, "", false, "", "", 0},
    {"A Vencer", "", "Label75", "dpVencer", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Vencidas", "", "Label74", "dpVencido", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Promissórias", "", "Label73", "prTotal", kFigureTag, kBold, kBlack, "", false, "", "", 0},
    {"A Vencer", "", "Label72", "prVencer", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Vencidas", "", "Label71", "prVencido", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Grupo", "", "Label70", "grupoTotal", kFigureTag, kBold, kBlack, "", false, "", "", 0},
    {"Varençal", "", "Label69", "grupoVarencal", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Osterna", "", "Label68", "grupoOsterna", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Morené", "", "Label67", "grupoMorene", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Talv. Nova", "", "Label66", "grupoTalveraNova", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"PV-Talvera", "", "Label146", "grupoPvTalvera", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Arvela", "", "Label65", "grupoArvela", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Trevane", "", "Label64", "grupoDornave", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Pelvano", "", "Label63", "grupoPelvano", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"PV-Corina", "", "Label182", "grupoPvCorina", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Festamo", "", "Label183", "grupoFestamo", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Cartão de Crédito", "", "Label62", "cartaoCredito", kFigureTag, 0, kBlack, "", false, "", "",
     0},
    {"Vales", "", "Label61", "vales", kFigureTag, 0, kBlack, "", false, "", "", 0},
    {"Outros", "", "Label60", "outros", kFigureTag, 0, kBlack, "", false, "", "", 0},
    {"Total Geral", "", "Label59", "receberTotal", kTotalTag, kBold | kUnderline, kTotalBlue,
     "Label59Click", true, "", "", 0},
}};

constexpr std::array<BoardRow, 4> kMovimento{{
    {"Caixa", "", "Label82", "caixaDinheiro", kFigureTag, 0, kBlack, "", false, "", "", 0},
    {"Banco", "", "Label81", "caixaBanco", kFigureTag, 0, kBlack, "", false, "", "", 0},
    {"Total Geral", "", "Label83", "caixaTotal", kTotalTag, kBold | kUnderline, kTotalBlue,
     "Label83Click", true, "", "", 0},
    {"Antecipado", "", "Label84", "caixaAntecipado", kFigureTag, 0, kBlack, "", false, "", "", 0},
}};

constexpr std::array<BoardRow, 18> kPagar{{
    {"Fornecedor", "", "Label99", "pagarFornecedor", kFigureTag, kUnderline, kBlack, "Label99Click",
     true, "", "", 0},
    {"Outros", "", "Label98", "pagarOutros", kFigureTag, 0, kBlack, "", false, "", "", 0},
    {"Grupo", "", "Label97", "pagarGrupo", kFigureTag, kBold, kBlack, "", false, "", "", 0},
    {"Varençal", "", "Label96", "pagarVarencal", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Osterna", "", "Label95", "pagarOsterna", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Morené", "", "Label94", "pagarMorene", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Talv. Nova", "", "Label93", "pagarTalvera", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"PV-Talvera", "", "Label147", "pagarPvTalvera", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Arvela", "", "Label92", "pagarArvela", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Trevane", "", "Label91", "pagarTrevane", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Pelvano", "", "Label90", "pagarPelvano", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"PV-Corina", "", "Label184", "pagarPvCorina", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Festamo", "", "Label185", "pagarFestamo", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Cartão de Crédito", "", "Label89", "pagarCartoes", kFigureTag, 0, kBlack, "", false, "", "",
     0},
    {"Empréstimos", "", "Label88", "pagarEmprestimos", kFigureTag, kBold, kBlack, "", false, "", "",
     0},
    {"Particular", "", "Label87", "pagarParticular", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Banco", "", "Label86", "pagarBanco", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Total Geral", "", "Label85", "pagarTotalGeral", kTotalTag, kBold | kUnderline, kTotalBlue,
     "Label85Click", true, "", "", 0},
}};

constexpr std::array<BoardRow, 16> kFaturamento{{
    {"", "lFatBike", "Label100", "faturamentoBike", kFigureTag, kBold, kBlack, "", false, "lf1",
     "perFaturamentoBike", 0},
    {"", "lFatBikePecas", "Label101", "faturamentoPecasBike", kFigureTag, 0, kBlack, "", false,
     "lf2", "perFaturamentoPecasBike", 1},
    {"", "lFatBikeBorrahas", "Label102", "faturamentoBorrachasBike", kFigureTag, 0, kBlack, "",
     false, "lf3", "perFaturamentoBorrachasBike", 1},
    {"", "lFatMoto", "Label103", "faturamentoMoto", kFigureTag, kBold, kBlack, "", false, "lf4",
     "perFaturamentoMoto", 0},
    {"", "lFatMotoPecas", "Label104", "faturamentoPecasMoto", kFigureTag, 0, kBlack, "", false,
     "lf5", "perFaturamentoPecasMoto", 1},
    {"", "lFatMotoBorrachas", "Label105", "faturamentoBorrachasMoto", kFigureTag, 0, kBlack, "",
     false, "lf6", "perFaturamentoBorrachasMoto", 1},
    {"Serviços", "", "Label169", "servico1", kFigureTag, kBold, kBlack, "", false, "", "", 0},
    {"Total Loja", "", "Label106", "faturamentoLoja", kFigureTag, kBold | kUnderline, kBlack,
     "Label106Click", true, "", "", 0},
    {"Total 40 000", "", "Label107", "faturamento40", kFigureTag, kBold, kBlack, "", false, "", "",
     0},
    {"Transferencias", "", "Label139", "faturamentoDevolucoes", kFigureTag, kBold, kBlack, "",
     false, "", "", 0},
    {"Total Geral", "", "Label108", "faturamentoTotalGeral", kTotalTag, kBold, kTotalBlue, "",
     false, "lf7", "perFaturamentoTotalGeral", 0},
    {"Normal", "", "Label109", "faturamentoNo", kFigureTag, kBold, kBlack, "", false, "lf8",
     "perFaturamentoNo", 0},
    {"40 000", "", "Label110", "faturamento40", kFigureTag, kBold, kBlack, "", false, "lf9",
     "perFaturamento40", 0},
    {"50 000", "", "Label111", "faturamento50", kFigureTag, kBold, kBlack, "", false, "lf10",
     "perFaturamento50", 0},
    {"70 000", "", "Label112", "faturamento70", kFigureTag, kBold, kBlack, "", false, "lf11",
     "perFaturamento70", 0},
    {"80 000", "", "Label113", "faturamento80", kFigureTag, kBold, kBlack, "", false, "lf12",
     "perFaturamento80", 0},
}};

constexpr std::array<BoardRow, 4> kSaldoGeral{{
    {"Capital Giro", "", "Label114", "saldoGeral", kFigureTag, 0, kBlack, "", false, "", "", 0},
    {"Patrimônio", "", "Label148", "saldoPatrimonio", kFigureTag, 0, kBlack, "", false, "", "", 0},
    {"Total Geral", "", "Label149", "saldoTotal", kTotalTag, kBold | kUnderline, kTotalBlue,
     "Label85Click", true, "", "", 0},
    {"Endividamento", "", "Label115", "saldoEndividadmento", kFigureTag, kItalic, kBlack, "", false,
     "", "", 0},
}};

constexpr std::array<BoardRow, 24> kSaldos{{
    {"Líquido", "", "Label116", "saldoLiquido", kFigureTag, kBold | kUnderline, kBlack,
     "Label116Click", true, "sa1", "perSaldoLiquido", 0},
    {"Crédito", "", "Label117", "saldoCredito", kFigureTag, kUnderline, kBlack, "Label117Click",
     true, "sa2", "perSaldoCredito", 0},
    {"Serviços", "", "Label168", "servico1", kFigureTag, kUnderline, kBlack, "Label117Click", true,
     "", "", 0},
    {"Juros", "", "Label118", "saldoJuros", kFigureTag, 0, kBlack, "", false, "sa3",
     "perSaldoJuros", 0},
    {"Rend. Aplicações", "", "Label119", "saldoRendAplicacoes", kFigureTag, kBold, kBlack, "",
     false, "sa4", "perSaldoRendAplicacoes", 0},
    {"Despesas", "", "Label120", "saldoDespesasSim", kFigureTag, kUnderline, kBlack,
     "Label120Click", true, "sa5", "perSaldoDespesasSim", 0},
    {"Perdido", "", "Label121", "saldoPerdido", kFigureTag, kUnderline, kBlack, "Label121Click",
     true, "sa6", "perSaldoPerdido", 0},
    {"Dif. de Estoque", "", "Label122", "saldoDifEstoque", kFigureTag, kBold, kBlack, "", false, "",
     "", 0},
    {"Acertos Caixa", "", "Label123", "saldoAcertoCaixa", kFigureTag, 0, kBlack, "", false, "", "",
     0},
    {"Merc. Avariadas", "", "Label124", "saldoMercadoriaAvariada", kFigureTag, 0, kBlack, "", false,
     "sa7", "perSaldoMercadoriaAvariada", 0},
    {"Crédito", "", "Label125", "saldoTotalCredito", kFigureTag, 0, kBlack, "", false, "", "", 0},
    {"Débito", "", "Label126", "saldoTotalDebito", kFigureTag, 0, kBlack, "", false, "", "", 0},
    {"SubTotal", "", "Label127", "saldoSubTotal", kFigureTag, kBold, kBlack, "", false, "sa8",
     "perSaldoSubTotal", 0},
    {"Inadimplência", "", "Label128", "saldoInadimplencia", kFigureTag, 0, kBlack, "", false, "",
     "", 0},
    {"Lucro", "", "Label129", "saldoLucro", kFigureTag, 0, kBlack, "", false, "sa9",
     "perSaldoLucro", 0},
    {"Despesas Futura", "", "Label130", "saldoDespesaFuturo", kFigureTag, 0, kBlack, "", false, "",
     "", 0},
    {"Imposto Futuro", "", "Label131", "saldoImpostoFuturo", kFigureTag, 0, kBlack, "", false, "",
     "", 0},
    {"Impostos", "", "Label132", "saldoImpostos", kFigureTag, kBold, kBlack, "", false, "", "", 0},
    {"Créd. Merc.", "", "Label133", "saldoCredImpMercadorias", kFigureTag, 0, kBlack, "", false, "",
     "", 1},
    {"Déb. Merc.", "", "Label134", "saldoDebImpMercadorias", kFigureTag, 0, kBlack, "", false, "",
     "", 1},
    {"Total Frete", "", "Label135", "saldoFrete", kFigureTag, kBold, kBlack, "", false, "", "", 0},
    {"Frete (+)", "", "Label136", "saldoFreteMais", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Frete (-)", "", "Label137", "saldoFreteMenos", kFigureTag, 0, kBlack, "", false, "", "", 1},
    {"Total Geral", "", "Label138", "saldoTotalGeral", kFigureTag, kBold, kTotalBlue, "", false, "",
     "", 0},
}};

// The columns of pictures; a second section of a column starts at its own first row.
constexpr Rect kImage2{8, 1, 229, 713};
constexpr Rect kImage4{235, 1, 225, 635};
constexpr Rect kImage6{462, 1, 225, 590};
constexpr Rect kImage3{689, 1, 229, 359};
constexpr Rect kImage5{689, 361, 229, 312};
constexpr Rect kImage7{917, 1, 229, 574};
constexpr Rect kImage9{235, 649, 452, 128};

// The heading bar of a lower section is as tall as that of the section above it.
constexpr std::array<BoardSection, 10> kSections{{
    {"Estoque", kDarkGreen, "Image2", kImage2, 1, 23, 228, 0, kEstoque},
    {"Inadimplência", kRed, "Image2", kImage2, 556, 578, 228, 0, kInadimplencia},
    {"Lotes", kSlate, "Image4", kImage4, 1, 21, 457, 0, kLotes},
    {"Outros", kDarkGrey, "Image4", kImage4, 560, 580, 457, 0, kOutros},
    {"Contas a Receber", kOlive, "Image6", kImage6, 1, 21, 682, 0, kReceber},
    {"Movimento - Caixa/Banco", kBlue, "Image6", kImage6, 487, 507, 682, 0, kMovimento},
    {"Contas a Pagar", kRed, "Image3", kImage3, 1, 21, 908, 0, kPagar},
    {"Faturamento", kSlate, "Image5", kImage5, 361, 382, 908, 822, kFaturamento},
    {"Saldo Geral", kOrangeBrown, "Image7", kImage7, 1, 23, 1137, 1046, kSaldoGeral},
    {"Saldos", kPurple, "Image7", kImage7, 106, 128, 1137, 1046, kSaldos},
}};

constexpr std::array<std::string_view, 5> kStockAgeHeaders{"Fat. Mov. Estoque", "Custo Fábrica",
                                                           "%", "Faturamento", "%"};

constexpr std::array<StockAgeRow, 6> kStockAgeRows{{
    {"Total", true, "Label156", "faturamentoFabrica", "lffT", "faturamentoPercentual", "Label157",
     "faturamentoVenda", "lfvT", "", "100,00"},
    {"Faixa 10 anos", false, "Label162", "faturamentoFab10", "lff10", "faturamentoPer10",
     "Label167", "faturamentoVend10", "lfv10", "faturamentoPerVend10", ""},
    {"Faixa 7 anos", false, "Label161", "faturamentoFab7", "lff7", "faturamentoPer7", "Label166",
     "faturamentoVend7", "lfv7", "faturamentoPerVend7", ""},
    {"Faixa 4 anos", false, "Label160", "faturamentoFab4", "lff4", "faturamentoPer4", "Label165",
     "faturamentoVend4", "lfv4", "faturamentoPerVend4", ""},
    {"Faixa 3 anos", false, "Label159", "faturamentoFab3", "lff3", "faturamentoPer3", "Label164",
     "faturamentoVend3", "lfv3", "faturamentoPerVend3", ""},
    {"Faixa 2 anos", false, "Label158", "faturamentoFab2", "lff2", "faturamentoPer2", "Label163",
     "faturamentoVend2", "lfv2", "faturamentoPerVend2", ""},
}};

constexpr StockAgeTable kStockAge{"Image9", kImage9, kNavy, kStockAgeHeaders, 669, 446,
                                  524,      634,     680,   kStockAgeRows};

// Main lines start at x 693; sub-lines end at x 779.
constexpr int kProductLineWidth = 80;
constexpr int kProductSubLineWidth = 60;
constexpr Rect mainLine(int row) {
    return {693, 382 + row * kRowPitch, kProductLineWidth, kFigureHeight};
}
constexpr Rect subLine(int row) {
    return {779 - kProductSubLineWidth, 382 + row * kRowPitch, kProductSubLineWidth, kFigureHeight};
}

constexpr std::array<ProductLineLabel, 6> kProductLines{{
    {"lFatBike", "Bicicleta", "Varejo", true, false, mainLine(0)},
    {"lFatBikePecas", "Peças", "Peças", false, true, subLine(1)},
    {"lFatBikeBorrahas", "Borrachas", "Bikes", false, true, subLine(2)},
    {"lFatMoto", "Moto", "Atacado", true, false, mainLine(3)},
    {"lFatMotoPecas", "Peças", "Peças", false, true, subLine(4)},
    {"lFatMotoBorrachas", "Borrachas", "Bikes", false, true, subLine(5)},
}};

// "Pelvano", "PV-Talvera", "PV-Corina".
constexpr std::array<int, 3> kBicycleShops{1, 7, 8};

constexpr std::string_view kStockAgeSection = "Fat. Mov. Estoque";

// The static "(%)" before the debt ratio of "Saldo Geral".
constexpr std::string_view kEndividamento = "Endividamento";
constexpr int kPercentSignX = 1006;
constexpr int kPercentSignWidth = 20;

constexpr Rect valueRect(int right, int top) {
    return {right - kFigureWidth, top, kFigureWidth, kFigureHeight};
}
constexpr Rect percentRect(int right, int rowTop) {
    // Smaller than a figure: centred on the same row.
    return {right - kPercentWidth, rowTop + 1, kPercentWidth, kPercentHeight};
}

BoardLabel amount(std::string_view name, int tag, std::string_view field, std::string_view section,
                  std::string_view caption, int style, Rgb colour, Rect rect,
                  std::string_view click = {}, bool hand = false) {
    return {.name = name,
            .kind = tag == kTotalTag ? LabelKind::Total : LabelKind::Figure,
            .tag = tag,
            .field = field,
            .fixedText = {},
            .section = section,
            .caption = caption,
            .style = style,
            .colour = colour,
            .fontPx = kFigureFontPx,
            .alignRight = true,
            .rect = rect,
            .click = click,
            .handCursor = hand};
}

BoardLabel percentage(std::string_view name, std::string_view field, std::string_view fixedText,
                      std::string_view section, std::string_view caption, Rect rect) {
    return {.name = name,
            .kind = LabelKind::Percentage,
            .tag = kPercentageTag,
            .field = field,
            .fixedText = fixedText,
            .section = section,
            .caption = caption,
            .style = 0,
            .colour = kPercentPurple,
            .fontPx = kPercentFontPx,
            .alignRight = true,
            .rect = rect,
            .click = {},
            .handCursor = false};
}

std::string_view rowCaption(const BoardRow& row) {
    if (row.captionLabel.empty())
        return row.caption;
    for (const auto& line : kProductLines)
        if (line.name == row.captionLabel)
            return line.defaultCaption;
    return row.caption;
}

std::vector<BoardLabel> buildLabels() {
    std::vector<BoardLabel> labels;
    auto addSection = [&](const BoardSection& s) {
        for (std::size_t i = 0; i < s.rows.size(); ++i) {
            const BoardRow& r = s.rows[i];
            labels.push_back(amount(r.label, r.tag, r.field, s.name, rowCaption(r), r.style,
                                    r.colour, valueRect(s.valueRight, s.rowTop(int(i))), r.click,
                                    r.handCursor));
        }
    };
    const auto& age = kStockAge;
    auto addAgeColumn = [&](bool cost) {
        for (std::size_t i = 0; i < age.rows.size(); ++i) {
            const StockAgeRow& r = age.rows[i];
            labels.push_back(amount(
                cost ? r.costLabel : r.saleLabel, kFigureTag, cost ? r.costField : r.saleField,
                kStockAgeSection, r.caption, r.bold ? kBold : 0, kBlack,
                valueRect(cost ? age.costRight : age.saleRight, age.rowTop(int(i)))));
        }
    };

    // Amounts in fill order: the stock-age columns come between the two right-hand columns.
    for (std::size_t s = 0; s < kSections.size(); ++s) {
        if (kSections[s].name == "Saldo Geral") {
            addAgeColumn(true);
            addAgeColumn(false);
        }
        addSection(kSections[s]);
    }

    // Percentages in fill order: "Faturamento", the stock-age cost then sale shares, "Saldos".
    auto addPercentages = [&](const BoardSection& s) {
        for (std::size_t i = 0; i < s.rows.size(); ++i) {
            const BoardRow& r = s.rows[i];
            if (!r.percentLabel.empty())
                labels.push_back(percentage(r.percentLabel, r.percentField, {}, s.name,
                                            rowCaption(r),
                                            percentRect(s.percentRight, s.rowTop(int(i)))));
        }
    };
    for (const auto& s : kSections)
        if (s.name == "Faturamento")
            addPercentages(s);
    for (std::size_t i = 0; i < age.rows.size(); ++i)
        labels.push_back(percentage(age.rows[i].costPercentLabel, age.rows[i].costPercentField, {},
                                    kStockAgeSection, age.rows[i].caption,
                                    percentRect(age.costPercentRight, age.rowTop(int(i)))));
    for (std::size_t i = 0; i < age.rows.size(); ++i)
        labels.push_back(percentage(age.rows[i].salePercentLabel, age.rows[i].salePercentField,
                                    age.rows[i].salePercentText, kStockAgeSection,
                                    age.rows[i].caption,
                                    percentRect(age.salePercentRight, age.rowTop(int(i)))));
    for (const auto& s : kSections)
        if (s.name == "Saldos")
            addPercentages(s);

    for (const auto& line : kProductLines)
        labels.push_back({.name = line.name,
                          .kind = LabelKind::ProductLine,
                          .section = "Faturamento",
                          .caption = line.defaultCaption,
                          .style = line.bold ? kBold : 0,
                          .colour = kBlack,
                          .fontPx = kFigureFontPx,
                          .alignRight = line.alignRight,
                          .rect = line.rect});

    for (const auto& s : kSections) {
        for (std::size_t i = 0; i < s.rows.size(); ++i) {
            if (s.rows[i].caption != kEndividamento)
                continue;
            labels.push_back(
                {.name = "Label4",
                 .kind = LabelKind::Static,
                 .fixedText = "(%)",
                 .section = s.name,
                 .caption = s.rows[i].caption,
                 .colour = kBlack,
                 .fontPx = kFigureFontPx,
                 .rect = {kPercentSignX, s.rowTop(int(i)), kPercentSignWidth, kFigureHeight}});
        }
    }
    return labels;
}

} // namespace

std::span<const BoardSection> boardSections() {
    return kSections;
}

const StockAgeTable& stockAgeTable() {
    return kStockAge;
}

std::span<const ProductLineLabel> productLineLabels() {
    return kProductLines;
}

bool isBicycleShop(int storeIndex) {
    for (int shop : kBicycleShops)
        if (shop == storeIndex)
            return true;
    return false;
}

std::string_view productLineCaption(const ProductLineLabel& label, int storeIndex) {
    return isBicycleShop(storeIndex) ? label.bicycleCaption : label.defaultCaption;
}

std::span<const BoardLabel> boardLabels() {
    static const std::vector<BoardLabel> labels = buildLabels();
    return labels;
}

const BoardLabel* findBoardLabel(std::string_view name) {
    for (const auto& label : boardLabels())
        if (label.name == name)
            return &label;
    return nullptr;
}

} // namespace lumeto::resources
