/*
 * Tests how a view builds its route from parameters and how Reload fills the view's table from the
 * service. Reload connects if needed, fetches the route and copies the rows of the chosen member;
 * the tests follow this against a local server and look at the requests sent, the stored values
 * and the state left behind. Two kinds of failure are kept apart: a failed fetch leaves the old
 * rows without a word, while a failure during the copying reaches the caller. Number texts depend
 * on the current locale, so the fixture sets it before and after each test.
 */
#include "platform/format/FormatSettings.h"
#include "tests/support/ClosedPort.h"
#include "tests/velmora/TestServer.h"
#include "velmora/Velmora.View.h"

#include <gtest/gtest.h>

#include <functional>

using lumeto::memtable::FieldDef;
using lumeto::memtable::FieldType;
using lumeto::testing::Reply;
using lumeto::testing::TestServer;
using velmora::TVelmoraConnection;
using velmora::TVelmoraView;

namespace {

constexpr const char* kBase = "/velmora/v2/dornave";

std::string failure(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no failure";
}

// --- the route

struct RouteCase {
    const char* why;
    std::vector<std::pair<const char*, const char*>> params; // a null value stays null
    const char* queryParams;
    bool clear;
    const char* route;
};

// Parameters are applied one after another to the text as it stands by then. With d first, :d
// inside :data becomes 5 and b/5ata is left, with no :data for the later parameter. When data
// gives :loja, the following loja parameter replaces that in turn and yields b/arvela. A null
// parameter leaves its placeholder in place, which is also why :data survives a Clear.
TEST(ViewRoute, PlaceholdersAndQuery) {
    const RouteCase cases[] = {
        {"the dashboard's balance",
         {{"route", "balancete/:data"}, {"data", "2018-10-01"}},
         "",
         false,
         "balancete/2018-10-01"},
        {"blank query adds nothing",
         {{"route", "balancete/:data"}, {"data", "2018-10-01"}},
         "   ",
         false,
         "balancete/2018-10-01"},
        {"query appended unchanged",
         {{"route", "balancete/:data"}, {"data", "2018-10-01"}},
         "loja=1",
         false,
         "balancete/2018-10-01?loja=1"},
        {"placeholder case is ignored",
         {{"route", "balancete/:DATA"}, {"data", "2018-10-01"}},
         "",
         false,
         "balancete/2018-10-01"},
        {"after Clear the placeholder stays",
         {{"route", "balancete/:data"}, {"data", "2018-10-01"}},
         "",
         true,
         "balancete/:data"},
        {"a null parameter is skipped",
         {{"route", "a/:x/:y"}, {"x", nullptr}, {"y", "2"}},
         "",
         false,
         "a/:x/2"},
        {"every occurrence", {{"route", ":k/:k"}, {"k", "v"}}, "", false, "v/v"},
        {"plain text: a shorter name replaces inside a longer one",
         {{"route", "b/:data"}, {"d", "5"}, {"data", "2018-10-01"}},
         "",
         false,
         "b/5ata"},
        {"parameters in collection order",
         {{"route", "b/:data"}, {"data", ":loja"}, {"loja", "arvela"}},
         "",
         false,
         "b/arvela"},
    };
    for (const RouteCase& c : cases) {
        TVelmoraView view;
        for (const auto& [name, value] : c.params) {
            velmora::TParam& p = view.Params.Add(name);
            // Skipping the call leaves the parameter present but null.
            if (value)
                p.SetAsString(value);
        }
        view.QueryParams = c.queryParams;
        if (c.clear)
            view.Clear();
        EXPECT_EQ(view.Route(), c.route) << c.why;
    }
}

// Clear sets the others to null rather than removing them: n can still be looked up, while the
// unknown nada throws. ROUTE loses its value too, since case counts here, unlike in the
// placeholders.
TEST(ViewRoute, ClearKeepsOnlyTheParameterNamedExactlyRoute) {
    TVelmoraView view;
    view.Params.Add("route").SetAsString("r/:n");
    view.Params.Add("ROUTE").SetAsString("x");
    view.Params.Add("n").SetAsInteger(7);
    EXPECT_EQ(view.Route(), "r/7");
    view.Clear();
    EXPECT_FALSE(view.Params.ParamByName("route").IsNull());
    EXPECT_TRUE(view.Params[1].IsNull());
    EXPECT_TRUE(view.Params.ParamByName("n").IsNull());
    EXPECT_EQ(failure([&] { view.Params.ParamByName("nada"); }), "Parameter 'nada' not found");
}

// --- reloading

std::vector<FieldDef> balanceFields() {
    // The order matters: tests address columns by index, such as 0 for id and 4 for estoqueTotal,
    // and rows() joins them in this order.
    return {
        {"id", FieldType::Integer, 0, "", ""},
        {"cd", FieldType::String, 30, "", ""},
        {"data", FieldType::String, 10, "", ""},
        {"hora", FieldType::Time, 0, "", ""},
        {"estoqueTotal", FieldType::Float, 0, "", "#,###,##0.00"},
    };
}

std::string envelope(const std::string& rows) {
    // The rows are passed without brackets, separated by commas. The count member stays 1 for any
    // number of rows, yet the tests expect all of them copied, two for kTwoStores.
    return R"({"success":true,"status":200,"count":1,"data":{"balancete":[)" + rows + "]}}";
}

constexpr const char* kTwoStores =
    R"({"id":1,"cd":"ARVELA","data":"2018-10-01","hora":"14:05:09","estoqueTotal":1234.56},
       {"id":2,"cd":"PELVANO","data":"2018-10-01","hora":"14:05:10","estoqueTotal":"-0,5"})";

