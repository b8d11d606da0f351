#pragma once

#include "resources/DetailKinds.h"

#include <cstdint>
#include <string>

#include "platform/http/HttpRequest.h"
#include "platform/json/JsonStream.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace lumeto::memtable {
class MemTable;
}

namespace lumeto::detail {

struct DetailRows {
    json::StreamValue rows;
    std::int64_t countHint = 0; // the envelope's count, if it is a number
    std::size_t replyBytes = 0;
};

// The rows of a detail reply as GetData finds them: nullopt when "success"
// is not true; "Value '%s' not found" when "data" or the member is missing,
// a conversion error when either is of another kind.
std::optional<DetailRows> detailRows(json::StreamDocument& reply, std::string_view member);

struct StreamedRows {
    std::int64_t rows = 0;
    std::string total; // the total label's text
    double value = 0;  // its (first) amount
};

// Copies the rows of a reply read in place into the kind's (open) table as
// they are read, nothing built per row, and returns the rows and the text of
// the total label. Every column's member is required; a JSON number is taken
// as the number it is, a string is converted with the table's settings as the
// field's text setter does. The table is emptied before the first row. A
// failure leaves the rows posted before it in the table and the row being
// filled unposted, and is rethrown.
// The reading of streamKindRows in steps, for rows that come in batches
// from more than one reading (a reply read while it arrives, then the rest).
class KindRowLoad {
public:
    KindRowLoad(const resources::DetailKind& kind, memtable::MemTable& table);
    ~KindRowLoad();
    KindRowLoad(const KindRowLoad&) = delete;
    KindRowLoad& operator=(const KindRowLoad&) = delete;

    const std::vector<std::string_view>& keys() const;
    void reserve(std::int64_t countHint, std::size_t replyBytes);
    // The texts of earlier batches are gone: nothing may be compared with them.
    void forget();
    void operator()(const json::RowBatch& batch);
    // Posts the rows appended so far (after a failure too).
    void close();
    StreamedRows finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

StreamedRows streamKindRows(const resources::DetailKind& kind, DetailRows& rows,
                            memtable::MemTable& table);

// Loads the rows of a large reply into an empty table nobody shows while the
// reply arrives, inside the transfer the caller already watches (given to the
// request as its observer, it hands progress on to inner). Once the reply is
// whole, load reads the rest; when it turns out otherwise (another shape, a
// row that fails, a head that differs), what came is dropped and the whole
// reply is read from the first row as streamKindRows reads it.
class ArrivingRows : public http::Observer {
public:
    // pieces: as the reply's document will read it (the client's StreamPieces).
    ArrivingRows(http::Observer* inner, const resources::DetailKind& kind, std::string_view member,
                 memtable::MemTable& table, json::Pieces pieces = {});
    ~ArrivingRows() override;

    bool progress(std::int64_t received, std::int64_t expected) override;
    void arrived(std::string_view body) override;

    // streamKindRows for the whole reply, with the rows that came already.
    StreamedRows load(json::StreamDocument& reply, DetailRows& rows);
    // Empties the table of what came unless load took it: the reply failed
    // or was refused.
    void drop();

private:
    http::Observer* inner_;
    const resources::DetailKind& kind_;
    std::string member_;
    memtable::MemTable& table_;
    std::unique_ptr<KindRowLoad> load_;
    json::Pieces pieces_;
    json::RowFeed feed_;
    std::int64_t expected_ = -1;
    std::size_t seen_ = 0;
    bool fed_ = false;
    bool taken_ = false;
};

} // namespace lumeto::detail
