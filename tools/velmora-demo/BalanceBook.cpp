/*
 * Builds a store's balance record for a date so that its figures add up, and writes such records
 * as a JSON reply. A model made once from the formula tables, the board layout and the drill-down
 * links says which fields sum to which. RecordBuilder starts from the figures DemoData fixes,
 * walks the sums in their stored order, splitting known parents and adding up unknown ones, and
 * then fills the remaining fields and the percentages. Later sums build on what earlier ones set,
 * so their order is part of the result.
 */
#include "tools/velmora-demo/BalanceBook.h"

#include "resources/BalanceRecord.h"
#include "resources/BoardLayout.h"
#include "resources/DrillDown.h"
#include "site/Stores.h"
#include "tools/velmora-demo/DemoDates.h"
#include "tools/velmora-demo/DemoRandom.h"
#include "tools/velmora-demo/Envelope.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace lumeto::demo {

namespace {

namespace res = lumeto::resources;

// The index is the distance from the start of balanceFields(), so findBalanceField has to return a
// pointer into that same array. A name that is not a field throws, which makes a misspelt formula
// fail when the model is built.
int fieldIndex(std::string_view name) {
    const res::BalanceField* f = res::findBalanceField(name);
    if (!f)
        throw std::logic_error("campo do balancete desconhecido: " + std::string(name));
    return static_cast<int>(f - res::balanceFields().data());
}

// Totals that are not sub-rows on the board, applied before the board's own
// parent/sub-row sums so that a total splits into the parents below it.
// Long formulas go on over two lines, as adjacent literals.
// NOLINTBEGIN(bugprone-suspicious-missing-comma)
constexpr std::string_view kTotals[] = {
    "estoqueTotal = estoqueBike + estoqueMoto",
    "inadimplenciaTotal = inadimplenciaCheques + inadimplenciaDuplicatas + "
    "inadimplenciaPromissorias",
    "inadimplenciaSaldoGeral = inadimplenciaTotal - inadimplenciaRecebido",
    "lotesSubtol = lotesPedEnviados + lotesPedEnviadosAnterior",
    "lotesSubtotalTransf = lotesTransferencias + transferenciasDif + transferenciasPendentes + "
    "transferenciasPendentesDif",
    "lotesSubtotalTransf = transfArvela + transfPelvano + transfTrevane + transfVarencal + "
    "transfOsterna + transfTalveraNova + transfMorene + transfPvTalvera + transfPvCorina + "
    "transfFestamo",
    "lotesTotalGeral = lotesSubtol + lotesSubtotalTransf",
    "receberTotal = chTotal + dpTotal + prTotal + grupoTotal + cartaoCredito + vales + outros",
    "caixaTotal = caixaDinheiro + caixaBanco",
    "pagarTotalGeral = pagarFornecedor + pagarOutros + pagarGrupo + pagarCartoes + "
    "pagarEmprestimos",
    "faturamentoLoja = faturamentoBike + faturamentoMoto + servico1",
    "faturamentoTotalGeral = faturamentoLoja + faturamento40 + faturamentoDevolucoes",
    "faturamentoTotalGeral = faturamentoNo + faturamento40 + faturamento50 + faturamento60 + "
    "faturamento70 + faturamento80 + faturamento90",
    "faturamentoTotal = faturamentoBike + faturamentoMoto",
    "faturamentoVarejo = fatVarejoPecas + fatVarejoBikes",
    "faturamentoAtacado = fatAtacadoPecas + fatAtacadoBikes",
    "faturamentoVenda = faturamentoLoja",
    "faturamentoVenda = faturamentoVend10 + faturamentoVend7 + faturamentoVend4 + "
    "faturamentoVend3 + faturamentoVend2",
    "faturamentoFabrica ~ faturamentoVenda",
    "faturamentoFabrica = faturamentoFab10 + faturamentoFab7 + faturamentoFab4 + faturamentoFab3 "
    "+ faturamentoFab2",
    "saldoTotal = saldoGeral + saldoPatrimonio",
    "saldoInadimplencia = inadimplenciaTotal",
    "saldoTotalCredito = saldoLiquido + saldoCredito + servico1 + saldoJuros + "
    "saldoRendAplicacoes + saldoDifEstoque + saldoAcertoCaixa",
    "saldoTotalDebito = saldoDespesasSim + saldoPerdido + saldoMercadoriaAvariada",
    "saldoSubTotal = saldoTotalCredito - saldoTotalDebito",
    "saldoLucro = saldoSubTotal - saldoInadimplencia",
    "saldoTotalGeral = saldoLucro - saldoDespesaFuturo - saldoImpostoFuturo + saldoImpostos + "
    "saldoFrete",
    "saldoMovEstoque = saldoFaixa10 + saldoFaixa7 + saldoFaixa4 + saldoFaixa3 + saldoFaixa2",
};
// NOLINTEND(bugprone-suspicious-missing-comma)

// Breakdowns the board does not show, applied after its sums.
constexpr std::string_view kBreakdowns[] = {
    "estoqueEntradasMoto = estoqueEntradasMotoPecas + estoqueEntradasMotoBorrachas",
    "estoqueEntradasBike = estoqueEntradasBikePecas + estoqueEntradasBikeBorrachas",
    "saidasBike = saidasBikePecas + saidasBikeBorrachas",
    "saidasMoto = saidasMotoPecas + saidasMotoBorrachas",
};

// buildModel reads these by position as five words separated by blanks: field, sign, amount,
// slash, base. Leaving out a blank would shift the words.
constexpr std::string_view kShares[] = {
    "faturamentoPer10 = faturamentoFab10 / faturamentoFabrica",
    "faturamentoPer7 = faturamentoFab7 / faturamentoFabrica",
    "faturamentoPer4 = faturamentoFab4 / faturamentoFabrica",
    "faturamentoPer3 = faturamentoFab3 / faturamentoFabrica",
    "faturamentoPer2 = faturamentoFab2 / faturamentoFabrica",
    "faturamentoPerVend10 = faturamentoVend10 / faturamentoVenda",
    "faturamentoPerVend7 = faturamentoVend7 / faturamentoVenda",
    "faturamentoPerVend4 = faturamentoVend4 / faturamentoVenda",
    "faturamentoPerVend3 = faturamentoVend3 / faturamentoVenda",
    "faturamentoPerVend2 = faturamentoVend2 / faturamentoVenda",
    "faturamentoPercentual = faturamentoFabrica / faturamentoVenda",
    "saldoEndividadmento = pagarTotalGeral / saldoTotal",
};

// Figures that are naturally below zero, and those that go either way.
constexpr std::string_view kNegative[] = {"saldoFreteMenos", "saldoDebImpMercadorias",
                                          "faturamentoDevolucoes"};
constexpr std::string_view kSigned[] = {"saldoDifEstoque", "saldoAcertoCaixa", "transferenciasDif",
                                        "transferenciasPendentesDif", "estoqueSubTotal"};

// Words are split at blanks, so operators need a blank on both sides. A sign holds until the next
// one: "a = b - c + d" gives the coefficients 1, -1 and 1. "~" in place of "=" marks the sum as
// approximate.
FigureSum parseSum(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::string parent, op, token;
    in >> parent >> op;
    FigureSum sum{fieldIndex(parent), {}, op == "~"};
    int coef = 1;
    while (in >> token) {
        if (token == "+" || token == "-")
            coef = token == "+" ? 1 : -1;
        else
            sum.terms.push_back({fieldIndex(token), coef});
    }
    return sum;
}

// Every board row followed by two or more rows one level deeper is their sum.
void addBoardSums(std::vector<FigureSum>& sums) {
    // Only rows exactly one level deeper become terms, and the scan stops at the first row that is
    // not deeper. With levels 1, 2, 3, 3, 2 the first row sums the two rows of level 2, and the
    // second row sums the two of level 3. Parents are added before their sub-rows, so a known
    // total is passed down level by level.
    for (const auto& section : res::boardSections()) {
        const auto rows = section.rows;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            FigureSum sum{fieldIndex(rows[i].field), {}, false};
            for (std::size_t j = i + 1; j < rows.size() && rows[j].level > rows[i].level; ++j)
                if (rows[j].level == rows[i].level + 1)
                    sum.terms.push_back({fieldIndex(rows[j].field), 1});
            if (sum.terms.size() >= 2)
                sums.push_back(std::move(sum));
        }
    }
}

