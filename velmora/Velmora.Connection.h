#pragma once

#include "velmora/Velmora.DB.h"

#include <memory>
#include <string>

namespace velmora {

enum class TAPIVersion { v2 };

// Holds the service address and credentials, owns the client, and checks the
// service with a test request when switched on. URL and AuthPassword start
// empty: the site settings fill them (the password is a secret of its own and
// is never built in).
class TVelmoraConnection {
public:
    TVelmoraConnection();
    ~TVelmoraConnection();
    TVelmoraConnection(const TVelmoraConnection&) = delete;
    TVelmoraConnection& operator=(const TVelmoraConnection&) = delete;

    TAPIVersion APIVersion() const { return TAPIVersion::v2; }
    std::string URL; // without a trailing "/"
    std::string Realm = "Velmora";
    std::string AuthUser = "admin";
    std::string AuthPassword;
    // Where AuthPassword came from, handed to each client for a refused login's message.
    std::string PasswordSource;
    // An extra CA bundle handed to each new client, for HTTPS.
    std::string CAFile;
    // Handed to each client the connection builds. What a request came to
    // is also the client's LastOutcome.
    TNotifyError OnError;

    bool Connected() const { return FConnected; }
    // Runs the connection test: a fresh client (time-out three minutes)
    // becomes DB and sends GET "/". Assigning False with all four settings
    // filled just disconnects. Never throws for transport failures. The
    // observer watches the test request alone.
    void SetConnected(bool Value, lumeto::http::Observer* Observer = nullptr);
    // The same service and credentials as other, for another thread; when
    // other is connected, this one is too, with a client of its own and no
    // test of its own: other's test vouches for the service. OnError is not
    // copied, as it may reach a window of other's thread.
    void CopyFrom(const TVelmoraConnection& other);
    // The "message" of the last successful test; empty otherwise.
    const std::string& Message() const { return FMessage; }

    // The client of the last test; null before the first. Owned.
    TDB* DB() const { return FDB.get(); }
    void SetDB(std::unique_ptr<TDB> Value) { FDB = std::move(Value); }

private:
    // A client of these settings, as the connection test makes it.
    std::unique_ptr<TDB> NewClient() const;

    bool FConnected = false;
    std::string FMessage;
    std::unique_ptr<TDB> FDB;
};

} // namespace velmora