// Members are destroyed in reverse order, so the view goes before the connection it points to, and
// the connection before the server.
class ViewReload : public ::testing::Test {
protected:
    void SetUp() override {
        lumeto::FormatSettings::setCurrent(lumeto::FormatSettings::fromLocaleName("pt_BR"));
        // The first request of a connecting Reload goes to this target; the reply needs no data to
        // count as connected.
        server.route(std::string(kBase) + "//",
                     Reply::json(R"({"success":true,"status":200,"count":0})"));
        connection.URL = server.url(kBase);
        connection.AuthPassword = "s3cr3t";
        view.Connection = &connection;
        view.Params.Add("route").SetAsString("balancete/:data");
        view.Params.Add("data").SetAsString("2018-10-01");
    }
    // Runs even when an ASSERT ends a test early, so a changed locale does not leak into later
    // tests.
    void TearDown() override {
        lumeto::FormatSettings::setCurrent(lumeto::FormatSettings::fromLocaleName("pt_BR"));
    }

    // A second call replaces the earlier reply, which lets a test change the service's data
    // between two reloads. The date in the target is the data parameter from SetUp, so the two
    // have to agree.
    void answer(const std::string& body) {
        server.route(std::string(kBase) + "/balancete/2018-10-01", Reply::json(body));
    }
    // Column values of every row, "|" between fields, as text.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        // Null fields read as empty text, so a row with just id 3 gives 3||||.
        for (int r = 0; r < view.recordCount(); ++r) {
            std::string line;
            for (int f = 0; f < view.fieldCount(); ++f)
                line += (f ? "|" : "") + view.asStringAt(r, f);
            out.push_back(line);
        }
        return out;
    }

    TestServer server;
    TVelmoraConnection connection;
    TVelmoraView view{balanceFields()};
};

TEST_F(ViewReload, ConnectsFetchesAndCopiesEveryRow) {
    answer(envelope(kTwoStores));
    view.Reload();

    EXPECT_TRUE(connection.Connected());
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].target, "/velmora/v2/dornave//");
    EXPECT_EQ(reqs[1].target, "/velmora/v2/dornave/balancete/2018-10-01");
    // The header names the route alone, without the base path that the request target carries.
    EXPECT_NE(reqs[1].header("Authorization").find(R"(uri="balancete/2018-10-01")"),
              std::string::npos);
    EXPECT_EQ(connection.DB()->TimeOut, 600000);

    EXPECT_TRUE(view.active());
    EXPECT_EQ(view.recNo(), 1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"1|ARVELA|2018-10-01|14:05:09|1234,56",
                                                "2|PELVANO|2018-10-01|14:05:10|-0,5"}));
    EXPECT_DOUBLE_EQ(view.floatAt(0, 4), 1234.56);

    // Connected already: the next reload sends only the route.
    view.Reload();
    EXPECT_EQ(server.count(), 3u);
    EXPECT_EQ(view.recordCount(), 2);
}

