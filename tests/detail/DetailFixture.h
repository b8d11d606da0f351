/*
 * Feeds canned JSON replies to a real detail window over HTTP. SetUp points the connection at the
 * test server and creates the window. A test then calls load, which puts a reply on that server
 * and has the window fetch it through the connection, and reads the result from the window's
 * table.
 */
#pragma once

#include "detail/DetailGridModel.h"
#include "detail/UClique.h"
#include "platform/memtable/MemTable.h"
#include "platform/ui/ErrorGuard.h"
#include "resources/DetailKinds.h"
#include "tests/support/ErrorRecorder.h"
#include "tests/support/QtApplication.h"
#include "tests/velmora/TestServer.h"
#include "velmora/Velmora.Connection.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lumeto::detail::testing {

using ::lumeto::testing::ensureApplication;

// A reply envelope holding rows under the member of a kind.
inline std::string detailReply(const std::string& member, const std::string& rows) {
    return R"({"success":true,"status":200,"count":1,"data":{")" + member + R"(":)" + rows + "}}";
}

// Turnover rows: Nome, Valor and Total vary; the rest is filler.
inline std::string turnoverRows() {
    struct R {
        int id;
        const char* nome;
        double total;
    } rows[] = {{1, "CAIXA D'AGUA", 50}, {2, "CAIXA TERMICA", 150}, {3, "BIKE ARO 29", 300},
                {4, "CAPACETE", 700},    {5, "MINI CAIXA", 120},    {6, "caixa pequena", 90}};
    std::string out = "[";
    for (const auto& r : rows) {
        // The opening bracket alone has size 1, so the comma starts with the second row.
        if (out.size() > 1)
            out += ",";
        // The day is a literal 0 plus the id, so ids must stay within 1 to 9: id 3 gives
        // 03/03/2019.
        out += R"({"id":)" + std::to_string(r.id) + R"(,"data":"0)" + std::to_string(r.id) +
               R"(/03/2019","pedido":1,"tipoPg":"A",)" + R"("codigo":1,"nome":")" + r.nome +
               R"(","tipo":"T","cor":"A","fabricante":"F",)" +
               R"("produto40":"N","valor":1,"quantidade":1,"total":)" + std::to_string(r.total) +
               "}";
    }
    return out + "]";
}

// A service on loopback, a connection whose client points at it, and a window.
class DetailWindowFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    void SetUp() override {
        // Expected texts depend on this locale: 5050 shows as 5.050,00.
        FormatSettings::setCurrent(FormatSettings::fromLocaleName("pt_BR"));
        connection.SetDB(std::make_unique<velmora::TDB>(server.url("/velmora/v2/dornave"), "admin",
                                                        "segredo", "Velmora"));
        window = new TfrmLocalizarPedido();
    }
    void TearDown() override { delete window.data(); }

    // Answers the detail route of `member` with these rows and runs GetData.
    void load(const std::string& kind, const std::string& rows, const QString& store = "arvela") {
        // The reply's member is the kind in lower case: BalFaturamento becomes balfaturamento. The
        // unsigned char cast matters because tolower is undefined for negative values.
        std::string member = kind;
        for (char& c : member)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The reply must be in place before GetData sends its request.
        server.reply(lumeto::testing::Reply::json(detailReply(member, rows)));
        window->setWindowTitle(QString::fromStdString(kind));
        window->GetData(QString::fromStdString(kind), store, "2019-3-01", "2019-3-15", &connection);
    }

    std::string cell(int row, int column) const {
        return window->dsTodos()->cellText(row, column).toStdString();
    }

    lumeto::testing::TestServer server;
    velmora::TVelmoraConnection connection;
    // Turns null if the window is destroyed during a test, so the delete in TearDown then does
    // nothing.
    QPointer<TfrmLocalizarPedido> window;
};

} // namespace lumeto::detail::testing
