#include "dashboard/LoadWatch.h"

#include "platform/json/JsonValue.h"
#include "velmora/Velmora.Connection.h"

namespace lumeto::dashboard {

namespace {

bool isBlank(std::string_view s) {
    return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The rows the view takes: the named member of "data", or its first one.
bool holdsRows(const json::Value& reply, std::string_view modelResponse) {
    const auto data = reply.get("data");
    if (!data || !data->isObject() || data->size() == 0)
        return false;
    if (!modelResponse.empty()) {
        const auto rows = data->get(modelResponse);
        return rows && rows->isArray();
    }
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
    if (const auto status = reply->get("status");
        status && status->isInteger() && status->asInt64() >= 300)
        return text.isEmpty()
                   ? QStringLiteral("o serviço respondeu com o status %1").arg(status->asInt64())
                   : text;
    if (!holdsRows(*reply, modelResponse))
        return QStringLiteral("a resposta do serviço não traz os registros do balancete");
    return {};
}

LoadWatch::LoadWatch(velmora::TVelmoraConnection& connection) : connection_(connection) {
    // A connected client serves the load itself; otherwise the load builds a
    // fresh one, whose reply (or its absence) tells the story afterwards.
    if (connection.Connected() && connection.DB()) {
        hooked_ = connection.DB();
        hooked_->OnError = [this](velmora::TDB&, const std::string&, const std::string& message) {
            if (clientError_.empty())
                clientError_ = message;
        };
    }
}

LoadWatch::~LoadWatch() {
    if (hooked_ && connection_.DB() == hooked_)
        hooked_->OnError = nullptr;
}

QString LoadWatch::failure(std::string_view modelResponse) const {
    if (!clientError_.empty())
        return QString::fromStdString(clientError_);
    const velmora::TDB* db = connection_.DB();
    if (!db)
        return QStringLiteral("sem cliente do serviço de dados");
    return replyFailure(db->LastMessage(), modelResponse, connection_.URL);
}

} // namespace lumeto::dashboard
