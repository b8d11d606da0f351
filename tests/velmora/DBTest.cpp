/*
 * Runs the client against a local server and checks what it sends, how it reads the reply envelope
 * and which callbacks it fires. The fixture fixes the locale and the clock before any request,
 * because the signature depends on the formatted time. Its clients write their callbacks into one
 * shared list, which the tests compare as text, so the order of events is checked too. Replies
 * that name a datatype are turned into controllers through the class registry, for which two
 * sample classes are registered first.
 */
#include "platform/crypto/Digest.h"
#include "platform/format/FormatSettings.h"
#include "tests/support/ClosedPort.h"
#include "tests/velmora/TestServer.h"
#include "velmora/Velmora.DB.h"
#include "velmora/Velmora.Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using lumeto::testing::Reply;
using lumeto::testing::TestServer;
using velmora::TDB;

// A controller found through the registry by a reply's "datatype".
class TClientesModel : public velmora::TModel {
public:
    std::int32_t id = 0;
    std::string nome;
    // The same visit serves both directions: the fields are written to a request and filled from a
    // reply. In JSON the names lose the leading F and start in lower case, so FId is "id" and
    // FNome is "nome".
    void VisitFields(velmora::FieldVisitor& v) override {
        v.field("FId", id);
        v.field("FNome", nome);
    }
};

class TClientesController : public velmora::TController {
public:
    // The registry key is this unit name, a dot and the class name. A datatype of "clientes" or
    // "CLIENTES" becomes "Clientes" and so leads to
    // Velmora.Clientes.Controller.TClientesController.
    static constexpr const char* kUnitName = "Velmora.Clientes.Controller";
    TClientesController() : TController(kUnitName) {}
    // Supplies an empty model for each object in the reply's data; the caller owns it.
    std::unique_ptr<velmora::TModel> NewModel() const override {
        return std::make_unique<TClientesModel>();
    }
};
VELMORA_REGISTER_CLASS(TClientesController);

// A registered class that is no controller.
struct TPedidosController {
    // Follows the same naming pattern, so "pedidos" is found in the registry and fails for its
    // type, not as an unknown name.
    static constexpr const char* kUnitName = "Velmora.Pedidos.Controller";
};
VELMORA_REGISTER_CLASS(TPedidosController);

namespace {

constexpr const char* kBase = "/velmora/v2/dornave";

class DBTest : public ::testing::Test {
protected:
    // The time is fixed as 01/10/2018 14:05:09 in pt_BR format, the text that expectedDigest
    // hashes. Without it no expected signature could be written down.
    void SetUp() override {
        lumeto::FormatSettings::setCurrent(lumeto::FormatSettings::fromLocaleName("pt_BR"));
        lumeto::DateParts now;
        now.year = 2018;
        now.month = 10;
        now.day = 1;
        now.hour = 14;
        now.minute = 5;
        now.second = 9;
        lumeto::Clock::fix(now);
        db = makeClient(server.url(kBase));
    }
    // The fixed clock is global state, so it is released for the tests that follow.
    void TearDown() override { lumeto::Clock::fix(std::nullopt); }

    // The callbacks capture the fixture, so a client made here must not outlive it. Several
    // clients in one test write to the same list, in the order their callbacks fire.
    std::unique_ptr<TDB> makeClient(const std::string& url) {
        auto c = std::make_unique<TDB>(url, "admin", "s3cr3t", "Velmora");
        c->TimeOut = 30000; // the server answers at once; a loaded machine may run it late
        c->OnError = [this](TDB&, const std::string& cls, const std::string& msg) {
            events.push_back("OnError: " + cls + ": " + msg);
        };
        c->OnResponse = [this](TDB&, std::int32_t n) {
            events.push_back("OnResponse: " + std::to_string(n));
        };
        c->OnCancelled = [this](TDB&) { events.push_back("OnCancelled"); };
        return c;
    }

    // Tells a missing value, "null", from an empty object, "{}"; the two stand for different
    // outcomes.
    static std::string text(const std::optional<lumeto::json::Value>& v) {
        return v ? v->toJson() : "null";
    }

