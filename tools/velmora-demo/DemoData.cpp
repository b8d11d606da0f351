/*
 * Generates the daily amounts behind the demo's detail kinds. dailyCents derives an amount from a
 * profile table and from hashes of the seed, kind, store and day, and periodCents adds those days
 * up, so a period agrees with its days without anything being stored. rowsOfDay separately spreads
 * a reply's rows over the days of its period.
 */
#include "tools/velmora-demo/DemoData.h"

#include "tools/velmora-demo/DemoRandom.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lumeto::demo {

namespace {

// How large a kind's day is, in reais, and whether it may go below zero.
struct KindProfile {
    std::string_view kind;
    double dailyReais;
    bool signedAmount;
    std::string_view includes; // a kind whose amounts this one contains
};

constexpr std::array<KindProfile, 22> kProfiles{{
    {"BalEntradas", 9000, false, ""},
    {"BalAjustes", 350, true, ""},
    {"BalDevolucoes", 600, false, ""},
    {"BalTrocas", 420, false, ""},
    {"BalCalculos", 280, true, ""},
    {"BalTransferencias", 2500, false, ""},
    {"BalPedidosPendentes", 1800, false, ""},
    {"BalPedidosEnviados", 3200, false, ""},
    {"BalMovimento", 4000, true, ""},
    // Supplier payables are part of all payables.
    {"BalContasPagar", 2600, false, "BalPagarFornecedor"},
    {"BalContasReceber", 5200, false, ""},
    {"BalPagarFornecedor", 4100, false, ""},
    {"BalFaturamento", 14000, false, ""},
    {"BalDespesasGeral", 900, false, ""},
    {"BalSaldoLiquido", 3900, false, ""},
    {"BalSaldoCredito", 1300, false, ""},
    {"BalVendas", 12500, false, ""},
    {"BalAvarias", 120, false, ""},
    {"BalEstoqueTransferencias", 1900, false, ""},
    {"BalInadimplencia", 650, false, ""},
    {"BalPerdidos", 180, false, ""},
    {"BalMovEstoque", 16000, false, ""},
}};

// A kind without a profile gets a middling unsigned one. The fallback is static because a
// reference to it is returned.
const KindProfile& profileOf(const resources::DetailKind& kind) {
    for (const auto& p : kProfiles)
        if (p.kind == kind.name)
            return p;
    static constexpr KindProfile fallback{"", 1000, false, ""};
    return fallback;
}

} // namespace

std::int64_t DemoData::dailyCents(const resources::DetailKind& kind, int store,
                                  DateDays day) const {
    const KindProfile& p = profileOf(kind);
    const std::uint64_t k = nameKey(kind.name);
    // Stores differ in size; Sundays are quiet.
    const double storeFactor = 0.55 + 0.9 * unitOf(hashOf(seed(), {k, 1, std::uint64_t(store)}));
    // Adding 7 before the second remainder keeps days before 1970 in range: day 3 and day -4 both
    // give 3, a Sunday.
    const bool sunday = (day % 7 + 7) % 7 == 3; // 1970-01-01 was a Thursday
    const double u = unitOf(hashOf(seed(), {k, 2, std::uint64_t(store), std::uint64_t(day)}));
    // Signed kinds run from -1.0 at a draw of 0 to 1.2 at 1, the others from 0.45 to 1.55, so
    // those stay above zero.
    const double dayFactor = p.signedAmount ? u * 2.2 - 1.0 : 0.45 + u * 1.1;
    auto cents = static_cast<std::int64_t>(
        std::llround(p.dailyReais * 100 * storeFactor * dayFactor * (sunday ? 0.3 : 1.0)));
    // Adding the inner kind's own amount for the same store and day keeps the outer total
    // consistent with it. The recursion ends as long as no chain of includes in kProfiles leads
    // back to its start.
    if (!p.includes.empty())
        if (const auto* inner = resources::findDetailKind(p.includes))
            cents += dailyCents(*inner, store, day);
    return cents;
}

std::int64_t DemoData::periodCents(const resources::DetailKind& kind, int store, DateDays first,
                                   DateDays last) const {
    std::int64_t sum = 0;
    for (DateDays d = first; d <= last; ++d)
        sum += dailyCents(kind, store, d);
    return sum;
}

std::int64_t DemoData::rowsOfDay(std::int64_t dayIndex, std::int64_t days, std::int64_t rows) {
    if (days <= 0)
        return 0;
    rows = std::max<std::int64_t>(rows, 1);
    // The remainder goes to the earliest days: 300 rows over 31 days give 10 rows on the first 21
    // days and 9 on the other ten.
    const std::int64_t n = rows / days + (dayIndex < rows % days ? 1 : 0);
    // Every day keeps at least one row so its amount is still shown.
    return std::max<std::int64_t>(n, 1);
}

} // namespace lumeto::demo
