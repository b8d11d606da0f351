/*
 * Builds the trial balance page in code: constant tables describe the blocks and their rows, and
 * frxReport1Template() turns them into named memos at positions in millimetres. The title and
 * footer go in first, then addBlock() lays each block into one of five columns as a heading above
 * a stack of caption, percentage and figure cells. The figures put in here are placeholders. A
 * later filling finds its memos by name, so a value or percentage memo renamed here must be
 * renamed in the copy list too.
 */
#include "report/TrialBalanceTemplate.h"

#include <optional>
#include <span>
#include <string>

namespace lumeto::report {

using namespace lumeto::reporting;

namespace {

// Looks of a row, combined with |.
enum Look : unsigned {
    // Each look below is one bit, so a row can carry several: Bold | SubRow | Grey is 1 + 4 + 8 =
    // 13. Plain sets none: regular black type, caption on the left, no stripe.
    Plain = 0,
    Bold = 1,
    Italic = 2,
    SubRow = 4, // caption right-aligned in its cell
    // Set by hand on each row and not worked out from its position, so a row inserted in the
    // middle calls for new flags on the rows below it if the stripes are to alternate.
    Grey = 8,   // striped row
    // A percentage cell stays purple whatever this says. Filling gives the figure the colour of
    // its board label, so from then on the navy holds for the caption alone.
    Navy = 16,  // navy text in both cells
};

// One line of a block. The caption memo keeps the text given here, while the value and percentage
// memos are targets of the copy list. The names alone do not tell which is which: R23 and C5 are
// the captions of two "Total Geral" rows, whose figures are R22 and C3.
struct Row {
    const char* caption;
    const char* captionMemo;
    const char* valueMemo;
    // Read only in columns 4 and 5; a name given to a row of columns 1 to 3 would get no memo, and
    // a copy entry for it would have no target.
    const char* percentMemo; // nullptr: no percentage
    unsigned look;
};

// A heading with its rows. The y is the top of the heading and is fixed by hand, so a block does
// not move when the one above it grows. Estoque has 23 rows and ends at 19.4 + 24 * 4 = 115.4;
// Inadimplência starts at 119.3, so one more row in Estoque would already run into it.
struct Block {
    const char* heading;
    const char* headingMemo;
    int column; // 1 to 5
    double y;
    std::span<const Row> rows;
};

// x and width of each kind of cell per column; percentages only in 4 and 5.
struct Column {
    // The heading reaches from the caption's left edge to the figure's right edge, so these widths
    // change together: in column 4, 160.7 + 50.0 and 190.7 + 20.0 both give 210.7. A percentWidth
    // of 0 marks a column without percentage cells.
    double captionX, captionWidth;
    double percentX, percentWidth;
    double figureX, figureWidth;
    double headingWidth;
};

// Column 2's caption cell takes 3 mm of its figure cell so that its widest
// caption, "Transf. Pendêntes" in bold, is not cut; the figures still fit.
constexpr Column columns[] = {
    {4.0, 18.0, 0, 0, 22.0, 27.0, 45.0},          {56.8, 22.0, 0, 0, 78.8, 23.0, 45.0},
    {108.9, 20.0, 0, 0, 128.9, 25.0, 45.0},       {160.7, 20.0, 180.6, 10.0, 190.7, 20.0, 50.0},
    {217.3, 21.0, 238.3, 7.0, 245.3, 22.0, 50.0},
};

// In millimetres, for headings as well as rows: a block of n rows is (n + 1) * 4 high.
constexpr double rowHeight = 4.0;
constexpr const char* narrow = "Arial Narrow";

// "Estoque"
constexpr Row rowsEstoque[] = {
    {"Entradas", "Memo7", "Memo27", nullptr, Plain},
    {"Moto", "Memo220", "Memo222", nullptr, SubRow | Grey},
    {"Bike", "Memo221", "Memo223", nullptr, SubRow},
    {"Ajustes", "Memo8", "Memo28", nullptr, Grey},
    {"Devoluções", "Memo9", "Memo29", nullptr, Plain},
    {"Vendas", "Memo10", "Memo30", nullptr, Bold | Grey},
    {"Loja", "Memo11", "Memo31", nullptr, Bold | SubRow},
    {"Moto", "Memo224", "Memo226", nullptr, Italic | SubRow | Grey},
    {"Bike", "Memo225", "Memo227", nullptr, Italic | SubRow},
    {"40 000", "Memo12", "Memo32", nullptr, SubRow | Grey},
    {"Transferências", "Memo13", "Memo33", nullptr, Plain},
    {"Trocas", "Memo14", "Memo34", nullptr, Grey},
    {"Cálculos", "Memo15", "Memo35", nullptr, Plain},
    {"Merc. avariadas", "Memo16", "Memo36", nullptr, Grey},
    {"SubTotal", "Memo17", "Memo37", nullptr, Bold},
    {"Bicicleta", "Memo18", "Memo38", nullptr, Bold | Grey},
    {"Peças", "Memo20", "Memo39", nullptr, SubRow},
    {"Borrachas", "Memo22", "Memo40", nullptr, SubRow | Grey},
    {"Moto", "Memo21", "Memo41", nullptr, Bold},
    {"Peças", "Memo19", "Memo181", nullptr, SubRow | Grey},
    {"Borrachas", "Memo23", "Memo43", nullptr, SubRow},
    {"Total Geral", "Memo26", "Memo46", nullptr, Bold | Grey | Navy},
    {"Total 40 000", "Memo25", "Memo45", nullptr, Bold},
};

// "Inadimplência"
constexpr Row rowsInadimplencia[] = {
    {"Cheques", "Memo51", "Memo58", nullptr, SubRow},
    {"Duplicatas", "Memo52", "Memo59", nullptr, SubRow | Grey},
    {"Promissórias", "Memo53", "Memo60", nullptr, SubRow},
    {"Total Geral", "Memo54", "Memo61", nullptr, Bold | Grey},
    {"Receb. no Mês", "Memo55", "Memo62", nullptr, Plain},
    {"Saldo Geral", "Memo56", "Memo63", nullptr, Bold | Grey},
    {"Últ. 6 meses", "Memo57", "Memo64", nullptr, Plain},
};

// "Lotes"
constexpr Row rowsLotes[] = {
    {"Mês Corrente", "Memo66", "L1", nullptr, Bold},
    {"Loja", "Memo67", "L2", nullptr, SubRow | Grey},
    {"40 000", "Memo68", "L3", nullptr, SubRow},
    {"Dif. Preços", "Memo69", "L4", nullptr, Bold | Italic | Grey},
    {"Loja", "Memo70", "L5", nullptr, SubRow},
    {"40 000", "Memo71", "L6", nullptr, SubRow | Grey},
    {"Mês Anterior", "Memo72", "L7", nullptr, Bold},
    {"Loja", "Memo73", "L8", nullptr, SubRow | Grey},
    {"40 000", "Memo74", "L9", nullptr, SubRow},
    {"Dif. Preços", "Memo75", "L10", nullptr, Bold | Italic | Grey},
    {"Loja", "Memo85", "L11", nullptr, SubRow},
    {"40 000", "Memo86", "L12", nullptr, SubRow | Grey},
    {"SubTotal", "Memo76", "L13", nullptr, Bold},
    {"Transferências", "Memo77", "L14", nullptr, Bold | Grey},
    {"Dif. Preços", "Memo78", "L15", nullptr, Bold | Italic | SubRow},
    {"Transf. Pendêntes", "Memo79", "L16", nullptr, Bold | Grey},
    {"Dif. Preços", "Memo80", "L17", nullptr, Bold | SubRow},
    {"SubTotal", "Memo81", "L18", nullptr, Bold | Grey},
    {"Varençal", "Memo82", "L19", nullptr, SubRow},
    {"Osterna", "Memo83", "L20", nullptr, SubRow | Grey},
    {"Morené", "Memo84", "L21", nullptr, SubRow},
    {"Talv.Nova", "Memo103", "L22", nullptr, SubRow | Grey},
    {"PV-Talvera", "Memo228", "L27", nullptr, SubRow},
    {"Arvela", "Memo106", "L23", nullptr, SubRow | Grey},
    {"Trevane", "Memo107", "L24", nullptr, SubRow},
    {"Pelvano", "Memo111", "L25", nullptr, SubRow | Grey},
    {"Total Geral", "Memo113", "L26", nullptr, Bold | Navy},
};

// "Outros"
constexpr Row rowsOutros[] = {
    {"Investimentos", "Memo88", "Memo91", nullptr, Plain},
    {"Trocas", "Memo89", "Memo92", nullptr, Grey},
    {"Despesas (NÃO)", "Memo90", "Memo93", nullptr, Plain},
};

// "Contas a Receber"
constexpr Row rowsContasaReceber[] = {
    {"Cheques", "Memo95", "R1", nullptr, Bold},
    {"A Vencer", "Memo96", "R2", nullptr, SubRow | Grey},
    {"Sem Fundo", "Memo97", "R3", nullptr, SubRow},
    {"Vencidos", "Memo98", "R4", nullptr, SubRow | Grey},
    {"Duplicatas", "Memo99", "R5", nullptr, Bold},
    {"A Vencer", "Memo100", "R6", nullptr, SubRow | Grey},
    {"Vencidas", "Memo101", "R7", nullptr, SubRow},
    {"Promissórias", "Memo102", "R8", nullptr, Bold | Grey},
    {"A Vencer", "Memo104", "R9", nullptr, SubRow},
    {"Vencidas", "Memo105", "R10", nullptr, SubRow | Grey},
    {"Grupo", "Memo141", "R11", nullptr, Bold},
    {"Varençal", "Memo142", "R12", nullptr, SubRow | Grey},
    {"Osterna", "Memo108", "R13", nullptr, SubRow},
    {"Morené", "Memo109", "R14", nullptr, SubRow | Grey},
    {"Talv.Nova", "Memo110", "R15", nullptr, SubRow},
    {"PV-Talvera", "Memo231", "R24", nullptr, SubRow | Grey},
    {"Arvela", "Memo112", "R16", nullptr, SubRow},
    {"Trevane", "Memo114", "R17", nullptr, SubRow | Grey},
    {"Pelvano", "Memo115", "R18", nullptr, SubRow},
    {"Cartão de Crédito", "Memo116", "R19", nullptr, Grey},
    {"Vales", "Memo118", "R20", nullptr, Plain},
    {"Outros", "Memo117", "R21", nullptr, Grey},
    {"Total Geral", "R23", "R22", nullptr, Bold},
};

// "Movimento - Caixa/Banco"
constexpr Row rowsMovimentoCaixaBanco[] = {
    {"Caixa", "Memo120", "C1", nullptr, Plain},
    {"Banco", "Memo121", "C2", nullptr, Grey},
    {"Total Geral", "C5", "C3", nullptr, Bold},
    {"Antecipado", "Memo123", "C4", nullptr, Grey},
};

// "Contas a Pagar"
constexpr Row rowsContasaPagar[] = {
    {"Fornecedor", "Memo124", "P1", nullptr, Plain},
    {"Outros", "Memo125", "P2", nullptr, Grey},
    {"Grupo", "Memo126", "P3", nullptr, Bold},
    {"Varençal", "Memo127", "P4", nullptr, SubRow | Grey},
    {"Osterna", "Memo128", "P5", nullptr, SubRow},
    {"Morené", "Memo129", "P6", nullptr, SubRow | Grey},
    {"Talv.Nova", "Memo130", "P7", nullptr, SubRow},
    {"PV-Talvera", "Memo232", "P16", nullptr, SubRow | Grey},
    {"Arvela", "Memo131", "P8", nullptr, SubRow},
    {"Trevane", "Memo132", "P9", nullptr, SubRow | Grey},
    {"Pelvano", "Memo133", "P10", nullptr, SubRow},
    {"Cartão de Crédito", "Memo163", "P11", nullptr, Grey},
    {"Empréstimos", "Memo164", "P12", nullptr, Bold},
    {"Particular", "Memo134", "P13", nullptr, SubRow | Grey},
    {"Banco", "Memo135", "P14", nullptr, SubRow},
    {"Total Geral", "Memo136", "P15", nullptr, Bold | Grey},
};

// "Faturamento"
constexpr Row rowsFaturamento[] = {
    {"Bicicleta", "Memo138", "F1", "PF1", Bold},
    {"Peças", "Memo139", "F2", "PF2", SubRow | Grey},
    {"Borrachas", "Memo140", "F3", "PF3", SubRow},
    {"Moto", "Memo143", "F4", "PF4", Bold | Grey},
    {"Peças", "Memo144", "F5", "PF5", SubRow},
    {"Borrachas", "Memo145", "F6", "PF6", SubRow | Grey},
    {"Total Loja", "Memo146", "F7", nullptr, Bold},
    {"Total 40 000", "Memo147", "F8", nullptr, Bold | Grey},
    {"Transferências", "Memo183", "F9", nullptr, Bold},
    {"Total Geral", "Memo148", "F10", "PF7", Bold | Grey},
    {"Normal", "Memo149", "F11", "PF8", Bold | SubRow},
    {"40 000", "Memo166", "F12", "PF9", Bold | SubRow | Grey},
    {"50 000", "Memo167", "F13", "PF10", Bold | SubRow},
    {"70 000", "Memo151", "F14", "PF11", Bold | SubRow},
    {"80 000", "Memo150", "F15", "PF12", Bold | SubRow | Grey},
};

// "Saldo Geral"
constexpr Row rowsSaldoGeral[] = {
    {"Saldo", "Memo153", "Memo155", nullptr, Plain},
    {"Patrimônio", "Memo154", "Memo156", nullptr, Grey},
    {"Total Geral", "Memo235", "Memo237", nullptr, Bold},
    {"Endividamento (%)", "Memo236", "Memo238", nullptr, Grey},
};

// "Saldos"
constexpr Row rowsSaldos[] = {
    {"Líquido", "Memo158", "S1", "PS1", Plain},
    {"Crédito", "Memo159", "S2", "PS2", Grey},
    {"Juros", "Memo160", "S3", "PS3", Plain},
    {"Rend.Aplicações", "Memo161", "S4", "PS4", Italic | Grey},
    {"Despesas", "Memo162", "S5", "PS5", Plain},
    {"Perdido", "Memo165", "S6", "PS6", Grey},
    {"Dif.de Estoque", "Memo168", "S7", nullptr, Plain},
    {"Acertos Caixa", "Memo169", "S8", nullptr, Grey},
    {"Merc.Avariadas", "Memo170", "S9", "PS7", Plain},
    {"Crédito", "Memo171", "S10", nullptr, SubRow | Grey},
    {"Débito", "Memo204", "S11", nullptr, SubRow},
    {"SubTotal", "Memo205", "S12", "PS8", Bold | Grey},
    {"Inadimplência", "Memo172", "S13", nullptr, Plain},
    {"Lucro", "Memo173", "S14", "PS9", Grey},
    {"Despesas Futura", "Memo174", "S15", nullptr, Plain},
    {"Imposto Futuro", "Memo175", "S16", nullptr, Grey},
    {"Impostos", "Memo176", "S17", nullptr, Bold},
    {"Créd.Merc.", "Memo177", "S18", nullptr, SubRow | Grey},
    {"Déb.Merc.", "Memo178", "S19", nullptr, SubRow},
    {"Total Frete", "Memo179", "S20", nullptr, Bold | Grey},
    {"Frete (+)", "Memo180", "S21", nullptr, SubRow},
    {"Frete (-)", "Memo200", "S22", nullptr, SubRow | Grey},
    {"Total Geral", "Memo201", "S23", nullptr, Bold},
};

// A block's place on the page comes from its column and y, not from its position in this list. The
// lowest one, Faturamento with 15 rows, ends at 91.4 + 16 * 4 = 155.4, clear of the footer line at
// 175.1.
constexpr Block blocks[] = {
    {"Estoque", "Memo6", 1, 19.4, rowsEstoque},
    {"Inadimplência", "Memo49", 1, 119.3, rowsInadimplencia},
    {"Lotes", "Memo65", 2, 19.4, rowsLotes},
    {"Outros", "Memo87", 2, 135.3, rowsOutros},
    {"Contas a Receber", "Memo94", 3, 19.4, rowsContasaReceber},
    {"Movimento - Caixa/Banco", "Memo119", 3, 119.3, rowsMovimentoCaixaBanco},
    {"Contas a Pagar", "Memo122", 4, 19.4, rowsContasaPagar},
    {"Faturamento", "Memo137", 4, 91.4, rowsFaturamento},
    {"Saldo Geral", "Memo152", 5, 19.4, rowsSaldoGeral},
    {"Saldos", "Memo157", 5, 47.3, rowsSaldos},
};

// Sets what the text cells have in common. Background and vertical alignment keep the defaults of
// ReportObject, so a caller that wants others changes the returned object before adding it to the
// template.
ReportObject memo(std::string name, RectMm rect, std::string text, Font font, HAlign h,
                  Color color = colors::black) {
    ReportObject o;
    o.name = std::move(name);
    o.rect = rect;
    o.text = std::move(text);
    o.font = std::move(font);
    o.halign = h;
    o.color = color;
    return o;
}

// The height of 0 keeps the line horizontal, from x to x + width.
ReportObject line(std::string name, double x, double y, double width) {
    ReportObject o;
    o.kind = ObjectKind::Line;
    o.name = std::move(name);
    o.rect = {x, y, width, 0};
    return o;
}

// The title memos show the design's own text until a filling replaces it: Memo48 then holds the
// store code, Memo184 the period and Memo185 the month or "COMPARATIVO".
void addTitleAndFooter(ReportTemplate& t) {
    const Font title{narrow, 10, true, false};
    const Font big{"Arial", 20, true, false};
    const Font stamp{"Arial", 8, false, false};
    const std::string design = "Balancete Empresarial";
    t.add(memo("Memo47", {4.0, 0.0, 99.0, 5.0}, design, title, HAlign::Left));
    t.add(memo("Memo48", {4.0, 5.4, 86.9, 9.0}, design, big, HAlign::Left, colors::navy));
    // The right-aligned cells share one right edge, 267.1: 178.1 + 89.0 here, 168.1 + 99.0 for
    // Memo185 and 202.1 + 65.0 for Memo182 in the footer. Moving one means changing its width by
    // the same amount.
    t.add(memo("Memo184", {178.1, 0.0, 89.0, 5.0}, design, title, HAlign::Right));
    t.add(memo("Memo185", {168.1, 5.2, 99.0, 9.0}, design, big, HAlign::Right, colors::navy));
    t.add(line("Line1", 3.7, 5.2, 263.1));
    t.add(line("Line2", 4.0, 175.1, 263.1));
    // The footer stamps start at the y of Line2 and so hang right below it; they are empty until
    // filled.
    t.add(memo("Memo187", {4.0, 175.1, 64.0, 5.0}, "", stamp, HAlign::Left));
    // Says, on a print of stored records, that the service was out of reach.
    t.add(memo("MemoGuardado", {91.0, 7.4, 112.0, 5.0}, "", Font{"Arial", 8, true, false},
               HAlign::Center, colors::red));
    t.add(memo("Memo182", {202.1, 175.1, 65.0, 5.0}, "", stamp, HAlign::Right));
}

// Adds the heading, then for each row its caption, its percentage cell where the column has one,
// and its figure. The cells of a row share their y, height and stripe, so that they read as one
// band across the column.
void addBlock(ReportTemplate& t, const Block& b) {
    // Blocks count columns from 1 and the array from 0. The number is not checked here, so a block
    // must name a column from 1 to 5.
    const Column& c = columns[b.column - 1];
    auto heading = memo(b.headingMemo, {c.captionX, b.y, c.headingWidth, rowHeight}, b.heading,
                        Font{"Arial", 10, true, false}, HAlign::Left, colors::white);
    heading.valign = VAlign::Center;
    heading.fill = colors::grey;
    t.add(std::move(heading));

    const bool hasPercentColumn = c.percentWidth > 0;
    double y = b.y;
    for (const Row& r : b.rows) {
        // Stepping before the row is laid leaves the first 4 mm to the heading: in Estoque the
        // heading sits at 19.4, "Entradas" at 23.4 and "Moto" at 27.4.
        y += rowHeight;
        // Shared by caption and figure; the percentage cell builds its own font below, which takes
        // over the italic but not the bold.
        const Font font{narrow, 8, (r.look & Bold) != 0, (r.look & Italic) != 0};
        const Color color = (r.look & Navy) ? colors::navy : colors::black;
        std::optional<Color> fill;
        // Without the flag the optional stays empty and the cells get no background colour of
        // their own.
        if (r.look & Grey)
            fill = colors::buttonFace;

        auto caption = memo(r.captionMemo, {c.captionX, y, c.captionWidth, rowHeight}, r.caption,
                            font, (r.look & SubRow) ? HAlign::Right : HAlign::Left, color);
        caption.fill = fill;
        t.add(std::move(caption));

        // In these columns every row gets a percentage cell, even one without a percentage: that
        // cell has no name and no text, but carries the stripe across the gap between caption and
        // figure. In column 5 the gap is the 7 mm from 238.3 to 245.3.
        if (hasPercentColumn) {
            // Column 4 designs its percentages in 8 pt with the caption as
            // placeholder, column 5 in 6 pt centred with "0,00".
            const bool fifth = b.column == 5;
            auto percent =
                memo(r.percentMemo ? r.percentMemo : "", {c.percentX, y, c.percentWidth, rowHeight},
                     r.percentMemo ? (fifth ? "0,00" : r.caption) : "",
                     Font{narrow, fifth ? 6.0 : 8.0, false, (r.look & Italic) != 0}, HAlign::Right,
                     colors::purple);
            // The centring is vertical and sets the smaller 6 pt type in the middle of the row;
            // horizontally the percentage stays right-aligned.
            if (fifth)
                percent.valign = VAlign::Center;
            percent.fill = fill;
            t.add(std::move(percent));
        }

        // "0,00" stands in the cell until the copy list brings the board's text for this memo.
        auto value = memo(r.valueMemo, {c.figureX, y, c.figureWidth, rowHeight}, "0,00", font,
                          HAlign::Right, color);
        value.fill = fill;
        t.add(std::move(value));
    }
}

} // namespace

// Returns a fresh template on each call, so reports built from it can be filled independently of
// one another. The page keeps the default PageSetup, and the positions in the tables above are
// fixed numbers that do not adapt to another page size.
ReportTemplate frxReport1Template() {
    ReportTemplate t("frxReport1", PageSetup{});
    addTitleAndFooter(t);
    for (const Block& b : blocks)
        addBlock(t, b);
    return t;
}

} // namespace lumeto::report
