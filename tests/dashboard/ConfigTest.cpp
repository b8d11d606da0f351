// getConfig over the site configuration, and one refresh through it against the demo service.
#include "board/BoardJson.h"
#include "platform/json/JsonValue.h"
#include "tests/dashboard/DashboardFixture.h"
#include "tools/velmora-demo/DemoServer.h"

#include <QTemporaryDir>

#include <fstream>
#include <sys/stat.h>

namespace lumeto::dashboard {
namespace {

using testing::ScopedEnv;

// Each case on a loopback address of its own, port 8002, where nothing listens:
// the connection test fails at once and the case looks at what getConfig set.
struct IniCase {
    const char* name;
    std::optional<std::string> ini; // nullopt: no file at all
    const char* url;
    // Expected code, both returned by getConfig and held by the form; empty when the INI names no
    // store.
    const char* store;
    // -1 also means that selectStore must return false, since the list holds no such code.
    int index; // eLojas after preselecting currentStore
};

const IniCase kIniCases[] = {
    {"HTTPS, another port and path", "[General]\nURLBase=https://127.0.0.61:9443/outra/rota\n",
     "http://127.0.0.61:8002/velmora/v2/dornave", "", -1},
    {"no file", std::nullopt, "http://127.0.0.62:8002/velmora/v2/dornave", "", -1},
    {"firm's name in capitals", "[General]\nURLBase=127.0.0.63\nStoreDefault=DORNAVE\n",
     "http://127.0.0.63:8002/velmora/v2/dornave", "trevane", 2},
    {"talveran with a capital", "[General]\nURLBase=http://127.0.0.63\nStoreDefault=Talveran\n",
     "http://127.0.0.63:8002/velmora/v2/dornave", "talvera", 5},
    {"cedilla in capitals", "[General]\nURLBase=127.0.0.63:1234\nStoreDefault=VARENÇAL\n",
     "http://127.0.0.63:8002/velmora/v2/dornave", "varencal", 3},
    {"cedilla as captioned", "[general]\nurlbase=127.0.0.63\nstoredefault=Varençal\n",
     "http://127.0.0.63:8002/velmora/v2/dornave", "varencal", 3},
    {"a code in mixed case", "[General]\nURLBase=127.0.0.63\nStoreDefault=PV-Corina\n",
     "http://127.0.0.63:8002/velmora/v2/dornave", "pv-corina", 8},
    {"no such store", "[General]\nURLBase=127.0.0.63\nStoreDefault=Loja-Nova\n",
     "http://127.0.0.63:8002/velmora/v2/dornave", "loja-nova", -1},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of IniCase;
// without it a failing case would be printed as raw bytes.
void PrintTo(const IniCase& c, std::ostream* os) {
    *os << c.name;
}

class GetConfig : public ::testing::TestWithParam<IniCase> {
protected:
    static void SetUpTestSuite() { testing::ensureApplication(); }
    // GoogleTest builds a new fixture for each case, so the "no file" case can't find an INI left
    // by another one.
    QTemporaryDir dir;
};

TEST_P(GetConfig, BuildsTheServiceUrlAndTheStore) {
    const IniCase& c = GetParam();
    const std::string path = (dir.path() + "/KRV.ini").toStdString();
    // Without text the file is not created, yet KRV_INI still names its path. With text, the
    // temporary stream closes at the end of the statement, so the file is complete before
    // getConfig reads it.
    if (c.ini)
        std::ofstream(path) << *c.ini;
    ScopedEnv ini("KRV_INI", path);
    // Only the "no file" case expects this address. The INI texts use .61 and .63, so a wrong fall
    // back to the default host would show in the URL.
    ScopedEnv host("LUMETO_DEFAULT_HOST", "127.0.0.62");
    ScopedEnv password("VELMORA_PASSWORD", "segredo");
    ScopedEnv passwordFile("LUMETO_PASSWORD_FILE", std::nullopt);

    TFormPrincipal form;
    // Nothing answers at the address, so this also checks that a failed connection test makes
    // getConfig neither throw nor lose the URL, password and store it has set.
    EXPECT_EQ(form.getConfig(), c.store);
    EXPECT_EQ(form.Connection().URL, c.url);
    EXPECT_EQ(form.Connection().AuthPassword, "segredo");
    EXPECT_EQ(form.storeCode(), c.store);
    EXPECT_EQ(form.selectStore(c.store), c.index >= 0);
    EXPECT_EQ(form.eLojas->ItemIndex(), c.index);
    // A store that is none of the ten stays the store the drill-down passes.
    EXPECT_EQ(form.storeCode(), c.store);
}

// GoogleTest accepts only letters, digits and underscores here, so "no such store" becomes
// no_such_store. Names must still differ after the replacement, as duplicates are rejected. The
// cast is needed because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Ini, GetConfig, ::testing::ValuesIn(kIniCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

TEST(GetConfigPassword, RefusesAMissingOrOpenPasswordSource) {
    testing::ensureApplication();
    QTemporaryDir dir;
    const std::string secret = (dir.path() + "/senha").toStdString();
    // The file ends in a newline that the expected password below doesn't have, so reading it must
    // drop the line end.
    std::ofstream(secret) << "segredo\n";
    ::chmod(secret.c_str(), 0644);
    // This INI is never written, so the host comes from LUMETO_DEFAULT_HOST.
    ScopedEnv ini("KRV_INI", (dir.path() + "/KRV.ini").toStdString());
    ScopedEnv host("LUMETO_DEFAULT_HOST", "127.0.0.64");
    ScopedEnv password("VELMORA_PASSWORD", std::nullopt);
    {
        ScopedEnv file("LUMETO_PASSWORD_FILE", std::nullopt);
        TFormPrincipal form;
        // A try block instead of EXPECT_THROW, because the message is checked too: it has to name
        // the variable that the user can set.
        try {
            form.getConfig();
            ADD_FAILURE() << "no password source was accepted";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("VELMORA_PASSWORD"), std::string::npos)
                << e.what();
        }
        EXPECT_FALSE(form.Connection().Connected());
    }
    {
        ScopedEnv file("LUMETO_PASSWORD_FILE", secret);
        TFormPrincipal form;
        // The same form is used before and after the mode change: the refusal of 0644 must leave
        // no password behind, and must not stop a second getConfig once the file is 0600.
        EXPECT_THROW(form.getConfig(), std::exception);
        EXPECT_TRUE(form.Connection().AuthPassword.empty());
        ::chmod(secret.c_str(), 0600);
        form.getConfig();
        EXPECT_EQ(form.Connection().AuthPassword, "segredo");
    }
}

// The whole road: INI, password, Digest, balance of the demo books, board as JSON.
TEST(BoardThroughConfiguration, LoadsTheDemoBooksAndPrintsEveryLabel) {
    testing::ensureApplication();
    ScopedEnv password("VELMORA_PASSWORD", "0123456789abcdef0123456789abcdef");
    demo::ServerOptions options;
    options.host = "127.0.0.65";
    // getConfig builds its URL with port 8002 whatever the INI says, so the demo server has to
    // listen there. It must also be running before getConfig, which tests the connection.
    options.port = 8002;
    options.credentials = {"admin", "0123456789abcdef0123456789abcdef", "Velmora"};
    demo::DemoServer server(options, nullptr);
    server.start();

    QTemporaryDir dir;
    const std::string path = (dir.path() + "/KRV.ini").toStdString();
    std::ofstream(path) << "[General]\nURLBase=http://127.0.0.65/\nStoreDefault=arvela\n";
    ScopedEnv ini("KRV_INI", path);

    TFormPrincipal form;
    form.setDates(QDate(2019, 3, 15), QDate(2019, 3, 14), false);
    const std::string configured = form.getConfig();
    EXPECT_TRUE(form.Connection().Connected());
    ASSERT_TRUE(form.selectStore(configured));
    form.dataUpdate();
    // The checks below read what the form already holds, so they need no service.
    server.stop();
    EXPECT_TRUE(form.failureText().isEmpty()) << form.failureText().toStdString();
    // An empty failureText alone would also fit a board of zeros; a figure other than 0,00 shows
    // that the books arrived.
    EXPECT_NE(form.boardLabel("Label106")->Caption(), "0,00");
    EXPECT_TRUE(form.Label141->Caption().startsWith("Calculado em: 15/03/2019 "));

    const auto board = json::Value::parse(boardJson(form.board()));
    // 211 entries in all, so a label added to or dropped from the JSON changes this sum.
    EXPECT_EQ(board.size(), 171u + 33u + 6u + 1u);
    EXPECT_EQ(board.at("Label106").at("text").text(),
              form.boardLabel("Label106")->Caption().toStdString());
    EXPECT_EQ(board.at("Label21").at("color").text(), "#0078b3");
    EXPECT_EQ(board.at("lFatBike").at("text").text(), "Bicicleta");
    // get gives an empty optional for a missing member, so absence can be tested here, while the
    // entries above are read with at because they must exist.
    EXPECT_FALSE(board.get("Label4").has_value());
}

} // namespace
} // namespace lumeto::dashboard