    // Joins the events in order, for example "OnResponse: 101 | OnCancelled"; no events give an
    // empty string.
    std::string eventText() const {
        std::string s;
        for (const auto& e : events)
            s += (s.empty() ? "" : " | ") + e;
        return s;
    }

    // Declared before the client, so the client is destroyed first and the server is still there
    // until then.
    TestServer server;
    std::unique_ptr<TDB> db;
    std::vector<std::string> events;
};

// The Digest value recomputed from the formula, not from the client's code.
std::string expectedDigest(const std::string& method, const std::string& uri,
                           const std::string& nc) {
    using lumeto::crypto::md5Hex;
    // With the clock fixed, this value is the same for all requests, and only the counter and the
    // route change the signature.
    const std::string cnonce = md5Hex("01/10/2018 14:05:09"); // the fixed clock, pt_BR
    const std::string ha1 = md5Hex("admin:Velmora:s3cr3t");
    // The uri is the route exactly as passed to the client, query included, without the base path:
    // "GET:balancete/x?loja=1".
    const std::string ha2 = md5Hex(method + ":" + uri);
    // The server nonce is empty, which leaves two colons in a row between the first hash and the
    // counter.
    const std::string response = md5Hex(ha1 + "::" + nc + ":" + cnonce + ":auth:" + ha2);
    return "Digest username=\"admin\", realm=\"Velmora\", nonce=\"\", algorithm=\"MD5\", uri=\"" +
           uri + "\", qop=\"auth\", nc=" + nc + ", cnonce=\"" + cnonce + "\", response=\"" +
           response + "\"";
}

TEST_F(DBTest, SignsEachRequestWithTheRouteAndACountingNonce) {
    server.reply(Reply::json(R"({"success":true,"status":200,"count":0,"data":{}})"));
    // The order of the cases matters: all three go through one client, whose counter starts at
    // 00000000 and rises by one with each request.
    struct {
        const char* route;
        const char* requestLine;
        const char* nc;
    } cases[] = {
        {"balancete/2018-10-01", "GET /velmora/v2/dornave/balancete/2018-10-01 HTTP/1.1",
         "00000000"},
        {"/", "GET /velmora/v2/dornave// HTTP/1.1", "00000001"},
        {"balancete/x?loja=1", "GET /velmora/v2/dornave/balancete/x?loja=1 HTTP/1.1", "00000002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        db->Get(c.route, true);
        const auto got = server.last();
        EXPECT_EQ(got.requestLine(), c.requestLine);
        EXPECT_EQ(got.header("Authorization"), expectedDigest("GET", c.route, c.nc));
        EXPECT_EQ(got.header("Content-Type"), "application/json");
        EXPECT_EQ(got.header("Content-Encoding"), "utf-8");
    }
    // A new client starts counting again.
    auto fresh = makeClient(server.url(kBase));
    fresh->Options("x", true);
    EXPECT_EQ(server.last().header("Authorization"), expectedDigest("OPTIONS", "x", "00000000"));

    db->BasicAuthorization = true;
    db->Get("x", true);
    EXPECT_EQ(server.last().header("Authorization"),
              "Basic " + lumeto::crypto::base64Encode("admin:s3cr3t"));
    TDB anonymous(server.url(kBase), "", "p", "Velmora");
    // Without a user name there is nothing to sign, and the header is the bare scheme name.
    EXPECT_EQ(anonymous.GetAuthentication("x", "GET", false), "Digest");
    // Three from the table, one from the fresh client and one with Basic; the anonymous client
    // only built a header.
    EXPECT_EQ(events.size(), 5u); // one OnResponse per request
}

TEST_F(DBTest, ReadsTheReplyEnvelope) {
    struct Case {
        const char* why;
        Reply reply;
        const char* result; // compact text, "null" for none
        std::string events;
        std::int32_t dataCount; // after the call; 7 before it
        std::string reason;     // what the outcome tells, as the user reads it
    };
    // The content type matters here: a page marked as HTML gives no value at all and fires no
    // callback, unlike JSON of the wrong shape, which fails.
    Reply html = Reply::json("<html><body>Erro interno</body></html>");
    html.contentType = "text/html";
    const std::string ok = R"({"success":true,"status":200,"count":2,"data":{"r":[1,2]}})";
    const char* refused = "o serviço recusou a consulta";
    const std::string teapot =
        "O serviço em " + lumeto::http::addressOf(server.url("/")) + " respondeu 418";
    // The members are read in the order success, status, count, and reading stops at the first one
    // that settles the matter. So "success":"false" hides the unreadable status "x", and a status
    // of "401" hides the missing count. Only a reply that passes all three fires OnResponse and
    // changes DataCount.
    const Case cases[] = {
        {"a successful reply", Reply::json(ok),
         R"({"success":true,"status":200,"count":2,"data":{"r":[1,2]}})", "OnResponse: 2", 2, ""},
        {"404 is passed through for Get",
         Reply::json(R"({"success":false,"status":404,"message":"Rota inexistente"})", 404),
         R"({"success":false,"status":404,"message":"Rota inexistente"})", "", 7,
         "Rota inexistente"},
        {"success false is returned unchanged, without reading status or count",
         Reply::json(R"({"success":"false","status":"x"})"), R"({"success":"false","status":"x"})",
         "", 7, refused},
        {"status 300 or more is returned without count",
         Reply::json(R"({"success":true,"status":"401"})"), R"({"success":true,"status":"401"})",
         "", 7, "o serviço respondeu com o status 401"},
        {"a missing count is a failure", Reply::json(R"({"success":true,"status":200})"), "{}",
         "OnError: EJSONException: Value 'count' not found", 7, "Value 'count' not found"},
        {"a count that is no integer is a failure",
         Reply::json(R"({"success":true,"status":200,"count":"2,5"})"), "{}",
         "OnError: EConvertError: '2,5' is not a valid integer value", 7,
         "'2,5' is not a valid integer value"},
        {"a missing success is a failure", Reply::json(R"({"status":200,"count":1})"), "{}",
         "OnError: EJSONException: Value 'success' not found", 7, "Value 'success' not found"},
        {"an empty body is an empty object", Reply::json(" \r\n"), "{}", "", 7,
         "sem resposta do serviço em SERVIÇO"},
        {"an empty object is returned as it is", Reply::json("{}"), "{}", "", 7, refused},
        {"an HTML page is none", html, "null", "", 7, "a resposta do serviço não é JSON"},
        {"JSON that is no object is a failure", Reply::json("[1,2]"), "{}",
         "OnError: EInvalidCast: Conversão de tipo inválida: a resposta do serviço não é um "
         "objeto JSON",
         7, "Conversão de tipo inválida: a resposta do serviço não é um objeto JSON"},
        {"accented text arrives intact",
         Reply::json("{\"success\":false,\"nome\":\"Jos\xC3\xA9 Concei\xC3\xA7\xC3\xA3o\"}"),
         "{\"success\":false,\"nome\":\"Jos\xC3\xA9 Concei\xC3\xA7\xC3\xA3o\"}", "", 7, refused},
        {"an escaped letter too", Reply::json(R"({"success":false,"nome":"Jos\u00e9"})"),
         "{\"success\":false,\"nome\":\"Jos\xC3\xA9\"}", "", 7, refused},
        {"a status outside the list fails", Reply::json(R"({"success":false})", 418), "{}",
         "OnError: EHTTPError: " + teapot, 7, teapot},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        server.reply(c.reply);
        events.clear();
        // A new client for each case, so no outcome or count is left from the previous one.
        db = makeClient(server.url(kBase));
        // Seed DataCount with a known value.
        server.route("/velmora/v2/dornave/seed",
                     Reply::json(R"({"success":true,"status":200,"count":7})"));
        // After this DataCount is 7, so a 7 later on shows that the reply under test did not touch
        // it.
        db->Get("seed", true);
        // Drops the seed's own "OnResponse: 7".
        events.clear();
        EXPECT_EQ(text(db->Get("balancete/2018-10-01", true)), c.result);
        EXPECT_EQ(eventText(), c.events);
        EXPECT_EQ(db->DataCount(), c.dataCount);
        // Copied, because the GetStream call below replaces the client's last outcome.
        const velmora::TOutcome got = db->LastOutcome();
        EXPECT_EQ(got.Reason("SERVIÇO"), c.reason);
        EXPECT_EQ(got.HttpStatus, c.reply.status);
        // Failed goes with OnError alone. A refusal by the service has a reason to show but is not
        // a failure: its event text is empty and does not start with "OnE".
        EXPECT_EQ(got.Failed(), c.events.starts_with("OnE")) << got.ClassName;

        // Read in place, the same reply comes to the same outcome.
        events.clear();
        // The reader does nothing with the document; the envelope still has to be judged and
        // reported as in Get.
        db->GetStream("balancete/2018-10-01", [](lumeto::json::StreamDocument&) {});
        EXPECT_EQ(eventText(), c.events);
        EXPECT_EQ(db->LastOutcome().Reason("SERVIÇO"), c.reason);
        EXPECT_EQ(db->LastOutcome().ClassName, got.ClassName);
    }
}

TEST_F(DBTest, OptionsFailsWhereGetPassesThrough) {
    server.reply(Reply::json(R"({"success":false,"status":404,"message":"rota"})", 404));
    // Get hands a 404 reply with its JSON body to the caller, while Options treats the same status
    // as an HTTP error and returns an empty object.
    EXPECT_EQ(text(db->Get("nada", true)), R"({"success":false,"status":404,"message":"rota"})");
    EXPECT_EQ(db->LastMessage(), R"({"success":false,"status":404,"message":"rota"})");
    EXPECT_EQ(text(db->Options("nada", true)), "{}");
    EXPECT_EQ(eventText(), "OnError: EHTTPError: O serviço em " +
                               lumeto::http::addressOf(server.url("/")) +
                               " respondeu 404: rota não encontrada");
    EXPECT_EQ(server.last().method, "OPTIONS");
}

TEST_F(DBTest, DataLimitNotifiesButKeepsTheWholeReply) {
    std::string rows;
    // Gives the numbers 0 to 100, which makes 101 rows, one more than the limit set below.
    for (int i = 0; i < 101; ++i)
        rows += (i ? "," : "") + std::to_string(i);
    const std::string body = R"({"success":true,"status":200,"count":101,"data":[)" + rows + "]}";
    server.reply(Reply::json(body));
    db->DataLimit = 100;
    EXPECT_EQ(text(db->Get("r", true)), body);
    EXPECT_EQ(eventText(), "OnResponse: 101 | OnCancelled");
    // The data-only form is not shortened either.
    EXPECT_EQ(db->Get("r", true, true).size(), 101u);
    // A count equal to the limit is not over it, so OnCancelled stays silent.
    db->DataLimit = 101;
    events.clear();
    db->Get("r", true);
    EXPECT_EQ(eventText(), "OnResponse: 101");
}

TEST_F(DBTest, OnlyDataGivesTheDataArray) {
    server.route("/velmora/v2/dornave/a",
                 Reply::json(R"({"success":true,"status":200,"count":1,"data":[{"id":1}]})"));
    // An empty body has no data member, and the data-only calls turn that into an empty array.
    server.route("/velmora/v2/dornave/empty", Reply::json(""));
    server.route("/velmora/v2/dornave/obj",
                 Reply::json(R"({"success":true,"status":200,"count":1,"data":{"x":[]}})"));
    EXPECT_EQ(db->Get("a", true, true).toJson(), R"([{"id":1}])");
    EXPECT_EQ(db->Get("empty", true, true).toJson(), "[]");
    EXPECT_EQ(db->Options("empty", true, true).toJson(), "[]");
    // Data of another type than an array is thrown to the caller, not reported through OnError.
    EXPECT_THROW(db->Get("obj", true, true), velmora::Exception);
}

using ::lumeto::testing::closedPort;

TEST_F(DBTest, TransportFailuresGoToOnError) {
    // Leaves a known last message, which the end of the test expects to find unchanged.
    server.route("/velmora/v2/dornave/seed", Reply::json(R"({"success":false})"));
    db->Get("seed", true);

    server.route("/velmora/v2/dornave/held", Reply::never());
    // Lowered from the fixture's 30000, since this request gets no answer and the test has to wait
    // the time out.
    db->TimeOut = 300;
    EXPECT_EQ(text(db->Get("held", true)), "{}");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].starts_with("OnError: ETimeoutError: ")) << events[0];
    server.release();