TEST_F(ViewReload, JsonNumbersAreTakenAsNumbersUnderEveryLocale) {
    // 2.0 has no fraction, so the integer field takes it as 2, whereas 1.5 is refused in a later
    // test.
    answer(envelope(R"({"id":1,"estoqueTotal":1234.56},{"id":2.0,"estoqueTotal":7})"));
    for (const char* locale : {"pt_BR", "en_US", "de_DE"}) {
        lumeto::FormatSettings::setCurrent(lumeto::FormatSettings::fromLocaleName(locale));
        view.Reload();
        ASSERT_EQ(view.recordCount(), 2) << locale;
        EXPECT_DOUBLE_EQ(view.floatAt(0, 4), 1234.56) << locale;
        EXPECT_EQ(view.integerAt(1, 0), 2) << locale;
        EXPECT_DOUBLE_EQ(view.floatAt(1, 4), 7) << locale;
    }
    // A JSON string still reads with the locale's decimal separator.
    answer(envelope(R"({"id":1,"estoqueTotal":"1234,56"})"));
    lumeto::FormatSettings::setCurrent(lumeto::FormatSettings::fromLocaleName("pt_BR"));
    view.Reload();
    EXPECT_DOUBLE_EQ(view.floatAt(0, 4), 1234.56);
    // Here the decimal separator is a point, so the text that was just read as 1234.56 is refused
    // instead of being misread.
    lumeto::FormatSettings::setCurrent(lumeto::FormatSettings::fromLocaleName("en_US"));
    EXPECT_EQ(failure([&] { view.Reload(); }), "'1234,56' is not a valid floating point value");
}

