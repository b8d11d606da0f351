/*
 * Holds the board's fixed layout as compile-time tables and flattens them into one list of labels,
 * with a name, a rectangle, a style and a data field where they have one. Rows are written with a
 * small chaining builder, grouped into sections, and placed from the section's right edges and row
 * tops. buildLabels walks these tables in fill order, so the order of sections and rows is part of
 * the result. The list is built on the first call of boardLabels and shared from then on, while
 * the other accessors return views of the tables themselves. Captions that depend on the store are
 * not in the list and come from productLineCaption.
 */
#include "resources/BoardLayout.h"

#include <array>
#include <vector>

namespace lumeto::resources {

namespace {

// Colours of the sections and of the stock-age table. Two are shared: kRed serves "Inadimplência"
// and "Contas a Pagar", and kSlate serves "Lotes" and "Faturamento", so changing one recolours
// both places.
constexpr Rgb kDarkGreen{0, 100, 0};
constexpr Rgb kRed{192, 0, 0};
constexpr Rgb kSlate{70, 90, 110};
constexpr Rgb kDarkGrey{80, 80, 80};
constexpr Rgb kOlive{110, 110, 0};
constexpr Rgb kBlue{0, 70, 160};
constexpr Rgb kOrangeBrown{180, 95, 20};
constexpr Rgb kPurple{100, 40, 130};
constexpr Rgb kNavy{0, 0, 110};

// One row of the board table, written as a sentence:
//   row("Entradas", "Label3", "estoqueEntradas").underlined().opens("Label3Click")
// is a plain black figure unless a step says otherwise.
struct Row : BoardRow {
    // Like the other steps, works on a copy and returns it, which lets the calls chain inside
    // constant expressions. The style steps add their bit with OR, so bold().underlined() and
    // underlined().bold() give the same row.
    constexpr Row bold() const {
        Row r = *this;
        r.style |= kBold;
        return r;
    }
    constexpr Row italic() const {
        Row r = *this;
        r.style |= kItalic;
        return r;
    }
    constexpr Row underlined() const {
        Row r = *this;
        r.style |= kUnderline;
        return r;
    }
    // A total (not cleared, not turned red) in its own colour.
    constexpr Row total(Rgb c) const {
        // The tag matters beyond the colour: amount() turns kTotalTag into LabelKind::Total. The
        // colour is simply overwritten, so a later coloured() in the same chain would win.
        Row r = *this;
        r.tag = kTotalTag;
        r.colour = c;
        return r;
    }
    constexpr Row coloured(Rgb c) const {
        // Changes the colour and leaves the tag alone, so the row stays an ordinary figure. The
        // last row of "Saldos" uses this to look like a total while still being handled as a
        // figure.
        Row r = *this;
        r.colour = c;
        return r;
    }
    // A link to the detail of that click handler, with the hand cursor.
    constexpr Row opens(std::string_view handler) const {
        // Does not underline the text; rows that should look like links call underlined() as well.
        // Several rows may name the same handler, so a handler's name need not match the row's own
        // label: Label140 opens "Label3Click".
        Row r = *this;
        r.click = handler;
        r.handCursor = true;
        return r;
    }
    constexpr Row withPercent(std::string_view label, std::string_view field) const {
        // Sets the second label of the row, the one for its percentage. buildLabels makes such
        // labels just for the sections "Faturamento" and "Saldos"; in another section these two
        // values would stay in the table without producing a label.
        Row r = *this;
        r.percentLabel = label;
        r.percentField = field;
        return r;
    }
    constexpr Row indented(int level) const {
        // The level stays in the row and is not copied into the BoardLabel, so a reader that needs
        // the indentation has to take it from boardSections().
        Row r = *this;
        r.level = level;
        return r;
    }
};

// A row captioned by its text; a row captioned by a product-line link label.
constexpr Row row(std::string_view caption, std::string_view label, std::string_view field) {
    // The inner braces fill the BoardRow base by position, so the values must follow the order of
    // its members. Row adds no data of its own, and storing it in an array of BoardRow therefore
    // loses nothing.
    return {{caption, "", label, field, kFigureTag, 0, kBlack, "", false, "", "", 0}};
}
constexpr Row line(std::string_view captionLabel, std::string_view label, std::string_view field) {
    // Leaves the caption empty and stores the name of the link label instead. rowCaption resolves
    // that name later; code that reads the row directly sees an empty caption.
    return {{"", captionLabel, label, field, kFigureTag, 0, kBlack, "", false, "", "", 0}};
}

// Rows of each section in board order.
constexpr std::array<BoardRow, 29> kEstoque{{
    row("Entradas", "Label3", "estoqueEntradas").underlined().opens("Label3Click"),
    row("Moto", "Label140", "estoqueEntradasMoto").underlined().opens("Label3Click").indented(1),
    row("Bike", "Label142", "estoqueEntradasBike").underlined().opens("Label3Click").indented(1),
    row("Ajustes", "Label5", "estoqueAjustes").underlined().opens("Label5Click"),
    row("Devoluções", "Label7", "estoqueDevolucoes").underlined().opens("Label7Click"),
    row("Vendas", "Label6", "estoqueVendas").bold().underlined().opens("Label6Click"),
    row("Loja", "Label11", "estoqueVendasLoja").indented(1),
    // The store's sales lines open the sales rows.
    row("Moto", "Label143", "estoqueVendasLojaMoto")
        .italic()
        .underlined()
        .opens("Label6Click")
        .indented(2),
    row("Bike", "Label144", "estoqueVendasLojaBike")
        .italic()
        .underlined()
        .opens("Label6Click")
        .indented(2),
    row("40 000", "Label10", "estoqueVendas40").indented(1),
    row("Transferências", "Label9", "estoqueTransferencias").underlined().opens("Label9Click"),
    row("Trocas", "Label8", "estoqueTrocas").underlined().opens("Label8Click"),
    row("Cálculos", "Label15", "estoqueCalculos").underlined().opens("Label15Click"),
    row("Merc. Avariadas", "Label14", "SALDOMERCADORIAAVARIADA").underlined().opens("Label14Click"),
    row("SubTotal", "Label13", "estoqueSubTotal").bold(),
    row("Bicicleta", "Label12", "estoqueBike").bold(),
    row("Peças", "Label19", "estoqueBikePecas").indented(1),
    row("Borrachas", "Label18", "estoqueBikeBorrachas").indented(1),
    row("Moto", "Label17", "estoqueMoto").bold(),
    row("Peças", "Label16", "estoqueMotoPecas").indented(1),
    row("Borrachas", "Label22", "estoqueMotoBorrachas").indented(1),
    row("Mov. Estoque", "Label150", "estoqueMovEstoque").bold(),
    row("Faixa 10 anos", "Label151", "estoqueFaixa10").indented(1),
    row("Faixa 7 anos", "Label152", "estoqueFaixa7").indented(1),
    row("Faixa 4 anos", "Label153", "estoqueFaixa4").indented(1),
    row("Faixa 3 anos", "Label154", "estoqueFaixa3").indented(1),
    row("Faixa 2 anos", "Label155", "estoqueFaixa2").indented(1),
    row("Total Geral", "Label21", "estoqueTotal")
        .bold()
        .underlined()
        .total(kTotalBlue)
        .opens("Label21Click"),
    row("Total 40 000", "Label20", "estoque40").bold(),
}};

// The array sizes are written by hand in all these tables. One row too many fails to compile, but
// one too few compiles and leaves an empty row at the end, which buildLabels would turn into a
// label without a name. Change the number together with the rows.
constexpr std::array<BoardRow, 7> kInadimplencia{{
    row("Cheques", "Label29", "inadimplenciaCheques"),
    row("Duplicatas", "Label28", "inadimplenciaDuplicatas"),
    row("Promissórias", "Label27", "inadimplenciaPromissorias"),
    row("Total Geral", "Label26", "inadimplenciaTotal")
        .bold()
        .underlined()
        .total(kTotalLightBlue)
        .opens("Label26Click"),
    row("Receb. no Mês", "Label25", "inadimplenciaRecebido").bold(),
    row("Saldo Geral", "Label24", "inadimplenciaSaldoGeral").bold().total(kTotalLightBlue),
    row("Últ. 6 meses", "Label23", "inadimplenciaUltAno").bold(),
}};

// Indentation runs two deep here: "Dif. Preços" is at level 1 under its month and its own split
// into "Loja" and "40 000" at level 2. The ten shops near the end appear in the same order in
// kReceber and kPagar, so a new shop needs a row in all three tables.
constexpr std::array<BoardRow, 29> kLotes{{
    row("Mês Corrente", "Label30", "lotesPedEnviados").bold().underlined().opens("Label30Click"),
    row("Loja", "Label31", "pedEnviados").indented(1),
    row("40 000", "Label32", "pedEnviados40").indented(1),
    row("Dif. Preços", "Label33", "lotesPedEnviadosDif").bold().indented(1),
    row("Loja", "Label34", "pedEnviadosDiferenca").indented(2),
    row("40 000", "Label35", "pedEnviados40Diferenca").indented(2),
    row("Mês Anterior", "Label36", "lotesPedEnviadosAnterior")
        .bold()
        .underlined()
        .opens("Label36Click"),
    row("Loja", "Label37", "pedPendentes").indented(1),
    row("40 000", "Label38", "pedEnviados40Anterior").indented(1),
    row("Dif. Preços", "Label39", "lotesPedPendentesDif").bold().indented(1),
    row("Loja", "Label40", "pedPendentesDiferenca").indented(2),
    row("40 000", "Label41", "pedEnviados40DiferencaAnterior").indented(2),
    row("SubTotal", "Label42", "lotesSubtol").bold(),
    row("Transferências", "Label43", "lotesTransferencias")
        .bold()
        .underlined()
        .opens("Label43Click"),
    row("Dif. Preços", "Label44", "transferenciasDif").bold().indented(1),
    row("Transf. Pendêntes", "Label45", "transferenciasPendentes").bold(),
    row("Dif. Preços", "Label46", "transferenciasPendentesDif").bold().indented(1),
    row("SubTotal", "Label47", "lotesSubtotalTransf").bold(),
    row("Varençal", "Label48", "transfVarencal"),
    row("Osterna", "Label49", "transfOsterna"),
    row("Morené", "Label51", "transfMorene"),
    row("Talv. Nova", "Label50", "transfTalveraNova"),
    row("PV-Talvera", "Label145", "transfPvTalvera"),
    row("Arvela", "Label55", "transfArvela"),
    row("Trevane", "Label54", "transfTrevane"),
    row("Pelvano", "Label53", "transfPelvano"),
    row("PV-Corina", "Label180", "transfPvCorina"),
    row("Festamo", "Label181", "transfFestamo"),
    row("Total Geral", "Label52", "lotesTotalGeral").bold().total(kTotalBlue),
}};

// Shares the picture Image4 with "Lotes" and starts at its own first row, 580. Rows added to
// "Lotes" do not push this section down, so its starting values must be moved by hand.
constexpr std::array<BoardRow, 3> kOutros{{
    row("Investimentos", "Label58", "outrosInvestimentos"),
    row("Trocas", "Label57", "outrosTrocas"),
    row("Despesas (NÃO)", "Label56", "outrosDespesasNao").bold(),
}};

// The position of a shop among the "Grupo" rows is not its store index: "Pelvano" is the eighth
// shop here but has index 1 in kBicycleShops.
constexpr std::array<BoardRow, 25> kReceber{{
    row("Cheques", "Label80", "chTotal").bold(),
    row("A Vencer", "Label79", "chVencer").indented(1),
    row("Sem Fundo", "Label78", "chSemFundo").indented(1),
    row("Vencidos", "Label77", "chVencido").indented(1),
    row("Duplicatas", "Label76", "dpTotal").bold(),
    row("A Vencer", "Label75", "dpVencer").indented(1),
    row("Vencidas", "Label74", "dpVencido").indented(1),
    row("Promissórias", "Label73", "prTotal").bold(),
    row("A Vencer", "Label72", "prVencer").indented(1),
    row("Vencidas", "Label71", "prVencido").indented(1),
    row("Grupo", "Label70", "grupoTotal").bold(),
    row("Varençal", "Label69", "grupoVarencal").indented(1),
    row("Osterna", "Label68", "grupoOsterna").indented(1),
    row("Morené", "Label67", "grupoMorene").indented(1),
    row("Talv. Nova", "Label66", "grupoTalveraNova").indented(1),
    row("PV-Talvera", "Label146", "grupoPvTalvera").indented(1),
    row("Arvela", "Label65", "grupoArvela").indented(1),
    row("Trevane", "Label64", "grupoDornave").indented(1),
    row("Pelvano", "Label63", "grupoPelvano").indented(1),
    row("PV-Corina", "Label182", "grupoPvCorina").indented(1),
    row("Festamo", "Label183", "grupoFestamo").indented(1),
    row("Cartão de Crédito", "Label62", "cartaoCredito"),
    row("Vales", "Label61", "vales"),
    row("Outros", "Label60", "outros"),
    row("Total Geral", "Label59", "receberTotal")
        .bold()
        .underlined()
        .total(kTotalBlue)
        .opens("Label59Click"),
}};

// Shares Image6 with "Contas a Receber", whose rows start at 21 while these start at 507. The two
// heights are independent, so a longer list above could run into this one.
constexpr std::array<BoardRow, 4> kMovimento{{
    row("Caixa", "Label82", "caixaDinheiro"),
    row("Banco", "Label81", "caixaBanco"),
    row("Total Geral", "Label83", "caixaTotal")
        .bold()
        .underlined()
        .total(kTotalBlue)
        .opens("Label83Click"),
    row("Antecipado", "Label84", "caixaAntecipado"),
}};

// The captions repeat those of kReceber, such as "Grupo" and "Cartão de Crédito", but labels and
// fields differ. A caption identifies a row only together with its section.
constexpr std::array<BoardRow, 18> kPagar{{
    row("Fornecedor", "Label99", "pagarFornecedor").underlined().opens("Label99Click"),
    row("Outros", "Label98", "pagarOutros"),
    row("Grupo", "Label97", "pagarGrupo").bold(),
    row("Varençal", "Label96", "pagarVarencal").indented(1),
    row("Osterna", "Label95", "pagarOsterna").indented(1),
    row("Morené", "Label94", "pagarMorene").indented(1),
    row("Talv. Nova", "Label93", "pagarTalvera").indented(1),
    row("PV-Talvera", "Label147", "pagarPvTalvera").indented(1),
    row("Arvela", "Label92", "pagarArvela").indented(1),
    row("Trevane", "Label91", "pagarTrevane").indented(1),
    row("Pelvano", "Label90", "pagarPelvano").indented(1),
    row("PV-Corina", "Label184", "pagarPvCorina").indented(1),
    row("Festamo", "Label185", "pagarFestamo").indented(1),
    row("Cartão de Crédito", "Label89", "pagarCartoes"),
    row("Empréstimos", "Label88", "pagarEmprestimos").bold(),
    row("Particular", "Label87", "pagarParticular").indented(1),
    row("Banco", "Label86", "pagarBanco").indented(1),
    row("Total Geral", "Label85", "pagarTotalGeral")
        .bold()
        .underlined()
        .total(kTotalBlue)
        .opens("Label85Click"),
}};

// The first six rows must stay first and in this order. Their captions are separate labels with
// fixed rectangles in kProductLines, so a row inserted above them would move the figures but not
// the captions. The field faturamento40 feeds both Label107 and Label110, which means a field can
// belong to more than one label.
constexpr std::array<BoardRow, 16> kFaturamento{{
    line("lFatBike", "Label100", "faturamentoBike").bold().withPercent("lf1", "perFaturamentoBike"),
    line("lFatBikePecas", "Label101", "faturamentoPecasBike")
        .withPercent("lf2", "perFaturamentoPecasBike")
        .indented(1),
    line("lFatBikeBorrahas", "Label102", "faturamentoBorrachasBike")
        .withPercent("lf3", "perFaturamentoBorrachasBike")
        .indented(1),
    line("lFatMoto", "Label103", "faturamentoMoto").bold().withPercent("lf4", "perFaturamentoMoto"),
    line("lFatMotoPecas", "Label104", "faturamentoPecasMoto")
        .withPercent("lf5", "perFaturamentoPecasMoto")
        .indented(1),
    line("lFatMotoBorrachas", "Label105", "faturamentoBorrachasMoto")
        .withPercent("lf6", "perFaturamentoBorrachasMoto")
        .indented(1),
    row("Serviços", "Label169", "servico1").bold(),
    row("Total Loja", "Label106", "faturamentoLoja").bold().underlined().opens("Label106Click"),
    row("Total 40 000", "Label107", "faturamento40").bold(),
    row("Transferencias", "Label139", "faturamentoDevolucoes").bold(),
    row("Total Geral", "Label108", "faturamentoTotalGeral")
        .bold()
        .total(kTotalBlue)
        .withPercent("lf7", "perFaturamentoTotalGeral"),
    row("Normal", "Label109", "faturamentoNo").bold().withPercent("lf8", "perFaturamentoNo"),
    row("40 000", "Label110", "faturamento40").bold().withPercent("lf9", "perFaturamento40"),
    row("50 000", "Label111", "faturamento50").bold().withPercent("lf10", "perFaturamento50"),
    row("70 000", "Label112", "faturamento70").bold().withPercent("lf11", "perFaturamento70"),
    row("80 000", "Label113", "faturamento80").bold().withPercent("lf12", "perFaturamento80"),
}};

// buildLabels finds the row "Endividamento" by its exact caption and sets the static "(%)" beside
// it, so the text here and kEndividamento must change together.
constexpr std::array<BoardRow, 4> kSaldoGeral{{
    row("Capital Giro", "Label114", "saldoGeral"),
    row("Patrimônio", "Label148", "saldoPatrimonio"),
    row("Total Geral", "Label149", "saldoTotal")
        .bold()
        .underlined()
        .total(kTotalBlue)
        .opens("Label85Click"),
    row("Endividamento", "Label115", "saldoEndividadmento").italic(),
}};

// "Crédito" occurs twice, as Label117 and Label125, so the label name is the key and not the
// caption. The field servico1 is shown here by Label168 and in "Faturamento" by Label169, so
// filling has to reach both.
constexpr std::array<BoardRow, 24> kSaldos{{
    row("Líquido", "Label116", "saldoLiquido")
        .bold()
        .underlined()
        .opens("Label116Click")
        .withPercent("sa1", "perSaldoLiquido"),
    row("Crédito", "Label117", "saldoCredito")
        .underlined()
        .opens("Label117Click")
        .withPercent("sa2", "perSaldoCredito"),
    row("Serviços", "Label168", "servico1").underlined().opens("Label117Click"),
    row("Juros", "Label118", "saldoJuros").withPercent("sa3", "perSaldoJuros"),
    row("Rend. Aplicações", "Label119", "saldoRendAplicacoes")
        .bold()
        .withPercent("sa4", "perSaldoRendAplicacoes"),
    row("Despesas", "Label120", "saldoDespesasSim")
        .underlined()
        .opens("Label120Click")
        .withPercent("sa5", "perSaldoDespesasSim"),
    row("Perdido", "Label121", "saldoPerdido")
        .underlined()
        .opens("Label121Click")
        .withPercent("sa6", "perSaldoPerdido"),
    row("Dif. de Estoque", "Label122", "saldoDifEstoque").bold(),
    row("Acertos Caixa", "Label123", "saldoAcertoCaixa"),
    row("Merc. Avariadas", "Label124", "saldoMercadoriaAvariada")
        .withPercent("sa7", "perSaldoMercadoriaAvariada"),
    row("Crédito", "Label125", "saldoTotalCredito"),
    row("Débito", "Label126", "saldoTotalDebito"),
    row("SubTotal", "Label127", "saldoSubTotal").bold().withPercent("sa8", "perSaldoSubTotal"),
    row("Inadimplência", "Label128", "saldoInadimplencia"),
    row("Lucro", "Label129", "saldoLucro").withPercent("sa9", "perSaldoLucro"),
    row("Despesas Futura", "Label130", "saldoDespesaFuturo"),
    row("Imposto Futuro", "Label131", "saldoImpostoFuturo"),
    row("Impostos", "Label132", "saldoImpostos").bold(),
    row("Créd. Merc.", "Label133", "saldoCredImpMercadorias").indented(1),
    row("Déb. Merc.", "Label134", "saldoDebImpMercadorias").indented(1),
    row("Total Frete", "Label135", "saldoFrete").bold(),
    row("Frete (+)", "Label136", "saldoFreteMais").indented(1),
    row("Frete (-)", "Label137", "saldoFreteMenos").indented(1),
    row("Total Geral", "Label138", "saldoTotalGeral").bold().coloured(kTotalBlue),
}};

// The columns of pictures; a second section of a column starts at its own first row.
constexpr Rect kImage2{8, 1, 229, 713};
// Rectangles are x, y, width, height. The right edges used for the figures lie inside these
// pictures: this one ends at 235 + 225 = 460 and its figures end at 457. Moving a picture means
// moving the edges and row tops in kSections too.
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

// Headings from left to right: the table's name, then an amount and its share for cost, then an
// amount and its share for sale.
constexpr std::array<std::string_view, 5> kStockAgeHeaders{"Fat. Mov. Estoque", "Custo Fábrica",
                                                           "%", "Faturamento", "%"};

// The first row is the one whose sale share has no field: it carries the fixed text "100,00"
// instead. The other rows have a field and no fixed text. Its cost share is still read from a
// field.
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

// The right edges 446, 524, 634 and 680 lie inside kImage9, which spans x from 235 to 235 + 452 =
// 687.
constexpr StockAgeTable kStockAge{"Image9", kImage9, kNavy, kStockAgeHeaders, 669, 446,
                                  524,      634,     680,   kStockAgeRows};

// Main lines start at x 693; sub-lines end at x 779.
constexpr int kProductLineWidth = 80;
constexpr int kProductSubLineWidth = 60;
// 382 is the first row's top of "Faturamento" in kSections, repeated here so that the caption
// lines up with its figure. If that section moves, both functions must follow.
constexpr Rect mainLine(int row) {
    return {693, 382 + row * kRowPitch, kProductLineWidth, kFigureHeight};
}
// Works back from the right edge: 779 - 60 gives x 719. The sub-lines are aligned right, so
// changing the width moves their left side and keeps the text ending at 779.
constexpr Rect subLine(int row) {
    return {779 - kProductSubLineWidth, 382 + row * kRowPitch, kProductSubLineWidth, kFigureHeight};
}

// The names must equal the caption names given to line() in kFaturamento, letter for letter,
// because rowCaption matches on them. The row numbers 0 to 5 are likewise the positions of those
// rows in that table.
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

// Section name given to the stock-age labels. It is not an entry of kSections, so searching
// boardSections() for it finds nothing; the data is in stockAgeTable().
constexpr std::string_view kStockAgeSection = "Fat. Mov. Estoque";

// The static "(%)" before the debt ratio of "Saldo Geral".
constexpr std::string_view kEndividamento = "Endividamento";
// The sign covers x 1006 to 1026, well left of the right edge 1137 where the debt ratio ends.
constexpr int kPercentSignX = 1006;
constexpr int kPercentSignWidth = 20;

// Takes the right edge because figures are aligned right: numbers of different length then end in
// one column.
constexpr Rect valueRect(int right, int top) {
    return {right - kFigureWidth, top, kFigureWidth, kFigureHeight};
}
constexpr Rect percentRect(int right, int rowTop) {
    // Smaller than a figure: centred on the same row.
    return {right - kPercentWidth, rowTop + 1, kPercentWidth, kPercentHeight};
}

// The kind follows from the tag, so the two cannot disagree: kTotalTag gives a Total, and other
// tags give a Figure. The last two parameters default to a label that cannot be clicked.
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

// Expects either a field or a fixed text, with the other one empty. Percentages take neither style
// nor click handler from their row, so a bold link such as "Líquido" still has a plain share
// beside it.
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

// Gives the caption to store in a label. For "lFatMoto" it searches kProductLines and returns the
// default caption of the fourth entry. A name that is not found falls back to the row's own
// caption, which is empty for rows made by line().
std::string_view rowCaption(const BoardRow& row) {
    if (row.captionLabel.empty())
        return row.caption;
    for (const auto& line : kProductLines)
        if (line.name == row.captionLabel)
            return line.defaultCaption;
    return row.caption;
}

// Produces 211 labels from the present tables: 171 amounts, 33 percentages, 6 product lines and
// the one static sign. Names and texts are views of string literals, so the labels stay valid
// without owning any characters.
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
    // Called once for cost and once for sale, so that the six cost amounts come before the six
    // sale amounts instead of alternating row by row.
    auto addAgeColumn = [&](bool cost) {
        for (std::size_t i = 0; i < age.rows.size(); ++i) {
            const StockAgeRow& r = age.rows[i];
            // The "Total" row is bold but keeps kFigureTag, so it counts as a figure and not as a
            // Total.
            labels.push_back(amount(
                cost ? r.costLabel : r.saleLabel, kFigureTag, cost ? r.costField : r.saleField,
                kStockAgeSection, r.caption, r.bold ? kBold : 0, kBlack,
                valueRect(cost ? age.costRight : age.saleRight, age.rowTop(int(i)))));
        }
    };