// The rules shared by the records of all stores and dates. The order of sums matters, as
// RecordBuilder applies them from first to last; negative and signedField are indexed by field,
// ownFields by store.
struct Model {
    std::vector<FigureSum> sums;
    std::vector<FigureShare> shares;
    std::vector<DrillFigure> drills;
    std::vector<bool> negative, signedField;
    // Per store, the fields of its own row in the per-store blocks: a store
    // has no transfers, receivables or payables with itself.
    std::vector<std::vector<int>> ownFields;
};

// Section totals go in first, then the board's sums, then the breakdowns, so that a parent is
// settled before the rows below it are split. Moving a formula can leave a later sum with no free
// term, and RecordBuilder::apply then throws.
Model buildModel() {
    Model m;
    for (auto t : kTotals)
        m.sums.push_back(parseSum(t));
    addBoardSums(m.sums);
    for (auto t : kBreakdowns)
        m.sums.push_back(parseSum(t));

    const auto fields = res::balanceFields();
    for (auto t : kShares) {
        std::istringstream in{std::string(t)};
        std::string f, eq, a, slash, b;
        in >> f >> eq >> a >> slash >> b;
        m.shares.push_back({fieldIndex(f), fieldIndex(a), fieldIndex(b)});
    }
    // perX is the share of the amount x in the store's total turnover.
    const int turnover = fieldIndex("faturamentoTotalGeral");
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string_view name = fields[i].name;
        // The rest of the name, with its first letter lowered, must itself be a field: perAbc
        // would look up abc. The arithmetic expects an ASCII capital after "per", and fieldIndex
        // throws if the resulting name is unknown.
        if (name.size() > 3 && name.substr(0, 3) == "per") {
            std::string amount(name.substr(3));
            amount[0] = static_cast<char>(amount[0] - 'A' + 'a');
            m.shares.push_back({static_cast<int>(i), fieldIndex(amount), turnover});
        }
    }

    // The first linked label of each kind in board order carries its figure.
    for (const auto& link : res::drillLinks()) {
        const res::DetailKind* kind = res::findDetailKind(res::drillKindOf(link.label));
        // A kind may be linked from several labels. Only the first is kept, so that periodCents
        // fixes one field per kind and the others are left to the sums.
        bool seen = false;
        for (const auto& d : m.drills)
            seen = seen || d.kind == kind;
        if (kind && !seen)
            m.drills.push_back({kind, fieldIndex(link.field)});
    }

    m.negative.assign(fields.size(), false);
    m.signedField.assign(fields.size(), false);
    for (auto n : kNegative)
        m.negative[fieldIndex(n)] = true;
    for (auto n : kSigned)
        m.signedField[fieldIndex(n)] = true;

    // Pushed in the order of site::stores(), because RecordBuilder looks the entry up by store
    // index.
    for (const auto& store : site::stores())
        m.ownFields.push_back({fieldIndex(site::transfersField(store)),
                               fieldIndex(site::receivablesField(store)),
                               fieldIndex(site::payablesField(store))});
    return m;
}

