/*
 * Loads one reply into a detail table twice, once streamed and once from a fully parsed value, and
 * requires the same rows, total and displayed cells. The first input line picks the detail kind
 * and the rest is the reply body. The comparison runs only when both readings finish, since a
 * malformed reply may stop them at different points. The streamed table is walked in any case, so
 * rows loaded before a failure are displayed too.
 */
#include "detail/KindLoader.h"
#include "detail/StreamLoader.h"
#include "platform/format/FormatSettings.h"
#include "platform/json/JsonStream.h"
#include "platform/json/JsonValue.h"
#include "platform/memtable/MemTable.h"
#include "resources/DetailKinds.h"
#include "tests/fuzz/FuzzTargets.h"
#include "tests/support/KindRows.h"
#include "velmora/Velmora.DB.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace lumeto::fuzz {

namespace {

// Changes ASCII letters only and leaves other bytes alone, so the result does not depend on the
// process locale.
std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void walk(const memtable::MemTable& table) {
    for (int row = 0; row < table.recordCount(); ++row)
        for (int field = 0; field < table.fieldCount(); ++field)
            (void)table.displayTextAt(row, field);
}

} // namespace

int detailLoading(const std::uint8_t* data, std::size_t size) {
    // A static initializer runs once per process, so the locale is set before the first table is
    // filled and not again for each input.
    static const bool settings = [] {
        FormatSettings::setCurrent(FormatSettings::fromLocaleName("pt_BR"));
        return true;
    }();
    (void)settings;

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t eol = input.find('\n');
    // Without a newline the whole input is the body and the segment is empty.
    const std::string_view segment = eol == std::string_view::npos ? "" : input.substr(0, eol);
    const std::string_view body = eol == std::string_view::npos ? input : input.substr(eol + 1);
    const auto kinds = resources::detailKinds();
    const resources::DetailKind* kind = resources::findDetailKind(segment);
    // An unknown segment still selects a kind, by its length: with five kinds, a seven-byte
    // segment gives 7 % 5 = 2, the third kind.
    if (!kind)
        kind = &kinds[segment.size() % kinds.size()];
    const std::string member = lower(kind->name);

    // The detail window's reading: the client's envelope checks on the body
    // read in place, then the kind's rows streamed into its table.
    memtable::MemTable streamed(detail::kindFields(*kind));
    streamed.open();
    // Stays empty when detailRows finds no rows or the reading throws, which later skips the
    // comparison.
    std::optional<detail::StreamedRows> loaded;
    bool streamFailed = false;
    velmora::TDB db("http://127.0.0.1:9/velmora/v2/dornave", "admin", "fuzz", "Velmora");
    try {
        db.ReadStream(std::string(body), [&](json::StreamDocument& reply) {
            if (auto rows = detail::detailRows(reply, member))
                loaded = detail::streamKindRows(*kind, *rows, streamed);
        });
    } catch (const std::exception&) {
        streamFailed = true; // the window shows it; the rows before it stay
    }
    // Checked even after a failed reading; a body of nothing but whitespace is exempt.
    require(db.LastMessage() == body || body.find_first_not_of(" \t\r\n") == std::string_view::npos,
            "LastMessage holds the body");
    walk(streamed);

    // The same reply read whole: where both finish, they must agree.
    const auto reply = json::Value::tryParse(body);
    if (!reply || !reply->isObject() || streamFailed || !loaded)
        return 0;
    memtable::MemTable whole(detail::kindFields(*kind));
    whole.open();
    std::string total;
    // A reply the whole reading rejects is not a disagreement, so an exception here ends the input
    // quietly.
    try {
        if (!reply->at("success").asBoolean())
            return 0;
        const json::Value rows = reply->at("data").at(member);
        if (!rows.isArray())
            return 0;
        total = detail::loadKindRows(*kind, rows, whole);
    } catch (const std::exception&) {
        return 0;
    }
    // The reported count is checked as well as the table's own, so a row counted but not stored
    // would show. Equal counts also make the cell loop below valid for both tables.
    require(loaded->rows == whole.recordCount() && streamed.recordCount() == whole.recordCount(),
            "the streamed and the whole reading load the same rows");
    require(loaded->total == total, "the streamed and the whole reading give the same total");
    for (int row = 0; row < whole.recordCount(); ++row)
        for (int field = 0; field < whole.fieldCount(); ++field)
            if (whole.displayTextAt(row, field) != streamed.displayTextAt(row, field))
                broken(("the streamed and the whole reading fill the same cells: " +
                        whole.fieldDef(field).name + " is '" + whole.displayTextAt(row, field) +
                        "' whole, '" + streamed.displayTextAt(row, field) + "' streamed")
                           .c_str());
    // The column sorts the window offers.
    for (int field = 0; field < streamed.fieldCount() && streamed.recordCount() > 1; field += 3)
        streamed.setIndexFieldNames(streamed.fieldDef(field).name + ":D");
    return 0;
}

} // namespace lumeto::fuzz
