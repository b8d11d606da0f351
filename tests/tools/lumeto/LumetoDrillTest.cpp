// lumeto drill run as a child process against the demo service and a stub.
#include "platform/json/JsonValue.h"
#include "resources/DrillDown.h"
#include "tests/tools/lumeto/DemoSite.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <thread>

namespace lumeto::testing {
namespace {

// The demo books agree with themselves: the turnover rows behind "Total Loja"
// add up to the figure the board shows for the same date and store.
TEST(LumetoDrill, TurnoverRowsAddUpToTheBoardsTotalLoja) {
    DemoSite site("127.0.0.91", true);
    const LumetoRun board = site.run({"board", "--date", "2019-3-15", "--store", "arvela"});
    ASSERT_EQ(board.status, 0) << board.err;
    const std::string figure = json::Value::parse(board.out).at("Label106").at("text").text();
    ASSERT_NE(figure, "0,00");

    const LumetoRun drill =
        site.run({"drill", "Label106", "--date", "2019-3-15", "--store", "arvela"});
    ASSERT_EQ(drill.status, 0) << drill.err;
    const auto out = json::Value::parse(drill.out);
    EXPECT_EQ(out.at("title").text(), "Faturamento");
    EXPECT_EQ(out.at("route").text(),
              "balancete/detalhamento/balfaturamento/arvela/2019-3-01/2019-3-15");
    EXPECT_GT(out.at("rows").size(), 0u);
    EXPECT_EQ(out.at("columns").element(12).at("name").text(), "Total");
    EXPECT_EQ(out.at("total").text(), "Total: " + figure);
    EXPECT_EQ(out.at("board").text(), figure);
    EXPECT_TRUE(out.at("matches").asBoolean());

    // A shared handler in comparison mode: the period starts the day after Dt2.
    const LumetoRun credit = site.run({"drill", "Label168", "--date", "2019-3-15", "--compare",
                                       "2019-2-28", "--store", "pelvano"});
    ASSERT_EQ(credit.status, 0) << credit.err;
    const auto c = json::Value::parse(credit.out);
    EXPECT_EQ(c.at("title").text(), "Saldos - Crédito");
    // Serviços opens the credit rows, which add up to Crédito: the detail is
    // proven against that figure and says so.
    const LumetoRun boardCmp =
        site.run({"board", "--date", "2019-3-15", "--compare", "2019-2-28", "--store", "pelvano"});
    ASSERT_EQ(boardCmp.status, 0) << boardCmp.err;
    const std::string credito = json::Value::parse(boardCmp.out).at("Label117").at("text").text();
    EXPECT_EQ(c.at("proof").text(), "Label117");
    EXPECT_EQ(c.at("board").text(), credito);
    EXPECT_EQ(c.at("boardCaption").text(), "Quadro (Crédito): " + credito);
    EXPECT_EQ(c.at("route").text(),
              "balancete/detalhamento/balsaldocredito/pelvano/2019-3-1/2019-3-15");

    // The routes printed are the ones the service was asked for.
    const std::string log = site.log();
    EXPECT_NE(log.find("/balancete/detalhamento/balfaturamento/arvela/2019-3-01/2019-3-15 200"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("/balancete/detalhamento/balsaldocredito/pelvano/2019-3-1/2019-3-15 200"),
              std::string::npos)
        << log;
}

// No link cries wolf: against the demo books every one of the 28 details adds
// up to the figure it is proven against, its own or the larger one its rows
// belong to.
TEST(LumetoDrill, EveryLinksRowsAddUpToTheFigureTheyAreProvenAgainst) {
    DemoSite site("127.0.0.231", true);
    for (const auto& link : resources::drillLinks()) {
        const std::string label(link.label);
        SCOPED_TRACE(label);
        const LumetoRun drill =
            site.run({"drill", label, "--date", "2019-3-15", "--store", "trevane"});
        ASSERT_EQ(drill.status, 0) << drill.err;
        const auto out = json::Value::parse(drill.out);
        EXPECT_TRUE(out.at("matches").asBoolean()) << drill.out.substr(0, 300);
        EXPECT_EQ(out.at("proof").text(), link.proofLabel);
        const std::string caption = out.at("boardCaption").text();
        EXPECT_EQ(caption.rfind(link.proofName.empty()
                                    ? std::string("Quadro: ")
                                    : "Quadro (" + std::string(link.proofName) + "): ",
                                0),
                  0u)
            << caption;
    }
}

// A service on host:8002 that answers the connection test and an empty
// balance, and a detail reply without the kind's member.
class DetailStub {
public:
    explicit DetailStub(const std::string& host) {
        server_.Get(".*", [](const httplib::Request& req, httplib::Response& res) {
            if (req.path.find("/detalhamento/") != std::string::npos)
                res.set_content(R"({"success":true,"status":200,"count":0,"data":{}})",
                                "application/json");
            else if (req.path.find("/balancete/") != std::string::npos)
                res.set_content(
                    R"({"success":true,"status":200,"count":1,"data":{"balancete":[{"cd":"ARVELA"}]}})",
                    "application/json");
            else
                res.set_content(R"({"success":true,"status":200,"count":0,"message":"ok"})",
                                "application/json");
        });
        if (!server_.bind_to_port(host.c_str(), 8002))
            throw std::runtime_error("cannot bind " + host + ":8002");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~DetailStub() {
        server_.stop();
        thread_.join();
    }

private:
    httplib::Server server_;
    std::thread thread_;
};

// board, drill and the spreadsheet and page exports build no widget and no
// application: a display platform that does not exist is never asked for.
// Only the painted exports (PDF, JPEG) need one.
TEST(LumetoDrill, BoardDrillAndExportsRunWithoutADisplay) {
    DemoSite site("127.0.0.98", true);
    const std::map<std::string, std::string> noDisplay = {
        {"QT_QPA_PLATFORM", "nenhuma-tela"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
    const std::vector<std::vector<std::string>> commands = {
        {"board", "--date", "2019-3-15", "--store", "pelvano"},
        {"drill", "Label106", "--date", "2019-3-15", "--store", "pelvano"},
        {"export", "--date", "2019-3-15", "--format", "xlsx", "-o", "b.xlsx"},
        {"export", "--date", "2019-3-15", "--format", "html", "-o", "b.html"},
        {"export", "--date", "2019-3-15", "--format", "xml", "-o", "b.xml"},
    };
    for (const auto& words : commands) {
        const LumetoRun r = site.run(words, noDisplay);
        EXPECT_EQ(r.status, 0) << words[0] << ' ' << words.back() << ": " << r.err;
        EXPECT_FALSE(r.out.empty()) << words[0];
    }
    EXPECT_GT(std::filesystem::file_size(site.dir() / "b.xlsx"), 0u);
}

TEST(LumetoDrill, FailuresExitOneAndWrongCommandLinesTwo) {
    DemoSite unreachable("127.0.0.92", false);
    DemoSite stubbed("127.0.0.93", false);
    DetailStub stub("127.0.0.93");
    struct Case {
        const char* why;
        const DemoSite& site;
        std::vector<std::string> words;
        int status;
        std::string err;
    } cases[] = {
        {"a label that opens no detail",
         unreachable,
         {"drill", "Label4", "--date", "2019-3-15"},
         2,
         "o rótulo 'Label4' não abre detalhe (rótulos com detalhe: Label3, "},
        {"no label", unreachable, {"drill", "--date", "2019-3-15"}, 2, "falta o rótulo da figura"},
        {"a date out of form",
         unreachable,
         {"drill", "Label106", "--date", "15/03/2019"},
         2,
         "data inválida para --date"},
        {"an unknown store",
         unreachable,
         {"drill", "Label106", "--date", "2019-3-15", "--store", "nenhuma"},
         2,
         "loja desconhecida"},
        {"the board does not load",
         unreachable,
         {"drill", "Label106", "--date", "2019-3-15"},
         1,
         "lumeto: Falha ao atualizar os dados: Não foi possível conectar a 127.0.0.92:8002: "
         "conexão recusada"},
        {"GetData fails",
         stubbed,
         {"drill", "Label106", "--date", "2019-3-15"},
         1,
         "Value 'balfaturamento' not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const LumetoRun r = c.site.run(c.words);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace lumeto::testing
