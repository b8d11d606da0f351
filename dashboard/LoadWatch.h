#pragma once

#include "velmora/Velmora.DB.h"

#include <QString>

#include <string>
#include <string_view>

namespace velmora {
class TVelmoraConnection;
}

namespace lumeto::dashboard {

// Why a reply body is no balance the view could load: empty when it is a
// successful envelope whose "data" holds the rows (the member modelResponse,
// or the first one); else the service's "message" when "success" is not
// true, or a short Portuguese reason. url names the service when nothing
// came back.
QString replyFailure(std::string_view body, std::string_view modelResponse, std::string_view url);

// Watches one load through a connection: while it lives, the failures the
// client reports go to it, also those of a client the load builds to test
// the connection first; failure() then tells why the load brought no rows,
// or nothing when it went well. A view's failed load is otherwise silent.
class LoadWatch {
public:
    explicit LoadWatch(velmora::TVelmoraConnection& connection);
    ~LoadWatch();
    LoadWatch(const LoadWatch&) = delete;
    LoadWatch& operator=(const LoadWatch&) = delete;

    QString failure(std::string_view modelResponse) const;

private:
    void heard(const velmora::TDB& sender, const std::string& message);

    velmora::TVelmoraConnection& connection_;
    velmora::TDB* before_ = nullptr; // the client when the watch began
    velmora::TNotifyError connectionHook_;
    bool hookedBefore_ = false;
    velmora::TNotifyError clientHook_;
    std::string clientError_;
    // The last reply read when the client reported: a reply read later (the
    // load's own, after a failed test) makes the report stale.
    std::string errorReply_;
};

} // namespace lumeto::dashboard