TEST_F(ViewReload, RowsInAnotherMemberOrderOrWithRepeatedNames) {
    answer(envelope(R"({"id":1,"cd":"A","estoqueTotal":1},
                       {"estoqueTotal":2,"id":2,"cd":"B"},
                       {"id":3,"extra":0,"cd":"C","estoqueTotal":3},
                       {"ID":9,"id":4,"cd":"D","cd":"X","estoqueTotal":4})"));
    // In the last row id 4 is expected rather than the 9 under ID, and D rather than the X of the
    // repeated cd.
    view.Reload();
    // A later row's unknown member is never looked at; a repeated name reads its first value.
    EXPECT_EQ(rows(), (std::vector<std::string>{"1|A|||1", "2|B|||2", "3|C|||3", "4|D|||4"}));
}

TEST_F(ViewReload, AMemberARowLacksIsNullInThatRowOnly) {
    // The first row lacks estoqueTotal, the last one nearly everything: each
    // row's own members still reach their fields.
    answer(envelope(R"({"id":1,"cd":"A"},{"id":2,"cd":"B","estoqueTotal":7.5},{"id":3},{})"));
    view.Reload();
    EXPECT_EQ(rows(), (std::vector<std::string>{"1|A|||", "2|B|||7,5", "3||||", "||||"}));
    EXPECT_TRUE(view.isNull(0, 4));
    EXPECT_DOUBLE_EQ(view.floatAt(1, 4), 7.5);
    EXPECT_TRUE(view.isNull(2, 1));
    EXPECT_EQ(view.recNo(), 1);
    // A null a row lacks, where others carry the member, is told as missing.
    const std::vector<std::vector<std::string>> missing = {
        {"estoqueTotal"}, {}, {"cd", "estoqueTotal"}, {"id", "cd", "estoqueTotal"}};
    // data and hora are null in these rows too, but no row carries them, so they are not told as
    // missing. Record numbers start at 1, hence r + 1.
    for (int r = 0; r < 4; ++r) {
        view.setRecNo(r + 1);
        EXPECT_EQ(view.MissingMembers(), missing[static_cast<std::size_t>(r)]) << r;
    }
    view.setRecNo(2);
    EXPECT_FALSE(view.MemberMissing(4));
    view.setRecNo(1);
    EXPECT_TRUE(view.MemberMissing(4));

    // An empty first row does not hide the rows after it.
    answer(envelope(R"({},{"id":2,"estoqueTotal":1})"));
    view.Reload();
    EXPECT_EQ(rows(), (std::vector<std::string>{"||||", "2||||1"}));
}

TEST_F(ViewReload, FieldsAreFoundIgnoringCase) {
    answer(envelope(R"({"ID":5,"CD":"OSTERNA","EstoqueTotal":"10"})"));
    view.Reload();
    EXPECT_EQ(rows(), (std::vector<std::string>{"5|OSTERNA|||10"}));
}

// An empty array is a successful fetch, so it clears the table and leaves it open, unlike the
// failed fetches below.
TEST_F(ViewReload, EmptyRowsEmptyTheTable) {
    answer(envelope(kTwoStores));
    view.Reload();
    answer(R"({"success":true,"status":200,"count":0,"data":{"balancete":[]}})");
    view.Reload();
    EXPECT_EQ(view.recordCount(), 0);
    EXPECT_TRUE(view.active());
}

TEST_F(ViewReload, AFailedFetchKeepsTheOldRowsSilently) {
    answer(envelope(kTwoStores));
    view.Reload();
    // Puts the cursor on row 2, so that the expected recNo of 1 shows the failed reload moving it
    // to the first row.
    view.last();

    const std::string fails[] = {
        R"({"success":false,"message":"erro"})",
        R"({"success":true,"status":500})",
        R"({"success":true,"status":200,"count":1,"data":[]})",
        "<html>502</html>",
    };
    for (const std::string& body : fails) {
        answer(body);
        EXPECT_NO_THROW(view.Reload()) << body;
        EXPECT_EQ(view.recordCount(), 2) << body;
        EXPECT_EQ(view.recNo(), 1) << body;
    }
    // A member name that data lacks is a failed fetch as well, although the reply itself is good.
    view.ModelResponse = "outro";
    answer(envelope(kTwoStores));
    view.Reload();
    EXPECT_EQ(view.recordCount(), 2);

    // Unreachable: the connection test fails, the fetch too, the rows stay.
    view.ModelResponse.clear();
    connection.SetConnected(false);
    connection.URL = "http://127.0.0.1:" + std::to_string(lumeto::testing::closedPort()) + kBase;
    connection.SetConnected(false);
    view.Reload();
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(view.recordCount(), 2);
}

// Counts what the table reports to a bound grid.
struct Recorder : lumeto::memtable::TableObserver {
    int appends = 0;
    int resets = 0;
    void beginAppendRows(int, int) override { ++appends; }
    void endReset() override { ++resets; }
};

// Two rows are copied, yet the observer sees no append: it hears of the change through a reset
// instead.
TEST_F(ViewReload, ControlsAreSuspendedWhileCopying) {
    Recorder recorder;
    view.addObserver(&recorder);
    answer(envelope(kTwoStores));
    view.Reload();
    EXPECT_EQ(recorder.appends, 0);
    EXPECT_GE(recorder.resets, 1);
    EXPECT_FALSE(view.controlsDisabled());
    // The recorder is a local that ends before the fixture's view, so it has to be taken off the
    // view first.
    view.removeObserver(&recorder);
}

struct BadReply {
    const char* why;
    const char* rows;
    const char* message;
    std::vector<std::string> kept;
};

// The copying starts from an emptied table, so nothing of the previous case remains. In the second
// case row 1 is complete and stays, while row 2 fails at abc and is dropped whole, its id
// included. An unknown member fails when it stands in the first row, as loja does, unlike extra in
// a later row.
TEST_F(ViewReload, FailuresAfterTheCopiedRowsReachTheCaller) {
    const BadReply cases[] = {
        {"a member the table has no field for",
         R"({"id":1,"cd":"A","loja":"x","data":"d"})",
         "Field 'loja' not found",
         {}},
        {"a text the float field cannot read",
         R"({"id":1,"estoqueTotal":"1,5"},
             {"id":2,"estoqueTotal":"abc"})",
         "'abc' is not a valid floating point value",
         {"1||||1,5"}},
        {"a fraction for an integer field",
         R"({"id":1.5})",
         "'1.5' is not a valid integer value",
         {}},
        {"a time the field cannot read",
         R"({"id":1,"hora":"25:99"})",
         "'25:99' is not a valid time",
         {}},
    };
    for (const BadReply& c : cases) {
        answer(envelope(c.rows));
        EXPECT_EQ(failure([&] { view.Reload(); }), c.message) << c.why;
        // The rows before the failure stay; the unfinished one does not.
        EXPECT_EQ(rows(), c.kept) << c.why;
        EXPECT_EQ(view.state(), TVelmoraView::State::Browse) << c.why;
        // An empty table has record number 0.
        EXPECT_EQ(view.recNo(), c.kept.empty() ? 0 : 1) << c.why;
        EXPECT_FALSE(view.controlsDisabled()) << c.why;
    }
}

TEST_F(ViewReload, WithoutRouteOrConnection) {
    TVelmoraView bare(balanceFields());
    bare.Connection = &connection;
    EXPECT_EQ(failure([&] { bare.Reload(); }), "Parameter 'route' not found");
    EXPECT_TRUE(bare.active()); // opened before the route was built
    EXPECT_FALSE(bare.controlsDisabled());

    // A route is given here, so the failure comes from the absent connection; the message says
    // that the view has none defined.
    TVelmoraView alone(balanceFields());
    alone.Params.Add("route").SetAsString("x");
    EXPECT_EQ(failure([&] { alone.Reload(); }), "A visão não tem conexão definida");
}

} // namespace
