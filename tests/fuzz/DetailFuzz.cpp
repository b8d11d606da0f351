#include "detail/KindLoader.h"
#include "platform/format/FormatSettings.h"
#include "platform/json/JsonValue.h"
#include "platform/memtable/MemTable.h"
#include "resources/DetailKinds.h"
#include "tests/fuzz/FuzzTargets.h"

#include <exception>
#include <string>
#include <string_view>

namespace lumeto::fuzz {

int detailLoading(const std::uint8_t* data, std::size_t size) {
    static const bool settings = [] {
        FormatSettings::setCurrent(FormatSettings::fromLocaleName("pt_BR"));
        return true;
    }();
    (void)settings;

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t eol = input.find('\n');
    const std::string_view segment = eol == std::string_view::npos ? "" : input.substr(0, eol);
    const std::string_view body = eol == std::string_view::npos ? input : input.substr(eol + 1);
    const auto kinds = resources::detailKinds();
    const resources::DetailKind* kind = resources::findDetailKind(segment);
    if (!kind)
        kind = &kinds[segment.size() % kinds.size()];

    // The reading of the detail window: "success", then "data", then the
    // kind's member, then every row into the kind's table.
    const auto reply = json::Value::tryParse(body);
    if (!reply || !reply->isObject())
        return 0;
    memtable::MemTable table(detail::kindFields(*kind));
    table.open();
    try {
        if (!reply->at("success").asBoolean())
            return 0;
        const json::Value payload = reply->at("data");
        if (!payload.isObject())
            return 0;
        std::string member;
        for (const char c : kind->name)
            member += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        const json::Value rows = payload.at(member);
        if (!rows.isArray())
            return 0;
        const std::string total = detail::loadKindRows(*kind, rows, table);
        require(!total.empty(), "a loaded kind has a total text");
    } catch (const std::exception&) {
        // A missing member or a value a column cannot take: the window shows it.
        if (table.state() != memtable::MemTable::State::Browse)
            table.cancel();
    }
    for (int row = 0; row < table.recordCount(); ++row)
        for (int field = 0; field < table.fieldCount(); ++field)
            (void)table.displayTextAt(row, field);
    // The column sorts the window offers.
    for (int field = 0; field < table.fieldCount() && table.recordCount() > 1; field += 3)
        table.setIndexFieldNames(table.fieldDef(field).name + ":D");
    return 0;
}

} // namespace lumeto::fuzz