// Built on the first call and kept until the program ends, so the spans handed out by figureSums,
// figureShares and drillFigures stay valid. Initialisation of a local static is thread-safe.
const Model& model() {
    static const Model m = buildModel();
    return m;
}

// Fills a record's figures in the order that keeps every sum exact.
class RecordBuilder {
public:
    // Scales this store's free figures alike on all dates, since the date is not hashed here: a
    // draw of 0.4 gives a factor of 0.9.
    RecordBuilder(const DemoData& data, int store, DateDays date)
        : data_(data), store_(store), date_(date), m_(model()), v_(res::balanceFields().size()) {
        storeFactor_ = 0.5 + unitOf(hashOf(data.seed(), {nameKey("loja"), std::uint64_t(store)}));
    }

    // The steps depend on their order. Zeros and drill-down figures are fixed first so that the
    // sums have to respect them, the sums come before any leftover field is drawn, and the
    // percentages come last because they need finished amounts.
    std::vector<std::int64_t> build() {
        for (int f : m_.ownFields[store_])
            v_[f] = 0;
        // Drill-down figures cover the month up to the record's date: for the 10th they add up ten
        // days.
        const DateDays first = firstOfMonth(date_);
        for (const auto& d : m_.drills)
            v_[d.field] = data_.periodCents(*d.kind, store_, first, date_);
        for (const auto& sum : m_.sums)
            apply(sum);
        const auto fields = res::balanceFields();
        std::vector<std::int64_t> out(fields.size(), 0);
        // Starts after the four identifying fields, whose slots stay zero because BalanceValues
        // holds them apart. Fields no sum has touched get a free value here.
        for (std::size_t i = 4; i < fields.size(); ++i)
            if (!fields[i].percentage)
                out[i] = value(static_cast<int>(i));
        // The result is in hundredths of a per cent: an amount of 2500 over a base of 10000 gives
        // 2500, meaning 25.00%. A zero base yields 0 instead of a division by zero.
        for (const auto& s : m_.shares) {
            const std::int64_t base = out[s.base];
            out[s.field] = base == 0 ? 0
                                     : std::llround(static_cast<double>(out[s.amount]) * 10000.0 /
                                                    static_cast<double>(base));
        }
        return out;
    }

private:
    // The salt keeps the draws for one field apart: 1 is used for size, 2 for sign, 3 for the
    // factor of an approximate sum and 4 for the weight in a split. Reusing one would tie two of
    // them together.
    std::uint64_t h(int field, int salt) const {
        return hashOf(data_.seed(), {nameKey("campo"), std::uint64_t(store_), std::uint64_t(date_),
                                     std::uint64_t(field), std::uint64_t(salt)});
    }

