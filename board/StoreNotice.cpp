/*
 * Turns what the loads brought for one store into the reason its figures are withheld, or an empty
 * string, and fills a board from zeros.
 */
#include "board/StoreNotice.h"

#include "site/Stores.h"

namespace lumeto::dashboard {

std::string storeNotice(const StoreRecords& r, const FormatSettings& fs) {
    const auto stores = site::stores();
    // An index past the end counts as no store as well, which keeps the subscript below in range.
    if (r.storeIndex < 0 || r.storeIndex >= int(stores.size())) {
        if (r.configured.empty())
            return "Nenhuma loja configurada: escolha uma loja";
        return "Loja '" + std::string(r.configured) +
               "' da configuração não reconhecida: escolha uma loja";
    }
    const std::string store(stores[std::size_t(r.storeIndex)].filterCode);
    // The calculation date is tested first: when both dates lack the record, the notice names only
    // this one.
    if (!r.calculationFound)
        return "Sem dados da loja " + store + " em " + fs.formatDate(r.calculationDate);
    if (r.compare && !r.comparisonFound)
        return "Sem dados da loja " + store + " em " + fs.formatDate(r.comparisonDate);
    return {};
}

Board zeroBoard(bool compare, int storeIndex, const FormatSettings& fs) {
    const BoardRecord none{[](std::string_view) { return 0.0; },
                           [](std::string_view) { return std::string(); }};
    return Board::fill(none, compare ? &none : nullptr, storeIndex, fs);
}

} // namespace lumeto::dashboard
