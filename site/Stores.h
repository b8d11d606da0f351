#pragma once

#include <span>
#include <string>
#include <string_view>

namespace lumeto::site {

// One store of the chain, with every form of its name the module uses.
struct Store {
    int index;                        // position in the store radio group eLojas
    std::string_view caption;         // item text of eLojas, e.g. "Varençal"
    std::string_view filterCode;      // value of cd in the balance record, e.g. "VARENCAL"
    std::string_view code;            // lower-case code: storeCodes, currentStore, detail routes
    std::string_view fieldWord;       // word in the transfers and receivables fields
    std::string_view receivablesWord; // word in the receivables fields (grupo...)
    std::string_view payablesWord;    // word in the payables fields (pagar...)
    std::string_view rowCaption;      // caption of the store's rows on the board
};

// The ten stores in radio-group order.
std::span<const Store> stores();

// The lower-case codes in radio-group order.
std::span<const std::string_view> storeCodes();

// Position of code in storeCodes, ASCII letter case ignored; -1 when none.
int storeIndex(std::string_view code);
const Store* findStore(std::string_view code);

// The store's balance fields in the transfers, receivables and payables blocks.
std::string transfersField(const Store& store);
std::string receivablesField(const Store& store);
std::string payablesField(const Store& store);

} // namespace lumeto::site
