/*
 * Finds out why a load brought no rows and says so in Portuguese. LoadWatch puts its own error
 * handler into the connection, and into the client if one is already connected, and gives the old
 * ones back when destroyed. In between, heard notes what the client reports; failure, called after
 * the load, chooses between that report and what replyFailure reads in the last reply.
 */
#include "dashboard/LoadWatch.h"

#include "platform/json/JsonValue.h"
#include "velmora/Velmora.Connection.h"

#include <utility>

namespace lumeto::dashboard {

namespace {

bool isBlank(std::string_view s) {
    return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// A view need not end in a zero byte, so its length is passed along.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The rows the view takes: the named member of "data", or its first one.
bool holdsRows(const json::Value& reply, std::string_view modelResponse) {
    const auto data = reply.get("data");
    if (!data || !data->isObject() || data->size() == 0)
        return false;
    // If the named member is absent or no array, the first one is not tried instead. An empty
    // array passes: zero rows is still a good reply.
    if (!modelResponse.empty()) {
        const auto rows = data->get(modelResponse);
        return rows && rows->isArray();
    }
    // Returns on the first pass, so later members are not looked at.
    for (const auto& member : data->members())
        return member.value.isArray();
    return false;
}

} // namespace

QString replyFailure(std::string_view body, std::string_view modelResponse, std::string_view url) {
    if (isBlank(body))
        return QStringLiteral("sem resposta do serviço em ") + qs(url);
    const auto reply = json::Value::tryParse(body);
    if (!reply)
        return QStringLiteral("a resposta do serviço não é JSON");
    if (!reply->isObject())
        return QStringLiteral("resposta inesperada do serviço");
    const auto message = reply->get("message");
    const QString text = message ? qs(message->text()) : QString();
    const auto success = reply->get("success");
    if (!success || success->text() != "true")
        return text.isEmpty() ? QStringLiteral("o serviço recusou a consulta") : text;
    // A reply may claim success and still carry an error status: true with 404 is a failure.
    if (const auto status = reply->get("status");
        status && status->isInteger() && status->asInt64() >= 300)
        return text.isEmpty()
                   ? QStringLiteral("o serviço respondeu com o status %1").arg(status->asInt64())
                   : text;
    if (!holdsRows(*reply, modelResponse))
        return QStringLiteral("a resposta do serviço não traz os registros do balancete");
    return {};
}

LoadWatch::LoadWatch(velmora::TVelmoraConnection& connection)
    : connection_(connection), before_(connection.DB()) {
    const velmora::TNotifyError hook = [this](velmora::TDB& sender, const std::string&,
                                              const std::string& message) {
        heard(sender, message);
    };
    // A connected client serves the load itself; otherwise the load builds
    // a fresh one, which takes the connection's hook.
    connectionHook_ = std::exchange(connection.OnError, hook);
    if (connection.Connected() && before_) {
        hookedBefore_ = true;
        clientHook_ = std::exchange(before_->OnError, hook);
    }
}

LoadWatch::~LoadWatch() {
    connection_.OnError = connectionHook_;
    velmora::TDB* db = connection_.DB();
    if (!db)
        return;
    // A client built during the load took the watch's handler from the connection, which would
    // dangle after this; it gets the connection's own.
    if (db != before_)
        db->OnError = connectionHook_;
    else if (hookedBefore_)
        db->OnError = clientHook_;
}

void LoadWatch::heard(const velmora::TDB& sender, const std::string& message) {
    clientError_ = message;
    errorReply_ = sender.LastMessage();
}

QString LoadWatch::failure(std::string_view modelResponse) const {
    const velmora::TDB* db = connection_.DB();
    if (!db)
        return QStringLiteral("sem cliente do serviço de dados");
    // The report counts only while the last reply is the one it came with; after a newer reply,
    // that reply is judged instead.
    if (!clientError_.empty() && errorReply_ == db->LastMessage())
        return QString::fromStdString(clientError_);
    return replyFailure(db->LastMessage(), modelResponse, connection_.URL);
}

} // namespace lumeto::dashboard
