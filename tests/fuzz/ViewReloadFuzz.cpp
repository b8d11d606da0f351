/*
 * Feeds each fuzz input to a balance view as the HTTP body of a loopback service's reply, then
 * checks the state the view is left in. The input is stored in a shared body under a mutex, the
 * server's handler copies it out when the request comes, and the view's reload parses what
 * arrives. A reload may throw, but the checks after it hold either way.
 */
#include "platform/format/FormatSettings.h"
#include "tests/faults/BalanceView.h"
#include "tests/faults/RawServer.h"
#include "tests/fuzz/FuzzTargets.h"
#include "velmora/Velmora.Connection.h"

#include <exception>
#include <mutex>
#include <string>

namespace lumeto::fuzz {

namespace {

constexpr const char* kBase = "/velmora/v2/dornave";

// The reply the loopback service hands the balance route, one input at a time.
struct Service {
    std::mutex mutex;
    std::string body;
    // Declared after the mutex and body its handler uses, so it is built after them and destroyed
    // before them.
    testing::RawServer server{[this](testing::Peer& p) {
        // The connection test gets a fixed reply, so connecting never depends on the fuzz input.
        if (p.target() == std::string(kBase) + "//") {
            p.send(testing::Peer::answer(200, R"({"success":true,"status":200,"count":0})"));
            return;
        }
        std::string reply;
        {
            // Held only for the copy, so sending does not block the next input's store.
            std::lock_guard lock(mutex);
            reply = body;
        }
        p.send(testing::Peer::answer(200, reply));
    }};
    velmora::TVelmoraConnection connection;

    Service() {
        FormatSettings::setCurrent(FormatSettings::fromLocaleName("pt_BR"));
        connection.URL = server.url(kBase);
        connection.AuthPassword = "fuzz";
        connection.SetConnected(true);
        require(connection.Connected(), "the loopback service answers the connection test");
    }
};

} // namespace

int viewReload(const std::uint8_t* data, std::size_t size) {
    // Built on the first input and kept for the rest: the server starts and connects once.
    static Service service;
    {
        std::lock_guard lock(service.mutex);
        service.body.assign(reinterpret_cast<const char*>(data), size);
    }
    auto view = testing::balanceView(service.connection);
    view->open();
    try {
        view->Reload();
    } catch (const std::exception&) {
        // A member without a field or a value a field cannot take: the caller's to show.
    }
    require(view->active(), "the view stays open");
    require(view->state() == memtable::MemTable::State::Browse, "no row is left half edited");
    // An empty view must stand at 0; one with three rows must stand at 1, even after a failed
    // reload.
    require(view->recordCount() == 0 ? view->recNo() == 0 : view->recNo() == 1,
            "the view ends on its first row");
    // The texts are discarded: formatting every cell is itself the test of the values that were
    // loaded.
    for (int row = 0; row < view->recordCount(); ++row)
        for (int field = 0; field < view->fieldCount(); ++field)
            (void)view->displayTextAt(row, field);
    return 0;
}

} // namespace lumeto::fuzz
