#pragma once

#include "dashboard/BoardText.h"
#include "dashboard/SideControls.h"
#include "dashboard/TLabel.h"
#include "dashboard/UPrincipal.h"
#include "platform/ui/ErrorGuard.h"
#include "resources/DetailKinds.h"
#include "tests/support/ErrorRecorder.h"
#include "tests/support/QtApplication.h"
#include "tests/support/ScopedEnv.h"
#include "tests/velmora/TestServer.h"
#include "velmora/Velmora.View.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace lumeto::dashboard::testing {

using ::lumeto::testing::ensureApplication;

using ::lumeto::testing::ScopedEnv;

// One store's record in a balance reply: its cd and the figures it sets;
// every other figure of the reply is 0.
struct StoreRecord {
    std::string cd;
    std::map<std::string, double> figures;
};

inline std::string number(double v) {
    std::ostringstream os;
    os.precision(17);
    os << v;
    return os.str();
}

// The reply to "balancete/<date>": the envelope with one record per store,
// every record carrying the same members, figures as JSON numbers.
inline std::string balanceReply(const std::vector<StoreRecord>& records,
                                const std::string& data = "15/03/2019",
                                const std::string& hora = "06:05:09") {
    std::map<std::string, double> names;
    for (const auto& r : records)
        for (const auto& [k, v] : r.figures)
            names.emplace(k, 0.0);
    std::string rows;
    int id = 1;
    for (const auto& r : records) {
        std::string row = "{\"id\":" + std::to_string(id++) + ",\"cd\":\"" + r.cd +
                          "\",\"data\":\"" + data + "\",\"hora\":\"" + hora + "\"";
        for (const auto& [name, zero] : names) {
            const auto it = r.figures.find(name);
            row += ",\"" + name + "\":" + number(it == r.figures.end() ? zero : it->second);
        }
        rows += (rows.empty() ? "" : ",") + row + "}";
    }
    return R"({"success":true,"status":200,"count":)" + std::to_string(records.size()) +
           R"(,"data":{"balancete":[)" + rows + "]}}";
}

inline constexpr const char* kBasePath = "/velmora/v2/dornave";

inline std::string balanceTarget(const std::string& date) {
    return std::string(kBasePath) + "/balancete/" + date;
}

// Points a form's connection at the test service and ends its first load:
// until one ends, the board shows no figures and its links, print and stores
// window are off. The form's calculation date is answered with `records`
// (ARVELA's zeros unless told); without a store chosen the board shows zeros.
inline void firstLoad(TFormPrincipal& form, lumeto::testing::TestServer& server,
                      const std::vector<StoreRecord>& records = {{"ARVELA", {}}}) {
    server.route(std::string(kBasePath) + "//",
                 lumeto::testing::Reply::json(
                     R"({"success":true,"status":200,"count":0,"data":{},"message":"ok"})"));
    server.route(balanceTarget(dateText(form.Dt1->Date()).toStdString()),
                 lumeto::testing::Reply::json(balanceReply(records)));
    auto& c = form.Connection();
    c.URL = server.url(kBasePath);
    c.AuthPassword = "segredo";
    c.SetConnected(true);
    form.dataUpdate();
}

// A service on loopback and a dashboard form whose connection points at it.
class BoardFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    void SetUp() override {
        server.reply(lumeto::testing::Reply::json(
            R"({"success":false,"status":404,"message":"rota desconhecida"})", 404));
        server.route(std::string(kBasePath) + "//",
                     lumeto::testing::Reply::json(
                         R"({"success":true,"status":200,"count":0,"data":{},"message":"ok"})"));
        form = std::make_unique<TFormPrincipal>();
        auto& c = form->Connection();
        c.URL = server.url(kBasePath);
        c.AuthPassword = "segredo";
        c.SetConnected(true);
        form->setDates(QDate(2019, 3, 15), QDate(2019, 3, 14), false);
    }

    void TearDown() override { form.reset(); }

    // Reads a site configuration whose StoreDefault is `store` (the form's
    // store code until one is chosen), then points the connection back at
    // the test service.
    void configure(const std::string& store) {
        QTemporaryDir dir;
        const std::string path = (dir.path() + "/KRV.ini").toStdString();
        std::ofstream(path) << "[General]\nStoreDefault=" << store << "\n";
        ScopedEnv ini("KRV_INI", path);
        ScopedEnv password("VELMORA_PASSWORD", "segredo");
        form->getConfig();
        auto& c = form->Connection();
        c.URL = server.url(kBasePath);
        c.SetConnected(true);
    }

    // Every target without its own answer, the detail routes among them,
    // answers with no rows: a refusal would make every detail a failure.
    void answerDetailsEmpty() {
        std::string members;
        for (const auto& kind : resources::detailKinds())
            members += (members.empty() ? "\"" : ",\"") + std::string(kind.segment) + "\":[]";
        server.reply(lumeto::testing::Reply::json(
            R"({"success":true,"status":200,"count":0,"data":{)" + members + "}}"));
    }

    void answer(const std::string& date, const std::vector<StoreRecord>& records) {
        server.route(balanceTarget(date), lumeto::testing::Reply::json(balanceReply(records)));
    }

    // The balance requests the server saw, in order.
    std::vector<std::string> balanceRequests() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests())
            if (r.target.find("/balancete/") != std::string::npos)
                out.push_back(r.target);
        return out;
    }

    QString text(std::string_view label) const {
        TLabel* l = form->boardLabel(label);
        EXPECT_NE(l, nullptr) << label;
        return l ? l->Caption() : QString();
    }
    QColor color(std::string_view label) const {
        TLabel* l = form->boardLabel(label);
        EXPECT_NE(l, nullptr) << label;
        return l ? l->fontColor() : QColor();
    }

    lumeto::testing::TestServer server;
    std::unique_ptr<TFormPrincipal> form;
};

} // namespace lumeto::dashboard::testing