    // A figure that nothing above fixes.
    std::int64_t freeValue(int field) const {
        // A draw of 0.5 with a store factor of 1 gives 12800 reais, returned as 1280000 cents.
        const double reais = (800 + 24000 * unitOf(h(field, 1))) * storeFactor_;
        double sign = 1;
        if (m_.negative[field])
            sign = -1;
        else if (m_.signedField[field])
            sign = unitOf(h(field, 2)) < 0.45 ? -1 : 1;
        return std::llround(reais * 100 * sign);
    }

    // Stores a free value the first time it is asked for, so a later sum sees the field as known
    // and cannot give it another amount.
    std::int64_t value(int field) {
        if (!v_[field])
            v_[field] = freeValue(field);
        return *v_[field];
    }

    // Makes one sum hold. An approximate sum only fills in a missing parent; an exact one adds up
    // its terms if the parent is unknown, and otherwise splits the parent among the terms still
    // unset.
    void apply(const FigureSum& sum) {
        if (sum.approximate) {
            // A parent that is already known is left alone, as the relation need not be exact.
            // With terms adding up to 100000 and a draw of 0.5 the factor is 0.65 and the parent
            // 65000.
            if (!v_[sum.parent]) {
                std::int64_t total = 0;
                for (const auto& t : sum.terms)
                    total += t.coef * value(t.field);
                v_[sum.parent] = std::llround(static_cast<double>(total) *
                                              (0.55 + 0.2 * unitOf(h(sum.parent, 3))));
            }
            return;
        }
        if (!v_[sum.parent]) {
            std::int64_t total = 0;
            for (const auto& t : sum.terms)
                total += t.coef * value(t.field);
            v_[sum.parent] = total;
            return;
        }
        // A known parent shares what its known terms leave among the others.
        std::int64_t rest = *v_[sum.parent];
        std::vector<int> open;
        for (const auto& t : sum.terms) {
            // Naturally negative terms are set before the split, which would otherwise hand them a
            // share of the parent. With a parent of 1000 and such a term at -100, the other terms
            // share 1100. Dividing by four keeps this shift small.
            if (!v_[t.field] && m_.negative[t.field])
                v_[t.field] = freeValue(t.field) / 4;
            if (v_[t.field])
                rest -= t.coef * *v_[t.field];
            else
                open.push_back(t.field);
        }
        // At least one term must be free to absorb the difference. This throws even if the known
        // terms happen to add up, so a new formula or a moved one can trip it.
        if (open.empty())
            throw std::logic_error("soma do balancete sem parcela livre");
        double weights = 0;
        std::vector<double> w;
        // The added 0.25 keeps a term from getting next to nothing when its draw is close to zero.
        for (int f : open)
            weights += w.emplace_back(0.25 + unitOf(h(f, 4)));
        std::int64_t given = 0;
        // Parts are rounded except for the last, which takes what is left, so no cent is lost: 100
        // over three equal weights gives 33, 33 and 34.
        for (std::size_t i = 0; i + 1 < open.size(); ++i) {
            const auto part = std::llround(static_cast<double>(rest) * w[i] / weights);
            v_[open[i]] = part;
            given += part;
        }
        // After this the parts add up to rest with plus signs. Open terms that are subtracted then
        // change sign: for p = a - b with 100 split into 60 and 40, b becomes -40 and a - b is
        // still 100.
        v_[open.back()] = rest - given;
        // Subtracted terms were split as positive parts of the parent.
        for (const auto& t : sum.terms)
            if (t.coef < 0)
                for (int f : open)
                    if (f == t.field)
                        v_[f] = -*v_[f];
    }

