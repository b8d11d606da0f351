/*
 * Keeps the chain's ten stores in one constant table and turns a store code into its row and its
 * balance field names. A lookup goes from code to position to row, and a position means the same
 * store in the table and in the code list. The spans and pointers handed out refer to static data,
 * so callers may hold them without owning anything.
 */
#include "site/Stores.h"

#include "platform/format/Text.h"

#include <array>

namespace lumeto::site {

namespace {

// The firm's own field grupoDornave stands in the receivables for Trevane, and
// the payables use the short word of Talvera Nova.
constexpr std::array<Store, 10> kStores{{
    {0, "Arvela", "ARVELA", "arvela", "Arvela", "Arvela", "Arvela", "Arvela"},
    {1, "Pelvano", "PELVANO", "pelvano", "Pelvano", "Pelvano", "Pelvano", "Pelvano"},
    {2, "Trevane", "TREVANE", "trevane", "Trevane", "Dornave", "Trevane", "Trevane"},
    {3, "Varençal", "VARENCAL", "varencal", "Varencal", "Varencal", "Varencal", "Varençal"},
    {4, "Osterna", "OSTERNA", "osterna", "Osterna", "Osterna", "Osterna", "Osterna"},
    {5, "Talvera Nova", "TALVERANOVA", "talvera", "TalveraNova", "TalveraNova", "Talvera",
     "Talv. Nova"},
    {6, "Morené", "MORENE", "morene", "Morene", "Morene", "Morene", "Morené"},
    {7, "PV-Talvera", "PV-TALVERA", "pv-talvera", "PvTalvera", "PvTalvera", "PvTalvera",
     "PV-Talvera"},
    {8, "PV-Corina", "PV-CORINA", "pv-corina", "PvCorina", "PvCorina", "PvCorina", "PV-Corina"},
    {9, "Festamo", "FESTAMO", "festamo", "Festamo", "Festamo", "Festamo", "Festamo"},
}};

constexpr std::array<std::string_view, 10> kCodes = [] {
    // Filled from kStores at compile time so that both keep one order; a table of more than ten
    // rows would write past codes and fail to compile.
    std::array<std::string_view, 10> codes{};
    for (std::size_t i = 0; i < kStores.size(); ++i)
        codes[i] = kStores[i].code;
    return codes;
}();

} // namespace

std::span<const Store> stores() {
    return kStores;
}

std::span<const std::string_view> storeCodes() {
    return kCodes;
}

// Aliases are not resolved here: "dornave" gives -1, while the "trevane" that resolveStore makes
// of it gives 2.
int storeIndex(std::string_view code) {
    for (std::size_t i = 0; i < kCodes.size(); ++i)
        if (text::equalsIgnoringCase(kCodes[i], code))
            return int(i);
    return -1;
}

const Store* findStore(std::string_view code) {
    int i = storeIndex(code);
    return i < 0 ? nullptr : &kStores[std::size_t(i)];
}

std::string transfersField(const Store& store) {
    return "transf" + std::string(store.fieldWord);
}

// Trevane gives "grupoDornave" here but "transfTrevane" in transfersField, so the words are not
// interchangeable.
std::string receivablesField(const Store& store) {
    return "grupo" + std::string(store.receivablesWord);
}

std::string payablesField(const Store& store) {
    return "pagar" + std::string(store.payablesWord);
}

} // namespace lumeto::site
