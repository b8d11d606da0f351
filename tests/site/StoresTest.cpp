/*
 * Checks the store table against the expected order, the balance record and the board. The first
 * test fixes the order and the look-up by code; the second builds each store's field names and
 * follows them into the record, then to the board row whose caption must match the store.
 */
#include "site/Stores.h"
#include "resources/BalanceRecord.h"
#include "resources/BoardLayout.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

using namespace lumeto::site;
namespace res = lumeto::resources;

namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::toupper((unsigned char)c));
    return out;
}

// The board row that shows field, searched in the section of that name.
const res::BoardRow* boardRow(std::string_view section, const std::string& field) {
    for (const auto& s : res::boardSections())
        if (s.name == section)
            for (const auto& r : s.rows)
                if (r.field == field)
                    return &r;
    // Null when the section, or a row in it with exactly that field, is missing; the caller
    // asserts on it.
    return nullptr;
}

} // namespace

TEST(Stores, TenStoresInRadioGroupOrder) {
    ASSERT_EQ(stores().size(), 10u);
    const std::vector<std::string_view> codes{"arvela",    "pelvano", "trevane", "varencal",
                                              "osterna",   "talvera", "morene",  "pv-talvera",
                                              "pv-corina", "festamo"};
    EXPECT_EQ(std::vector<std::string_view>(storeCodes().begin(), storeCodes().end()), codes);
    std::set<std::string_view> filters;
    for (const auto& s : stores()) {
        // Comparing addresses proves that the entry at position index is this very one, so index
        // and table order cannot drift apart.
        EXPECT_EQ(&stores()[std::size_t(s.index)], &s);
        EXPECT_TRUE(filters.insert(s.filterCode).second);
        EXPECT_EQ(storeIndex(s.code), s.index);
        EXPECT_EQ(storeIndex(upper(s.code)), s.index) << "look-up ignores case";
    }
    EXPECT_EQ(findStore("TALVERA")->filterCode, "TALVERANOVA");
    EXPECT_EQ(stores()[3].caption, "Varençal");
    // TALVERANOVA is the filter code of talvera, not its code, and filter codes are not looked up.
    EXPECT_EQ(storeIndex("talveranova"), -1);
    EXPECT_EQ(storeIndex(""), -1);
    EXPECT_EQ(findStore("dornave"), nullptr) << "aliases belong to the configuration";
}

TEST(Stores, StoreFieldsExistAndTheBoardCaptionsTheirRows) {
    for (const auto& s : stores()) {
        struct Block {
            std::string field;
            std::string_view section;
        };
        const Block blocks[] = {{transfersField(s), "Lotes"},
                                {receivablesField(s), "Contas a Receber"},
                                {payablesField(s), "Contas a Pagar"}};
        for (const auto& b : blocks) {
            const res::BalanceField* f = res::findBalanceField(b.field);
            ASSERT_NE(f, nullptr) << b.field;
            EXPECT_EQ(f->name, b.field) << "field words keep the record's spelling";
            const res::BoardRow* row = boardRow(b.section, b.field);
            ASSERT_NE(row, nullptr) << b.field;
            EXPECT_EQ(row->caption, s.rowCaption) << b.field;
        }
        // Indexes 1, 7 and 8 are pelvano, pv-talvera and pv-corina.
        EXPECT_EQ(res::isBicycleShop(s.index), s.index == 1 || s.index == 7 || s.index == 8);
    }
    // The word in the field name varies with the store and the block: talvera is Talvera among the
    // payables but TalveraNova among the transfers, and trevane appears as Dornave in the
    // receivables.
    EXPECT_EQ(receivablesField(*findStore("trevane")), "grupoDornave");
    EXPECT_EQ(payablesField(*findStore("talvera")), "pagarTalvera");
    EXPECT_EQ(transfersField(*findStore("talvera")), "transfTalveraNova");
}
