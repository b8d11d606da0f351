#include "detail/DetailSession.h"

#include "detail/KindLoader.h"
#include "detail/StreamLoader.h"
#include "platform/format/Text.h"
#include "platform/json/JsonStream.h"
#include "platform/memtable/MemTable.h"
#include "resources/DetailKinds.h"
#include "velmora/Velmora.DB.h"
#include "velmora/Velmora.Errors.h"

#include <optional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lumeto::detail {

using resources::DetailKind;

DetailSession::DetailSession() {
    for (const DetailKind& kind : resources::detailKinds()) {
        auto table = std::make_unique<memtable::MemTable>(kindFields(kind));
        table->open();
        tables_.push_back(std::move(table));
    }
}

// The parser of a large reply keeps several times its size warm, and the C
// library keeps freed blocks of the tables for reuse; a closed window gives
// both back, as the host process keeps running for days.
DetailSession::~DetailSession() {
    tables_.clear();
    json::StreamDocument::releaseParser();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

memtable::MemTable& DetailSession::kindTable(const DetailKind& kind) {
    return *tables_.at(static_cast<std::size_t>(kind.number - 1));
}

std::string DetailSession::route(std::string_view kind, std::string_view store,
                                 std::string_view date1, std::string_view date2) {
    return resources::detailRoute(kind, store, date1, date2);
}

velmora::TOutcome DetailSession::load(velmora::TDB& db, std::string_view kindName,
                                      std::string_view store, std::string_view date1,
                                      std::string_view date2, http::Observer* observer) {
    const std::string path = route(kindName, store, date1, date2);
    const std::string member = text::lowerAscii(kindName);
    const DetailKind* kind = resources::findDetailKind(member);
    store_ = std::string(store);
    firstDate_ = std::string(date1);
    lastDate_ = std::string(date2);
    // A table nobody shows and that holds nothing can take rows as they come.
    std::optional<ArrivingRows> arriving;
    if (kind && attached_ != &kindTable(*kind) && kindTable(*kind).recordCount() == 0)
        arriving.emplace(observer, *kind, member, kindTable(*kind), db.StreamPieces);
    // Whatever went wrong, nothing of this reply stays: the rows that came
    // while it arrived or before the fault are dropped, and the outcome says why.
    const auto fail = [&](velmora::TOutcome outcome) {
        if (arriving)
            arriving->drop();
        if (kind)
            kindTable(*kind).emptyDataSet();
        if (attached_ && kind && attached_ == &kindTable(*kind)) {
            total_.clear();
            totalValue_ = 0;
        }
        return outcome;
    };
    bool read = false;
    try {
        // Read in place as it is: one parse, no copy of the body.
        const bool json = db.GetStream(
            path,
            [&](json::StreamDocument& reply) {
                const velmora::TOutcome& outcome = db.LastOutcome();
                if (!outcome.Delivered())
                    return;
                auto rows = detailRows(reply, member);
                if (!rows || !kind)
                    return;
                title_ = std::string(kind->title);
                memtable::MemTable& table = kindTable(*kind);
                const StreamedRows loaded =
                    arriving ? arriving->load(reply, *rows) : streamKindRows(*kind, *rows, table);
                read = true;
                if (loaded.rows == 0 && !kind->attachWhenEmpty)
                    return;
                attached_ = &table;
                total_ = loaded.total;
                totalValue_ = loaded.value;
            },
            arriving ? &*arriving : observer);
        velmora::TOutcome outcome = db.LastOutcome();
        if (outcome.Failed()) {
            // Says the service was asked, then why it failed.
            outcome.ErrorMessage = "Falha ao consultar o serviço: " + outcome.ErrorMessage;
            return fail(std::move(outcome));
        }
        if (!json || !outcome.Delivered())
            return fail(std::move(outcome));
        if (arriving && !read)
            arriving->drop();
        return outcome;
    } catch (const std::exception& e) {
        velmora::TOutcome outcome = db.LastOutcome();
        outcome.ClassName = velmora::classNameOf(e);
        outcome.ErrorMessage = e.what();
        return fail(std::move(outcome));
    }
}

} // namespace lumeto::detail
