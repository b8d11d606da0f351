#include "detail/DetailSession.h"

#include "detail/KindLoader.h"
#include "detail/StreamLoader.h"
#include "platform/format/Text.h"
#include "platform/json/JsonStream.h"
#include "platform/memtable/MemTable.h"
#include "resources/DetailKinds.h"
#include "velmora/Velmora.DB.h"
#include "velmora/Velmora.Errors.h"

namespace lumeto::detail {

using resources::DetailKind;

namespace {

// Puts a client's event back however the caller leaves.
class ErrorHook {
public:
    explicit ErrorHook(velmora::TDB& db) : db_(db), previous_(db.OnError) {
        db_.OnError = [this](velmora::TDB& sender, const std::string& cls,
                             const std::string& message) {
            className_ = cls;
            message_ = message;
            failed_ = true;
            if (previous_)
                previous_(sender, cls, message);
        };
    }
    ~ErrorHook() { db_.OnError = previous_; }
    ErrorHook(const ErrorHook&) = delete;
    ErrorHook& operator=(const ErrorHook&) = delete;

    bool failed() const { return failed_; }
    const std::string& className() const { return className_; }
    const std::string& message() const { return message_; }

private:
    velmora::TDB& db_;
    velmora::TNotifyError previous_;
    bool failed_ = false;
    std::string className_;
    std::string message_;
};

} // namespace

DetailSession::DetailSession() {
    for (const DetailKind& kind : resources::detailKinds()) {
        auto table = std::make_unique<memtable::MemTable>(kindFields(kind));
        table->open();
        tables_.push_back(std::move(table));
    }
}

DetailSession::~DetailSession() = default;

memtable::MemTable& DetailSession::kindTable(const DetailKind& kind) {
    return *tables_.at(static_cast<std::size_t>(kind.number - 1));
}

std::string DetailSession::route(std::string_view kind, std::string_view store,
                                 std::string_view date1, std::string_view date2) {
    return "balancete/detalhamento/" + text::lowerAscii(kind) + "/" + std::string(store) + "/" +
           std::string(date1) + "/" + std::string(date2);
}

void DetailSession::load(velmora::TDB& db, std::string_view kindName, std::string_view store,
                         std::string_view date1, std::string_view date2) {
    const std::string path = route(kindName, store, date1, date2);
    const std::string member = text::lowerAscii(kindName);
    const DetailKind* kind = resources::findDetailKind(member);
    ErrorHook hook(db);
    try {
        // Read in place as it is: one parse, no copy of the body.
        db.GetStream(path, [&](json::StreamDocument& reply) {
            // A failed request answers an empty object; say why instead of "success" not found.
            if (hook.failed() && reply.isEmptyObject())
                throw velmora::Exception(hook.className(),
                                         "Falha ao consultar o serviço: " + hook.message());
            auto rows = detailRows(reply, member);
            if (!rows || !kind)
                return;
            title_ = std::string(kind->title);
            memtable::MemTable& table = kindTable(*kind);
            const StreamedRows loaded = streamKindRows(*kind, *rows, table);
            if (loaded.rows == 0 && !kind->attachWhenEmpty)
                return;
            attached_ = &table;
            total_ = loaded.total;
        });
    } catch (const json::SyntaxError&) {
        // Text that turns out not to be JSON loads nothing, as when it is refused whole.
        title_.clear();
        if (kind)
            kindTable(*kind).emptyDataSet();
    }
}

} // namespace lumeto::detail