    const DemoData& data_;
    int store_;
    DateDays date_;
    const Model& m_;
    // An empty entry means not yet decided; zero is a decided amount, as for a store's own fields.
    std::vector<std::optional<std::int64_t>> v_;
    double storeFactor_ = 1;
};

} // namespace

std::span<const FigureSum> figureSums() {
    return model().sums;
}
std::span<const FigureShare> figureShares() {
    return model().shares;
}
std::span<const DrillFigure> drillFigures() {
    return model().drills;
}

BalanceValues balanceRecord(const DemoData& data, int store, DateDays date) {
    BalanceValues r;
    // One hash supplies the hour, minute and second by successive division: 1000 gives 5 + 1, 333
    // % 60 and 5, which is 06:33:05. The hour stays between 5 and 7.
    const std::uint64_t hh =
        hashOf(data.seed(), {nameKey("hora"), std::uint64_t(store), std::uint64_t(date)});
    // The day count since 2000-01-01 takes the tens and the store the units: store index 2 on
    // 2000-01-02 gives 10 + 3 = 13. Ids stay distinct for up to ten stores.
    r.id = static_cast<std::int32_t>((date - daysFromCivil(2000, 1, 1)) * 10 + store + 1);
    r.cd = std::string(site::stores()[store].filterCode);
    r.data = wireDate(date);
    // The nightly calculation runs early in the morning.
    r.hora = wireTime(5 + static_cast<int>(hh % 3), static_cast<int>(hh / 3 % 60),
                      static_cast<int>(hh / 180 % 60));
    r.values = RecordBuilder(data, store, date).build();
    return r;
}

void writeBalancete(std::string& out, const DemoData& data, DateDays date, const Omissions& omit) {
    const auto fields = res::balanceFields();
    const auto stores = site::stores();
    std::vector<int> written;
    // Collected before writing, because the envelope head needs the number of records that will
    // follow.
    for (int s = 0; s < static_cast<int>(stores.size()); ++s)
        if (std::find(omit.stores.begin(), omit.stores.end(), s) == omit.stores.end())
            written.push_back(s);
    JsonOut j(out);
    writeEnvelopeHead(j, static_cast<std::int64_t>(written.size()), "Balancete calculado");
    j.raw("{").key("balancete").raw("[");
    for (std::size_t n = 0; n < written.size(); ++n) {
        const BalanceValues r = balanceRecord(data, written[n], date);
        j.raw(n ? ",{" : "{");
        // Commas follow what has been written rather than the index, since the first field itself
        // may be omitted.
        bool first = true;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const std::pair<int, int> member{written[n], static_cast<int>(i)};
            if (std::find(omit.members.begin(), omit.members.end(), member) != omit.members.end())
                continue;
            if (!first)
                j.raw(",");
            first = false;
            j.key(fields[i].name);
            // The first four cases rely on balanceFields() starting with id, cd, data and hora, in
            // that order. Percentages go out through cents like the amounts, as both are held in
            // hundredths.
            switch (i) {
            case 0:
                j.integer(r.id);
                break;
            case 1:
                j.string(r.cd);
                break;
            case 2:
                j.string(r.data);
                break;
            case 3:
                j.string(r.hora);
                break;
            default:
                j.cents(r.values[i]);
            }
        }
        j.raw("}");
    }
    j.raw("]}");
    writeEnvelopeTail(j);
}

} // namespace lumeto::demo