    // A second client, but its events go to the same list, hence the index 1 below.
    auto refused = makeClient("http://127.0.0.1:" + std::to_string(closedPort()) + kBase);
    EXPECT_EQ(text(refused->Get("x", true)), "{}");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[1].starts_with("OnError: EConnectionError: ")) << events[1];
    // This client never received a body, so it has no message to keep.
    EXPECT_EQ(refused->LastMessage(), "");
    // A failed request leaves the last message as it was.
    EXPECT_EQ(db->LastMessage(), R"({"success":false})");
    // Where the JSON form gives an empty object after a failure, the controller form gives a null
    // pointer.
    EXPECT_EQ(db->Get("held", "Clientes"), nullptr);
}

TEST_F(DBTest, FollowsARedirect) {
    server.route("/velmora/v2/dornave/old", Reply::redirect(server.url("/velmora/v2/dornave/new")));
    server.route("/velmora/v2/dornave/new",
                 Reply::json(R"({"success":true,"status":200,"count":3})"));
    EXPECT_EQ(text(db->Get("old", true)), R"({"success":true,"status":200,"count":3})");
    EXPECT_EQ(server.count(), 2u);
    // The second request carries the header signed for the first: the uri is still "old" and the
    // counter has not moved on.
    EXPECT_EQ(server.last().header("Authorization"), expectedDigest("GET", "old", "00000000"));
}

