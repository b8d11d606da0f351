/*
 * Maps the balance record's field list to memtable definitions, builds a view from them, and then
 * attaches the caller's connection and the two route parameters.
 */
#pragma once

#include "platform/memtable/FieldDef.h"
#include "resources/BalanceRecord.h"
#include "velmora/Velmora.View.h"

#include <memory>
#include <string>
#include <vector>

namespace lumeto::testing {

// The balance record's fields as the dashboard declares its views.
inline std::vector<memtable::FieldDef> balanceFieldDefs() {
    std::vector<memtable::FieldDef> defs;
    for (const auto& f : resources::balanceFields()) {
        // Float is the starting value, so the Float case below only breaks; a field type without a
        // case of its own would also end up as Float.
        memtable::FieldType type = memtable::FieldType::Float;
        switch (f.type) {
        case resources::BalanceFieldType::Integer:
            type = memtable::FieldType::Integer;
            break;
        case resources::BalanceFieldType::Text:
            type = memtable::FieldType::String;
            break;
        case resources::BalanceFieldType::Time:
            type = memtable::FieldType::Time;
            break;
        case resources::BalanceFieldType::Float:
            break;
        }
        defs.push_back({std::string(f.name), type, f.size, {}, {}});
    }
    return defs;
}

// A balance view over a connection, with the route of one date set.
inline std::unique_ptr<velmora::TVelmoraView> balanceView(velmora::TVelmoraConnection& connection) {
    auto view = std::make_unique<velmora::TVelmoraView>(balanceFieldDefs());
    // The view gets only the address, so the connection must outlive any use the view makes of it.
    view->Connection = &connection;
    // The :data part must keep the name of the parameter added next; filled in, the route reads
    // balancete/2018-10-1.
    view->Params.Add("route", velmora::TFieldType::ftString).SetAsString("balancete/:data");
    view->Params.Add("data", velmora::TFieldType::ftString).SetAsString("2018-10-1");
    return view;
}

} // namespace lumeto::testing
