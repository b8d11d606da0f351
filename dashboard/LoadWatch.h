#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace velmora {
class TDB;
class TVelmoraConnection;
} // namespace velmora

namespace lumeto::dashboard {

// Why a reply body is no balance the view could load: empty when it is a
// successful envelope whose "data" holds the rows (the member modelResponse,
// or the first one); else the service's "message" when "success" is not
// true, or a short Portuguese reason. url names the service when nothing
// came back.
QString replyFailure(std::string_view body, std::string_view modelResponse, std::string_view url);

// Watches one load through a connection: while it lives, the failures the
// client reports go to it; failure() then tells why the load brought no
// rows, or nothing when it went well. A view's failed load is otherwise
// silent.
class LoadWatch {
public:
    explicit LoadWatch(velmora::TVelmoraConnection& connection);
    ~LoadWatch();
    LoadWatch(const LoadWatch&) = delete;
    LoadWatch& operator=(const LoadWatch&) = delete;

    QString failure(std::string_view modelResponse) const;

private:
    velmora::TVelmoraConnection& connection_;
    velmora::TDB* hooked_ = nullptr;
    std::string clientError_;
};

} // namespace lumeto::dashboard