TEST_F(DBTest, PostSendsTheRequestWithoutIgnoredMembersAndDataLast) {
    // The datatype is in capitals on purpose, to show that the lookup does not depend on its case.
    server.reply(Reply::json(
        R"({"success":true,"status":201,"count":1,"datatype":"CLIENTES","message":"ok",)"
        R"("data":[{"id":9,"nome":"Jos\u00e9"}],"code":201,"extra":1})"));
    velmora::TRequest req;
    req.Message = "novo/1";
    auto a = std::make_unique<TClientesModel>();
    a->id = 1;
    a->nome = "José";
    // The request owns its models; the local pointer is empty after this.
    req.Data.push_back(std::move(a));
    auto b = std::make_unique<TClientesModel>();
    b->id = 2;
    b->nome = "Ana";
    req.Data.push_back(std::move(b));

    // The last argument names the JSON members to leave out of each model, here "id".
    const auto controller = db->Post("clientes", req, {"id"});
    EXPECT_EQ(server.last().body,
              R"({"message":"novo\/1","data":[{"nome":"Jos\u00E9"},{"nome":"Ana"}]})");
    EXPECT_EQ(server.last().method, "POST");
    ASSERT_NE(controller, nullptr);
    // A plain controller would also be non-null, so the cast is what proves the registered class
    // was found.
    auto* clientes = dynamic_cast<TClientesController*>(controller.get());
    ASSERT_NE(clientes, nullptr);
    EXPECT_EQ(clientes->Code, 201);
    EXPECT_EQ(clientes->Message, "ok");
    ASSERT_EQ(clientes->Data.size(), 1u);
    EXPECT_EQ(static_cast<TClientesModel&>(*clientes->Data[0]).nome, "José");

    // The same request object is sent twice more, so sending must not consume its models.
    for (auto* method : {"PATCH", "PUT"}) {
        const auto c =
            std::string(method) == "PUT" ? db->Put("c", req, {}) : db->Patch("c", req, {});
        EXPECT_EQ(server.last().method, method);
        EXPECT_NE(c, nullptr);
    }
    EXPECT_EQ(eventText(), "OnResponse: 1 | OnResponse: 1 | OnResponse: 1");
}

