/*
 * Generates the JSON of one detail reply piece by piece, so a long reply never has to be held
 * whole. The constructor picks a mode from the kind's columns and fixes the number of rows; next()
 * then moves through the stages head, rows, tail and done, keeping its place in the object between
 * calls. Each row gets a hash and an amount from makeRow, and writeMember derives every column
 * from those two. Within a day the amounts add up to what dailyCents gives for it, so rows must be
 * made in order, starting with startDay.
 */
#include "tools/velmora-demo/DetailReply.h"

#include "platform/format/Utf8.h"
#include "site/Stores.h"

#include "tools/velmora-demo/DemoDates.h"
#include "tools/velmora-demo/DemoRandom.h"
#include "tools/velmora-demo/Envelope.h"

#include <algorithm>
#include <cmath>

namespace lumeto::demo {

namespace {

// Name, colour and maker are picked by the same product number modulo each list's length, so
// adding a word reshuffles which go together. The 5 types divide the 15 names evenly, which ties
// each name to one type: entry 5 here goes with kTypes[0].
constexpr std::string_view kProducts[] = {
    "PNEU ARO 26 PRETO",    "CÂMARA DE AR ARO 29",    "CORRENTE 116 ELOS",
    "PASTILHA DE FREIO",    "GUIDÃO ALUMÍNIO",        "SELIM CONFORTO",
    "KIT RELAÇÃO COROA",    "RETROVISOR ESQUERDO",    "CAPACETE FECHADO",
    "BICICLETA ARO 29 21V", "PNEU 90/90-18 TRASEIRO", "CABO DE FREIO AÇO",
    "LÂMPADA FAROL H4",     "PEDAL PLATAFORMA",       "CAIXA D'AGUA"};
constexpr std::string_view kTypes[] = {"PEÇAS", "BORRACHAS", "ACESSÓRIOS", "BICICLETAS",
                                       "MOTO PEÇAS"};
constexpr std::string_view kColours[] = {"PRT", "AZL", "VRM", "BCO", "VDE", "AMR"};
constexpr std::string_view kMakers[] = {
    "Rodavel",          "Metalúrgica São Jorge", "Conceição Peças", "Pneus Andrade",
    "Borrachas Itaúna", "Ciclo Norte",           "Motopeças Brasil"};
constexpr std::string_view kCustomers[] = {
    "João da Conceição", "Maria José Ferreira",  "Oficina São Cristóvão",
    "CAIXA D'AGUA",      "Bicicletaria Estrela", "Antônio Gonçalves",
    "Peças & Cia Ltda",  "Moto Peças União",     "Sebastião D'Ávila"};
constexpr std::string_view kCities[] = {"São Paulo", "Conceição do Araguaia", "Goiânia",
                                        "Anápolis",  "São José dos Campos",   "Uberlândia",
                                        "Brasília"};
constexpr std::string_view kUsers[] = {"ADMIN", "MARCIA", "JOSÉ", "CONCEIÇÃO", "ROGÉRIO"};
constexpr std::string_view kSellers[] = {"ANDRÉ", "PATRÍCIA", "SÉRGIO", "LUCIANA", "FÁBIO"};
// Serves a tipo column of at most 8 characters; a wider one takes its words from kTypes.
constexpr std::string_view kDocumentTypes[] = {"CHEQUE", "DUPLIC.", "PROMISS."};
constexpr std::string_view kYesNo[] = {"SIM", "NÃO"};
constexpr std::string_view kReturns[] = {"DEFEITO", "GARANTIA", "TROCA", "AVARIA"};
constexpr std::string_view kNotes[] = {"Cliente retirou na loja", "Devolvido ao fornecedor",
                                       "Peça com defeito de fábrica", "Conferido pelo gerente"};
constexpr std::string_view kHistories[] = {"Compra de mercadorias", "Aluguel da loja",
                                           "Energia elétrica",      "Venda a prazo",
                                           "Parcela 2/3",           "Conserto de vitrine"};
constexpr std::string_view kCostCentres[] = {"LOJA", "ADMINISTRATIVO", "FROTA", "PESSOAL"};
constexpr std::string_view kCashLines[] = {"Depósito bancário", "Sangria de caixa",
                                           "Recebimento de cliente", "Pagamento de fornecedor",
                                           "Tarifa bancária"};
constexpr std::string_view kAccounts[] = {"CAIXA", "BANCO"};
constexpr std::string_view kOrigins[] = {"CAIXA", "BANCO", "CARTÃO"};
constexpr std::string_view kPayment[] = {"V", "P", "C"};
constexpr std::string_view kLines[] = {"B", "M"};

template <std::size_t N>
std::string_view pick(const std::string_view (&words)[N], std::uint64_t h) {
    // The same hash and list give the same word, which keeps repeated requests identical.
    return words[h % N];
}

// a mod n in [0, n), also for days before the epoch.
std::int64_t positiveMod(std::int64_t a, std::int64_t n) {
    // The % operator keeps the sign of a, so -3 % 500 is -3; adding n and reducing again gives
    // 497.
    return (a % n + n) % n;
}

// Division rounded half away from zero.
std::int64_t roundDiv(std::int64_t a, std::int64_t b) {
    // With the divisor made positive, only the sign of a decides the rounding: 7 / 2 gives 4 and
    // -7 / 2 gives -4. b must not be zero.
    if (b < 0) {
        a = -a;
        b = -b;
    }
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

// Day zero for the order and lot numbers; moving it changes those numbers in every reply.
const DateDays kEpoch = daysFromCivil(2000, 1, 1);

} // namespace

DetailReply::DetailReply(const DemoData& data, const resources::DetailKind& kind, int store,
                         DateDays first, DateDays last)
    : data_(data), kind_(kind), store_(store), first_(first), last_(last) {
    // The order of the tests matters, as the first match wins. A kind that fits none keeps the
    // mode's initial value, and its rows simply carry their amount.
    if (kind.rule == resources::TotalRule::LastRow && hasMember("faixa2"))
        mode_ = Mode::Bands;
    else if (kind.totalMember == "fabricaDif")
        mode_ = Mode::Difference;
    else if (kind.totalMember == "totalLucro")
        mode_ = Mode::Profit;
    else if (kind.totalMember == "total" && hasMember("quantidade") &&
             (hasMember("preco") || hasMember("valor")))
        mode_ = Mode::UnitTimesQuantity;
    unitMember_ = hasMember("preco") ? "preco" : "valor";

    // Both ends count, so 1 to 31 March is 31 days. A negative store or a reversed range gives no
    // days, and the reply is then a valid one with an empty list.
    const std::int64_t days = store >= 0 && last >= first ? std::int64_t(last) - first + 1 : 0;
    const std::int64_t rows = data.settings().rowsPerReply;
    if (days > 0) {
        // The stock movement closes with its total row, which counts as a row.
        const std::int64_t wanted =
            mode_ == Mode::Bands ? std::max<std::int64_t>(rows - 1, 1) : rows;
        // A long range raises the row count to one per day: 10 rows wanted over 31 days become 31,
        // or 32 with the closing row of Bands. startDay hands rowsOfDay the same wanted figure,
        // and the two must agree, or the rows would run past last_ or stop before a day's amount
        // is complete.
        dataRows_ = std::max(wanted, days);
        count_ = dataRows_ + (mode_ == Mode::Bands ? 1 : 0);
    }
    day_ = first;
}

bool DetailReply::hasMember(std::string_view member) const {
    return std::any_of(kind_.columns.begin(), kind_.columns.end(),
                       [&](const auto& c) { return c.member == member; });
}

// Loads the row count and amount of day_ and clears the day's counters. next() calls it for the
// first day and makeRow for the later ones; amountSum_ and bandSums_ run on across days.
void DetailReply::startDay() {
    rowsToday_ = DemoData::rowsOfDay(
        day_ - first_, std::int64_t(last_) - first_ + 1,
        mode_ == Mode::Bands ? std::max<std::int64_t>(data_.settings().rowsPerReply - 1, 1)
                             : data_.settings().rowsPerReply);
    inDay_ = 0;
    targetToday_ = data_.dailyCents(kind_, store_, day_);
    givenToday_ = 0;
}

void DetailReply::makeRow(Row& row) {
    if (inDay_ == rowsToday_) {
        ++day_;
        startDay();
    }
    row = Row{};
    row.day = day_;
    row.index = written_;
    row.inDay = inDay_;
    // The place within the day goes into the hash, not the place in the reply, so a row keeps its
    // hash when the range asked for starts on another day.
    row.hash = hashOf(data_.seed(), {nameKey(kind_.name), std::uint64_t(store_),
                                     std::uint64_t(day_), std::uint64_t(inDay_)});
    ++inDay_;
    const bool lastOfDay = inDay_ == rowsToday_;

    // The cumulative share of the day this row should reach, with jitter so
    // the rows differ in size; the last row lands on the day's amount exactly.
    const double share = static_cast<double>(targetToday_) / static_cast<double>(rowsToday_);
    // Jitter stays within 40% of a share, so neighbouring targets remain at least 20% of a share
    // apart before rounding. With 10000 cents over 4 rows the share is 2500, and the first target
    // falls between 1500 and 3500.
    const double jitter = lastOfDay ? 0 : (unitOf(row.hash) - 0.5) * 0.8 * share;
    const auto target =
        lastOfDay ? targetToday_ : std::llround(share * static_cast<double>(inDay_) + jitter);
    // Measured against what was really given, not against the previous target, so cents lost to
    // rounding in one row are made up by the next.
    const std::int64_t needed = target - givenToday_;

    if (mode_ == Mode::UnitTimesQuantity || mode_ == Mode::Profit) {
        // Quantities run from 1 to 6. The last row takes 1 because only then is unit times
        // quantity exactly the amount still needed. With 1000 needed and q = 3 the unit is 333 and
        // the amount 999, leaving one cent to the next row.
        std::int64_t q = lastOfDay ? 1 : 1 + static_cast<std::int64_t>(row.hash >> 40) % 6;
        if (needed < 0)
            q = -q; // a negative line moves goods out
        row.quantity = q;
        // q has the sign of needed, so the unit never turns negative: -1000 over -3 gives 333.
        row.unit = roundDiv(needed, q);
        row.amount = row.unit * q;
    } else {
        row.amount = needed;
    }
    givenToday_ += row.amount;
    amountSum_ += row.amount;

    if (mode_ == Mode::Bands) {
        std::int64_t left = row.amount;
        for (int b = 0; b < 3; ++b) {
            // Each of three bands takes 10% to 40% of the amount, and the fourth takes the
            // remainder, so the four add up exactly whatever the rounding. For 1000 with weights
            // 0.2, 0.3 and 0.25 they are 200, 300, 250 and 250.
            const double w = 0.1 + 0.3 * unitOf(mix64(row.hash + b));
            row.bands[b] = std::llround(static_cast<double>(row.amount) * w);
            left -= row.bands[b];
        }
        row.bands[3] = left;
        for (int b = 0; b < 4; ++b)
            bandSums_[b] += row.bands[b];
    }
}

// Appends to out and returns true as long as something may have been added; false comes only from
// a call made after the tail was written. The budget is tested before each step, so a piece can
// exceed it by a row, and a budget of 0 would return true without getting anywhere.
bool DetailReply::next(std::string& out, std::size_t budget) {
    const std::size_t start = out.size();
    JsonOut j(out);
    while (out.size() - start < budget) {
        switch (stage_) {
        case Stage::Head:
            // The head takes the row count before any row exists, which is why the constructor has
            // to settle it.
            writeEnvelopeHead(j, count_, "Detalhamento gerado");
            j.raw("{").key(kind_.segment).raw("[");
            stage_ = count_ > 0 ? Stage::Rows : Stage::Tail;
            if (count_ > 0)
                startDay();
            break;
        case Stage::Rows: {
            Row row;
            // count_ exceeds dataRows_ only in Bands mode, so no other mode reaches the closing
            // row.
            if (written_ < dataRows_) {
                makeRow(row);
            } else {
                // The closing row of the stock movement carries its totals.
                row.index = written_;
                row.day = last_;
                row.totalRow = true;
                row.amount = amountSum_;
                row.bands = bandSums_;
            }
            if (written_)
                j.raw(",");
            writeRow(j, row);
            if (++written_ == count_)
                stage_ = Stage::Tail;
            break;
        }
        case Stage::Tail:
            // Closes the array and the object opened in the head stage, before the envelope itself
            // ends.
            j.raw("]}");
            writeEnvelopeTail(j);
            stage_ = Stage::Done;
            return true;
        case Stage::Done:
            return out.size() > start;
        }
    }
    return true;
}

void DetailReply::writeAll(Sink& sink) {
    std::string piece;
    while (next(piece)) {
        sink.write(piece);
        // next() appends, so without this each write would send the earlier pieces again.
        piece.clear();
    }
}

void DetailReply::writeRow(JsonOut& out, const Row& row) const {
    out.raw("{");
    bool firstMember = true;
    for (const auto& column : kind_.columns) {
        if (!firstMember)
            out.raw(",");
        firstMember = false;
        out.key(column.member);
        writeMember(out, column, row);
    }
    out.raw("}");
}

// Picks a value by the member's name within its column type. Every type but Decimal returns inside
// the switch; decimals break out to the code after it, where the mode decides.
void DetailReply::writeMember(JsonOut& out, const resources::DetailColumn& column,
                              const Row& row) const {
    using resources::ColumnType;
    const std::string_view m = column.member;
    // Mixing in the name gives each member a value of its own, while product is shared by the
    // members that describe the goods, so code, name and colour agree. Product 5 has code 10035,
    // name entry 5 and colour entry 5.
    const std::uint64_t h = mix64(row.hash ^ nameKey(m));
    const std::uint64_t product = row.hash % 997;
    const std::int64_t dayNumber = std::int64_t(row.day) - kEpoch;

    switch (column.type) {
    case ColumnType::Integer:
        // Two neighbouring rows of a day share a pedido, as if lines of one order. On 2 January
        // 2000 rows 0 and 1 get 100097 and row 2 gets 100098. Each day starts 97 further on, so
        // beyond 194 rows a day the numbers run into the next day's.
        if (m == "id")
            out.integer(100000 + row.index);
        else if (m == "quantidade")
            out.integer(row.quantity);
        else if (m == "codigo")
            out.integer(10000 + static_cast<std::int64_t>(product) * 7);
        else if (m == "pedido")
            out.integer(100000 + positiveMod(dayNumber * 97 + row.inDay / 2, 900000));
        else if (m == "lote")
            out.integer(1 + positiveMod(dayNumber, 500));
        else
            out.integer(rangeOf(h, 1, 9999));
        return;
    case ColumnType::Date: {
        DateDays d = row.day;
        // For these two kinds the row's day is the due date and the issue lies 30 to 120 days
        // earlier. For the others it is the issue date, and the due date follows 15 to 90 days
        // later.
        const bool overdue = kind_.name == "BalInadimplencia" || kind_.name == "BalPerdidos";
        if (m == "emissao" && overdue)
            d -= static_cast<DateDays>(rangeOf(h, 30, 120));
        else if (m == "vencimento" && !overdue)
            d += static_cast<DateDays>(rangeOf(h, 15, 90));
        out.string(wireDate(d));
        return;
    }
    case ColumnType::DateTime:
        // rangeOf includes its upper end, hence the - 1: times run from 08:00:00 to 18:59:59.
        out.string(wireDateTime(row.day, static_cast<int>(rangeOf(h, 8 * 3600, 19 * 3600 - 1))));
        return;
    case ColumnType::Decimal:
        break;
    case ColumnType::Text: {
        std::string_view text;
        // Keeps a built string alive until it is written, since text is only a view.
        std::string owned;
        // The closing row is tested first, or the later tipo and filo branches would give it a
        // random word.
        if (row.totalRow && m == "tipo")
            text = "TOTAL GERAL";
        else if (row.totalRow && m == "filo")
            text = "T";
        else if (m == "nome")
            text = pick(kProducts, product);
        else if (m == "tipo")
            text = column.size <= 8 ? pick(kDocumentTypes, h) : pick(kTypes, product);
        else if (m == "cor")
            text = pick(kColours, product);
        else if (m == "fabricante" || m == "fornecedor")
            text = pick(kMakers, m == "fabricante" ? product : h);
        else if (m == "cliente")
            text = pick(kCustomers, h);
        else if (m == "cidade")
            text = pick(kCities, h);
        else if (m == "usuario")
            text = pick(kUsers, h);
        else if (m == "vendedor")
            text = pick(kSellers, h);
        else if (m == "baixado" || m == "particular" || m == "substituto" || m == "produto40")
            text = pick(kYesNo, h);
        else if (m == "devolucao")
            text = pick(kReturns, h);
        else if (m == "obs")
            text = pick(kNotes, h);
        else if (m == "historico")
            text = pick(kHistories, h);
        else if (m == "cc" || m == "cc2")
            text = pick(kCostCentres, h);
        else if (m == "descricao")
            text = pick(kCashLines, h);
        else if (m == "movimento")
            text = pick(kAccounts, h);
        else if (m == "origem")
            text = pick(kOrigins, h);
        else if (m == "tipoPg")
            text = pick(kPayment, h);
        else if (m == "filo")
            text = pick(kLines, product);
        else if (m == "destino") {
            // Another store of the chain.
            const auto stores = site::stores();
            // The offset runs from 1 to the number of stores less one, so the result is never
            // store_ itself. With 5 stores and store 3, offsets 1 and 2 give 4 and 0. At least two
            // stores are needed, or the modulus is zero.
            const auto other = (store_ + 1 + static_cast<int>(h % (stores.size() - 1))) %
                               static_cast<int>(stores.size());
            text = stores[other].rowCaption;
        } else if (m == "documento") {
            owned = (kind_.name == "BalContasPagar" ? "NF " : "DP ") +
                    std::to_string(10000 + h % 89999) + "/" + std::to_string(1 + h / 7 % 4);
            text = owned;
        } else {
            // A text member with no branch above still gets a value, its column name and a number.
            owned = std::string(column.name) + " " + std::to_string(h % 1000);
            text = owned;
        }
        // Accented letters take more than one byte in UTF-8, and a plain substr could split one.
        out.string(text::cutToCharacters(text, column.size));
        return;
    }
    }

    // Decimals: the member the total sums carries the row's amount; the
    // others are the parts it is made of.
    if (m == kind_.totalMember && !row.totalRow) {
        out.cents(row.amount);
    } else if (mode_ == Mode::Bands) {
        // Must stay in the order of row.bands, where the last entry holds the remainder. A member
        // not listed here gets the row's amount, which on the closing row is the sum of all rows.
        static constexpr std::string_view bands[] = {"faixa7", "faixa4", "faixa3", "faixa2"};
        for (int b = 0; b < 4; ++b)
            if (m == bands[b]) {
                out.cents(row.bands[b]);
                return;
            }
        out.cents(row.amount);
    } else if (mode_ == Mode::UnitTimesQuantity && m == unitMember_) {
        out.cents(row.unit);
    } else if (mode_ == Mode::Difference) {
        const std::int64_t before = 2000 + static_cast<std::int64_t>(row.hash % 48000);
        // Prices are 8/5 of the factory values, rounded down for positive ones. precoDepois is the
        // sum of the two rounded parts, so the columns agree: 2003 and 102 give 3204 and 163,
        // hence 3367, where 8/5 of 2105 would give 3368.
        const std::int64_t priceBefore = before * 8 / 5;
        const std::int64_t priceDif = row.amount * 8 / 5;
        if (m == "fabricaAntes")
            out.cents(before);
        else if (m == "fabricaDepois")
            out.cents(before + row.amount);
        else if (m == "precoAntes")
            out.cents(priceBefore);
        else if (m == "precoDif")
            out.cents(priceDif);
        else if (m == "precoDepois")
            out.cents(priceBefore + priceDif);
        else
            out.cents(before);
    } else if (mode_ == Mode::Profit) {
        // unit is the profit of one piece; the cost keeps the price positive.
        const std::int64_t cost =
            std::llabs(row.unit) * 2 + 500 + static_cast<std::int64_t>(row.hash % 5000);
        // The price is at least the size of unit plus 500, so the percentage below never divides
        // by zero. A unit of 300 with the smallest cost gives cost 1100, price 1400 and 21.43%.
        const std::int64_t price = cost + row.unit;
        if (m == "custo")
            out.cents(cost);
        else if (m == "preco")
            out.cents(price);
        else if (m == "lucro")
            out.cents(row.unit);
        else if (m == "lucroPercentual")
            out.number(static_cast<double>(row.unit) * 100.0 / static_cast<double>(price), 2);
        else if (m == "totalVenda")
            out.cents(price * row.quantity);
        else
            out.cents(cost);
    } else {
        // From 10.00 to 999.99, unrelated to the row's amount.
        out.cents(1000 + static_cast<std::int64_t>(h % 99000));
    }
}

} // namespace lumeto::demo