    // Amounts in fill order: the stock-age columns come between the two right-hand columns.
    for (std::size_t s = 0; s < kSections.size(); ++s) {
        // The place is found by section name. Renaming "Saldo Geral" in kSections without changing
        // this text would drop all twelve stock-age amounts without an error; the same holds for
        // the two names compared below, which select the percentages.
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
            // A skipped row still counts in i, which keeps the shares level with their figures. In
            // "Saldos" the row "Serviços" at index 2 has none, and "sa3" is therefore placed at
            // index 3, beside "Juros".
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
    // Both the field and the fixed text are passed on. For "Total" that is an empty field and
    // "100,00"; for the age bands it is a field and an empty text.
    for (std::size_t i = 0; i < age.rows.size(); ++i)
        labels.push_back(percentage(age.rows[i].salePercentLabel, age.rows[i].salePercentField,
                                    age.rows[i].salePercentText, kStockAgeSection,
                                    age.rows[i].caption,
                                    percentRect(age.salePercentRight, age.rowTop(int(i)))));
    for (const auto& s : kSections)
        if (s.name == "Saldos")
            addPercentages(s);

    // These labels hold the default captions, since the list is built once for all stores. A
    // caller showing a bicycle shop has to ask productLineCaption for the text.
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
            // Compares the raw caption, not the result of rowCaption. One row matches at present;
            // a second row with this caption would create another "Label4", and findBoardLabel
            // would return just the first.
            if (s.rows[i].caption != kEndividamento)
                continue;
            // Members left out here take their defaults, so the sign has no field to fill and no
            // click handler.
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

// The view refers to a table with static lifetime, so callers may keep it; nothing is copied.
std::span<const BoardSection> boardSections() {
    return kSections;
}

const StockAgeTable& stockAgeTable() {
    return kStockAge;
}

std::span<const ProductLineLabel> productLineLabels() {
    return kProductLines;
}

// The index is compared with a short list and not checked against a range: 7 gives true, while 2
// or a negative number gives false.
bool isBicycleShop(int storeIndex) {
    for (int shop : kBicycleShops)
        if (shop == storeIndex)
            return true;
    return false;
}

// The store is looked up again on each call, so the caption follows a change of store as soon as
// the caller asks again. An index outside the list gets the default caption.
std::string_view productLineCaption(const ProductLineLabel& label, int storeIndex) {
    return isBicycleShop(storeIndex) ? label.bicycleCaption : label.defaultCaption;
}

std::span<const BoardLabel> boardLabels() {
    // A local static is initialised once, on the first call, even when several threads arrive
    // together. The vector is const, so spans and pointers into it hold until the program ends.
    static const std::vector<BoardLabel> labels = buildLabels();
    return labels;
}

// Compares names exactly, with case, and returns the first match in list order. An unknown or
// empty name gives nullptr, so callers must test the result. The search is linear over the whole
// list.
const BoardLabel* findBoardLabel(std::string_view name) {
    for (const auto& label : boardLabels())
        if (label.name == name)
            return &label;
    return nullptr;
}

} // namespace lumeto::resources