TEST_F(DBTest, StringPostAndDeleteReportTheirResult) {
    server.route("/velmora/v2/dornave/ok",
                 Reply::json(R"({"success":true,"status":200,"count":0})"));
    server.route("/velmora/v2/dornave/no", Reply::json(R"({"success":false})"));
    server.route("/velmora/v2/dornave/empty", Reply::json(""));
    server.route("/velmora/v2/dornave/bad", Reply::json(R"({"success":true,"status":200})"));
    // A request of blanks only is sent as an empty body. In the second case "data" stands between
    // "a" and "z" and is moved to the end. The "bad" reply lacks its count, and here that gives no
    // value, where Get gives an empty object.
    struct {
        const char* route;
        const char* request;
        bool result;
        const char* reply;
        const char* sent;
    } cases[] = {
        {"ok", "   ", true, R"({"success":true,"status":200,"count":0})", ""},
        {"ok", R"({"a":"é","data":[{"id":1}],"z":0})", true,
         R"({"success":true,"status":200,"count":0})", R"({"a":"\u00E9","z":0,"data":[{"id":1}]})"},
        {"no", "", false, R"({"success":false})", ""},
        {"empty", "", false, "{}", ""},
        {"bad", "", false, "null", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.route) + " " + c.request);
        // Starts as the opposite of what is expected, so the check fails if the call never writes
        // it.
        bool result = !c.result;
        EXPECT_EQ(text(db->Post(c.route, c.request, result)), c.reply);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(server.last().body, c.sent);
        result = !c.result;
        EXPECT_EQ(text(db->Delete(c.route, result)), c.reply);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(server.last().method, "DELETE");
    }
    bool result = true;
    // A body that is no object with a "data" array fails before anything is sent.
    const auto before = server.count();
    // Three ways to be unfit: no object at all, an object without "data", and a data element that
    // is no object. The missing member surfaces as the JSON library's error, the others as the
    // client's own.
    EXPECT_THROW(db->Post("ok", "[1]", result), velmora::Exception);
    EXPECT_THROW(db->Patch("ok", R"({"x":1})", result), lumeto::json::Error);
    EXPECT_THROW(db->Post("ok", R"({"data":[1]})", result), velmora::Exception);
    // An unchanged count shows that the body was checked before the connection was used.
    EXPECT_EQ(server.count(), before);
}

