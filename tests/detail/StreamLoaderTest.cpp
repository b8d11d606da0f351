/*
 * Holds the streaming loader to the parsed one: the same reply is loaded by both into separate
 * tables, and cells, total and error text must agree. expectSame() takes the result of parsed() as
 * the reference and compares it with streamed(), which has the whole text at once, or arrived(),
 * which sees it grow. The replies are generated for each kind or written by hand with odd rows,
 * and both sets run with the default pieces and with small ones. The last test looks at detailRows
 * alone, on envelopes that give no rows.
 */
#include "detail/StreamLoader.h"
#include "detail/KindLoader.h"
#include "tests/support/KindRows.h"

#include "platform/json/JsonStream.h"
#include "platform/json/JsonValue.h"
#include "platform/memtable/MemTable.h"
#include "resources/DetailKinds.h"
#include "tools/velmora-demo/DemoData.h"
#include "tools/velmora-demo/DetailReply.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lumeto::detail {
namespace {

using resources::DetailKind;

// After a failure total stays empty and error holds the message, but cells is still filled, so the
// rows posted before the failure are compared too.
struct Outcome {
    std::string cells; // every posted cell as text, row by row
    std::string total;
    std::string error;
};

// Gives an open, empty table. Each run needs its own, as rows left by another would show up in the
// cells.
std::unique_ptr<memtable::MemTable> tableOf(const DetailKind& kind) {
    auto t = std::make_unique<memtable::MemTable>(kindFields(kind));
    t->setFormatSettings(FormatSettings::fromLocaleName("pt_BR"));
    t->open();
    return t;
}

// Nulls get a mark of their own, so a null and an empty text do not pass for the same cell. The
// bar after each cell and the line break after each row show where a value has moved.
std::string cellsOf(memtable::MemTable& t) {
    std::string out;
    for (int r = 0; r < t.recordCount(); ++r) {
        for (int f = 0; f < t.fieldCount(); ++f)
            out += (t.isNull(r, f) ? std::string("<null>") : t.asStringAt(r, f)) + "|";
        out += "\n";
    }
    return out;
}

// Goes straight to data and the kind's segment without looking at success, so it is a fair
// reference only for replies that report success.
Outcome parsed(const DetailKind& kind, const std::string& reply) {
    auto t = tableOf(kind);
    Outcome o;
    try {
        const json::Value rows = json::Value::parse(reply).at("data").at(kind.segment);
        o.total = loadKindRows(kind, rows, *t);
    } catch (const std::exception& e) {
        o.error = e.what();
    }
    o.cells = cellsOf(*t);
    return o;
}

Outcome streamed(const DetailKind& kind, const std::string& reply, json::Pieces pieces) {
    auto t = tableOf(kind);
    Outcome o;
    try {
        json::StreamDocument doc(reply, pieces);
        // The result is dereferenced below, so the reply must not say success is false: detailRows
        // then gives back nothing.
        auto rows = detailRows(doc, kind.segment);
        o.total = streamKindRows(kind, *rows, *t).total;
    } catch (const std::exception& e) {
        o.error = e.what();
    }
    o.cells = cellsOf(*t);
    return o;
}

// The reply read while it arrives, step bytes more each time, then whole,
// as a detail load reads it.
Outcome arrived(const DetailKind& kind, const std::string& reply, std::size_t step,
                json::Pieces pieces) {
    auto t = tableOf(kind);
    Outcome o;
    ArrivingRows rows(nullptr, kind, kind.segment, *t, pieces);
    try {
        // Each call gets the text from its first byte, not just the new part: a 20-byte reply with
        // step 7 is seen as 7, 14 and then all 20 bytes. The whole reply is left to the call after
        // the loop. step must be above zero or n would never advance; expectSame() sends step 0 to
        // streamed() instead.
        for (std::size_t n = step; n < reply.size(); n += step)
            rows.arrived(std::string_view(reply).substr(0, n));
        rows.arrived(reply);
        json::StreamDocument doc(reply, pieces);
        if (auto found = detailRows(doc, kind.segment))
            o.total = rows.load(doc, *found).total;
        // drop() is called after a load and after a failure alike, and in both cases before the
        // cells are collected.
        rows.drop();
    } catch (const std::exception& e) {
        rows.drop();
        o.error = e.what();
    }
    o.cells = cellsOf(*t);
    return o;
}

// Nothing is written down as the expected result: whatever the parsed loader does with the reply,
// error included, is what the other ways must do. Step 0 stands for the whole text at once, 7 cuts
// within members, and 1000 lets several members arrive together.
void expectSame(const DetailKind& kind, const std::string& reply, json::Pieces pieces) {
    const Outcome want = parsed(kind, reply);
    for (const std::size_t step : {std::size_t(0), std::size_t(7), std::size_t(1000)}) {
        const Outcome got =
            step ? arrived(kind, reply, step, pieces) : streamed(kind, reply, pieces);
        EXPECT_EQ(got.error, want.error) << kind.name << " step " << step;
        EXPECT_EQ(got.total, want.total) << kind.name << " step " << step;
        EXPECT_EQ(got.cells, want.cells) << kind.name << " step " << step;
    }
}

// Declared ahead because the tests above the definitions call them. The default argument stands
// here and may not be repeated at the definitions.
void everyKind(json::Pieces pieces = {});
void oddRows(json::Pieces pieces = {});

TEST(StreamLoader, EveryKindLoadsAsTheParsedLoaderDoes) {
    everyKind();
}

// A large reply's rows are read in pieces, whole or while it arrives; pieces
// of a few bytes put their ends everywhere a row can be cut.
TEST(StreamLoader, RowsReadInPiecesLoadAsTheParsedLoaderDoes) {
    for (const std::size_t piece : {1, 97, 1000}) {
        everyKind({0, piece});
        oddRows({0, piece});
    }
}

void everyKind(json::Pieces pieces) {
    FormatSettings::setCurrent(FormatSettings::fromLocaleName("pt_BR"));
    demo::DemoSettings settings;
    settings.rowsPerReply = 40;
    const demo::DemoData data(settings);
    for (const DetailKind& kind : resources::detailKinds()) {
        demo::DetailReply reply(data, kind, 2, daysFromCivil(2019, 3, 1),
                                daysFromCivil(2019, 3, 31));
        demo::StringSink sink;
        // The sink collects the complete reply, envelope included, since parsed() looks for data
        // and the segment in it.
        reply.writeAll(sink);
        expectSame(kind, sink.text(), pieces);
    }
}

// Rows a service may send: members in another order, extras, repeats,
// numbers as text, escapes; and rows that fail, leaving the rows before them.
TEST(StreamLoader, OddRowsAndFailuresMatchTheParsedLoader) {
    oddRows();
}

void oddRows(json::Pieces pieces) {
    FormatSettings::setCurrent(FormatSettings::fromLocaleName("pt_BR"));
    const DetailKind& kind = *resources::findDetailKind("BalFaturamento");
    // This row loads, and it comes first in the pairs below, so a failing second row still leaves
    // cells to compare.
    const std::string good =
        R"({"id":1,"data":"02/03/2019","pedido":5,"tipoPg":"V","codigo":7,"nome":"CAIXA D'AGUA",)"
        R"("tipo":"PE\u00c7AS","cor":"PRT","fabricante":"Rodavel","produto40":"SIM","valor":2.5,)"
        R"("quantidade":2,"total":5.0})";
    // Here id comes twice, as 2 and then 99, extra belongs to no column, data is empty, and the
    // amounts are texts with a decimal comma.
    const std::string shuffled =
        R"({"total":"7,25","extra":[1,{"a":2}],"quantidade":"3","valor":"2,4","produto40":"N\u00c3O",)"
        R"("fabricante":"Ciclo Norte","cor":"AZL","tipo":"BORRACHAS","nome":"PNEU","codigo":8,)"
        R"("tipoPg":"PX","pedido":6,"data":"","id":2,"id":99})";
    // Each entry is the inside of the rows array, and the last one makes it empty. Where a member
    // is added to an existing row, substr takes off the closing brace and the added text puts it
    // back.
    const std::string rows[] = {
        good + "," + shuffled,
        good + "," + R"({"id":3,"data":"02/03/2019"})", // missing members
        good + "," + R"([1,2])",                        // not an object
        good + "," + shuffled.substr(0, shuffled.size() - 1) + R"(,"x":1})",
        good + "," +
            R"({"id":1.5,"data":"02/03/2019","pedido":5,"tipoPg":"V","codigo":7,)"
            R"("nome":"A","tipo":"B","cor":"C","fabricante":"D","produto40":"E",)"
            R"("valor":1,"quantidade":1,"total":1})", // an integer that is not one
        good + "," +
            R"({"id":4,"data":"31/02/2019","pedido":5,"tipoPg":"V","codigo":7,)"
            R"("nome":"A","tipo":"B","cor":"C","fabricante":"D","produto40":"E",)"
            R"("valor":1,"quantidade":1,"total":"abc"})", // a date and a total that do not read
        good + "," +
            R"({"id":null,"data":null,"pedido":2.0,"tipoPg":true,"codigo":false,"nome":null,)"
            R"("tipo":12.5,"cor":"C","fabricante":"D","produto40":"E","valor":true,)"
            R"("quantidade":-0,"total":1e2})", // nulls, booleans and numbers in other columns
        good + "," + good.substr(0, good.size() - 1) +
            R"(,"nome":{"x":1}})",                                  // a repeat: the first counts
        good + "," + R"({"id":1,"data":"02/03/2019","pedido":{}})", // an object where a number goes
        "",
    };
    for (const std::string& r : rows)
        expectSame(kind, R"({"success":true,"data":{"balfaturamento":[)" + r + "]}}", pieces);
    // Members or another array after the rows: read in pieces, the text is
    // read whole after all.
    const std::string tails[] = {
        R"(,"outro":[{"id":1}]}})",
        R"(},"depois":{"lista":[1]}})",
        R"(,"x":1}})",
    };
    // At the point where a tail starts, the data object and the envelope are still open, so each
    // tail must close both. The first and third add a member inside data; the second closes data
    // and adds one beside it.
    for (const std::string& t : tails)
        expectSame(kind,
                   R"({"success":true,"data":{"balfaturamento":[)" + good + "," + good + "]" + t,
                   pieces);
}

TEST(StreamLoader, SuccessAndTheDataMemberAsGetDataReadsThem) {
    const DetailKind& kind = *resources::findDetailKind("BalFaturamento");
    struct Case {
        const char* reply;
        const char* error; // empty: no rows given back and no error
    };
    // The order of the checks shows here: success is read first, so a false one gives no error
    // although the segment is missing from data. After it come data, its type, the segment and its
    // type.
    const Case cases[] = {
        {R"({"success":false,"data":{}})", ""},
        {R"({"status":200})", "Value 'success' not found"},
        {R"({"success":true})", "Value 'data' not found"},
        {R"({"success":true,"data":[]})",
         "Conversion from JSON array to JSON object is not supported"},
        {R"({"success":true,"data":{"other":[]}})", "Value 'balfaturamento' not found"},
        {R"({"success":true,"data":{"balfaturamento":{}}})",
         "Conversion from JSON object to JSON array is not supported"},
    };
    for (const Case& c : cases) {
        json::StreamDocument doc(c.reply);
        std::string error;
        try {
            EXPECT_FALSE(detailRows(doc, kind.segment)) << c.reply;
        } catch (const std::exception& e) {
            error = e.what();
        }
        // Catches a silent refusal as well: if detailRows returned nothing where a throw is due,
        // error would still be empty and differ from the expected text.
        EXPECT_EQ(error, c.error) << c.reply;
    }
}

} // namespace
} // namespace lumeto::detail
