/*
 * Builds clients from the connection's settings and switches the connection on by sending a test
 * request through a new one. The reply's success decides the state, and the client stays in place
 * after a failed test.
 */
#include "velmora/Velmora.Connection.h"

#include "platform/format/ServiceText.h"

namespace velmora {

TVelmoraConnection::TVelmoraConnection() = default;
TVelmoraConnection::~TVelmoraConnection() = default;

std::unique_ptr<TDB> TVelmoraConnection::NewClient() const {
    auto db = std::make_unique<TDB>(URL, AuthUser, AuthPassword, Realm);
    db->TimeOut = 180000;
    db->CAFile = CAFile;
    db->PasswordSource = PasswordSource;
    db->OnError = OnError;
    return db;
}

void TVelmoraConnection::CopyFrom(const TVelmoraConnection& other) {
    URL = other.URL;
    Realm = other.Realm;
    AuthUser = other.AuthUser;
    AuthPassword = other.AuthPassword;
    PasswordSource = other.PasswordSource;
    CAFile = other.CAFile;
    FConnected = other.FConnected;
    FMessage = other.FMessage;
    // Comes last because NewClient reads the fields copied above; OnError is still this object's
    // own.
    FDB = FConnected ? NewClient() : nullptr;
}

void TVelmoraConnection::SetConnected(bool Value, lumeto::http::Observer* Observer) {
    FMessage.clear();
    // With one of the four settings empty, switching off goes on to build a client and send the
    // test, but FConnected then takes Value and still ends up false.
    if (!Value && !URL.empty() && !Realm.empty() && !AuthUser.empty() && !AuthPassword.empty()) {
        FConnected = false;
        return;
    }
    FDB = NewClient();
    const std::optional<lumeto::json::Value> reply = FDB->Get("/", true, Observer);
    if (TDB::IsEmptyJSON(reply)) {
        FConnected = false;
        return;
    }
    const auto success = reply->get("success");
    if (success && success->text() == "true") {
        FConnected = Value;
        const auto message = reply->get("message");
        FMessage = message ? lumeto::text::inertText(message->text(), lumeto::text::kLongText)
                           : std::string();
    } else {
        FConnected = false;
    }
}

} // namespace velmora