TEST_F(DBTest, FindsTheControllerByName) {
    server.route(
        "/velmora/v2/dornave/c",
        Reply::json(
            R"({"success":true,"status":200,"count":1,"datatype":"clientes","data":[{"id":4,"nome":"Bia"},7]})"));
    server.route("/velmora/v2/dornave/p",
                 Reply::json(R"({"success":true,"status":200,"count":0,"datatype":"pedidos"})"));
    server.route(
        "/velmora/v2/dornave/u",
        Reply::json(
            R"({"success":true,"status":200,"count":0,"datatype":"outros","dataType":"x","data":{"a":[]},"code":"abc"})"));
    server.route("/velmora/v2/dornave/n",
                 Reply::json(R"({"success":true,"status":200,"count":0})"));

    // Here the caller names the class itself; the calls to Delete below take the name from the
    // reply's datatype.
    auto c = db->Get("c", "Clientes");
    ASSERT_NE(dynamic_cast<TClientesController*>(c.get()), nullptr);
    ASSERT_EQ(c->Data.size(), 1u); // only objects make models
    EXPECT_EQ(static_cast<TClientesModel&>(*c->Data[0]).id, 4);
    EXPECT_EQ(c->DataType, "clientes");

    EXPECT_EQ(db->Delete("c")->Count, 1);
    // The temporary pointer lives until the end of the statement, long enough for the cast to be
    // checked.
    EXPECT_NE(dynamic_cast<TClientesController*>(db->Delete("c").get()), nullptr);

    // An unknown name gives a plain controller; members that do not fit are left out.
    auto plain = db->Get("u", std::string());
    ASSERT_NE(plain, nullptr);
    // Both "datatype" and "dataType" fit this field, and the one that comes later in the reply
    // stands.
    EXPECT_EQ(plain->DataType, "x");
    // The reply's "abc" is not a number and does not reach the field.
    EXPECT_EQ(plain->Code, 200);
    // The reply's data is an object, not an array, so no models are made from it.
    EXPECT_TRUE(plain->Data.empty());

    events.clear();
    EXPECT_EQ(db->Get("p", std::string()), nullptr);
    EXPECT_EQ(db->Delete("n"), nullptr);
    // OnResponse comes first in both cases: the envelope itself is valid, and only the later
    // search for a controller fails.
    EXPECT_EQ(eventText(), "OnResponse: 0 | OnError: EInvalidCast: Conversão de tipo inválida: a "
                           "classe Velmora.Pedidos.Controller.TPedidosController não é um "
                           "controlador | "
                           "OnResponse: 0 | OnError: EJSONException: Value 'datatype' not found");
}

TEST(DBStatic, CapitalizeAndIsEmptyJSON) {
    // Only the first character is raised and the rest is lowered; a leading digit and an empty
    // text pass through unchanged.
    EXPECT_EQ(velmora::Capitalize("clientes"), "Clientes");
    EXPECT_EQ(velmora::Capitalize("CLIENTES"), "Clientes");
    EXPECT_EQ(velmora::Capitalize("1abc"), "1abc");
    EXPECT_EQ(velmora::Capitalize(""), "");
    // A missing value counts as empty, just like an object without members.
    EXPECT_TRUE(TDB::IsEmptyJSON(std::nullopt));
    EXPECT_TRUE(TDB::IsEmptyJSON(lumeto::json::Value::parse("{ }")));
    EXPECT_FALSE(TDB::IsEmptyJSON(lumeto::json::Value::parse(R"({"a":1})")));
}

TEST_F(DBTest, SaveToFileWritesTheLastMessageWithCrLf) {
    // Mixes a bare line feed with a CR LF pair, to show that the first is converted and the second
    // is not doubled.
    server.reply(Reply::json("{\"success\":false,\n\"a\":1\r\n}"));
    db->Get("x", true);
    const auto path = std::filesystem::temp_directory_path() /
                      ("lumeto-db-save-" + std::to_string(::getpid()) + ".txt");
    db->SaveToFile(path.string());
    // Binary mode, because text mode on Windows would turn CR LF back into a line feed and hide
    // what was written.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "{\"success\":false,\r\n\"a\":1\r\n}\r\n");
    in.close(); // Windows removes no open file
    std::filesystem::remove(path);
    // A file that cannot be opened throws to the caller and does not go through OnError.
    EXPECT_THROW(db->SaveToFile("/nonexistent-dir/x.txt"), velmora::Exception);
}

// A large body stays only as its first bytes, cut on a character boundary,
// whichever reader took it; one at the limit stays whole.
TEST_F(DBTest, LastMessageKeepsABoundedPrefixOfALargeBody) {
    const std::size_t limit = velmora::TDB::kLastMessageLimit;
    const std::string head = R"({"success":true,"status":200,"count":0,"data":{"r":[]},"x":")";
    // "é" (two bytes) straddles the limit.
    std::string large = head + std::string(limit - head.size() - 1, 'a') + "\xC3\xA9";
    large += std::string(limit, 'b') + "\"}";
    // The closing quote and brace take the last two bytes, which makes the body exactly as long as
    // the limit.
    const std::string exact = head + std::string(limit - head.size() - 2, 'a') + "\"}";
    ASSERT_EQ(exact.size(), limit);
    for (const bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "GetStream" : "Get");
        // The cast gives both list elements the same type, which the braced list needs to be
        // deduced.
        for (const std::string* body : {static_cast<const std::string*>(&large), &exact}) {
            Reply reply = Reply::json(*body);
            reply.contentType = "application/json; charset=utf-8";
            server.reply(reply);
            if (stream)
                ASSERT_TRUE(db->GetStream("x", [](lumeto::json::StreamDocument&) {}));
            else
                db->Get("x", true);
            if (body == &exact) {
                EXPECT_EQ(db->LastMessage(), exact);
                continue;
            }
            // One byte short of the limit: keeping half of "é" would leave invalid UTF-8, so the
            // whole character is dropped.
            EXPECT_EQ(db->LastMessage().size(), limit - 1);
            EXPECT_EQ(db->LastMessage(), large.substr(0, limit - 1));
        }
    }
}

} // namespace
