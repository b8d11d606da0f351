/*
 * Tests the reading of service replies: result sets loaded from a local server or from JSON in
 * hand, the walk over their rows, and typed reads of single values. Get answers false when a reply
 * cannot be used, while LoadData called directly throws, so a small helper turns exceptions into
 * text to compare. Row positions count from 1, with -1 before the first read, and the walk tests
 * rest on that.
 */
#include "platform/format/FormatSettings.h"
#include "tests/velmora/TestServer.h"
#include "velmora/Velmora.DB.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using lumeto::json::Value;
using lumeto::testing::Reply;
using lumeto::testing::TestServer;
using velmora::TDB;
using velmora::TResultSet;
using velmora::TValue;

namespace {

constexpr const char* kBase = "/velmora/v2/dornave";

// Wraps the parsed text in the optional that result sets are given; the tests pass nullopt where
// there is no reply.
std::optional<Value> reply(const std::string& text) {
    return Value::parse(text);
}

std::string joined(const std::vector<std::string>& v) {
    std::string out;
    // The comma depends on what is already collected, so id and cd become id,cd and an empty list
    // gives an empty text.
    for (const auto& s : v)
        out += (out.empty() ? "" : ",") + s;
    return out;
}

// The message of what f throws, or "no failure".
std::string failure(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no failure";
}

// One server reply and what a result set must show after Get. An empty modelName selects the first
// member of data; count is the expected number of rows, not the count member in the body.
struct LoadCase {
    const char* why;
    const char* body;
    const char* modelName;
    bool loaded; // what Get returns
    int count;
    const char* attributes;
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.why;
}

class ResultSetGet : public ::testing::TestWithParam<LoadCase> {};

// RecNo must still be -1 after Get, whether rows came or not, because the move to the first row is
// left to the first read.
TEST_P(ResultSetGet, LoadsTheRowsOfTheChosenMember) {
    const LoadCase& c = GetParam();
    TestServer server;
    server.route(std::string(kBase) + "/rota", Reply::json(c.body));
    TDB db(server.url(kBase), "admin", "s3cr3t", "Velmora");
    auto rs = TResultSet::CreateLoaded(db);
    rs->ModelName = c.modelName;
    EXPECT_EQ(rs->Get("rota"), c.loaded) << c.why;
    EXPECT_EQ(rs->Count(), c.count) << c.why;
    EXPECT_EQ(joined(rs->Attributes()), c.attributes) << c.why;
    EXPECT_EQ(rs->RecNo(), -1) << c.why;
}

// The row count follows the array, not the reply's own count: in the named member case count says
// 1 while b holds two rows, so 2 is expected. The attributes come from the first row, which is why
// extra in the second row is not listed. An empty array is a successful load of zero rows, whereas
// an empty data object has no member to choose and gives false.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResultSetGet,
    ::testing::Values(
        LoadCase{"the first member of data, whatever its name",
                 R"({"success":true,"status":200,"count":2,"data":{"qualquer":[
                     {"id":1,"cd":"ARVELA","data":"2018-10-01"},{"id":2,"cd":"X","extra":1}]}})",
                 "", true, 2, "id,cd,data"},
        LoadCase{"a named member", R"({"success":true,"status":200,"count":1,"data":{
                     "a":[{"x":1}],"b":[{"y":1},{"y":2}]}})",
                 "b", true, 2, "y"},
        LoadCase{"a name that data lacks", R"({"success":true,"status":200,"count":1,
                     "data":{"qualquer":[{"id":1}]}})",
                 "outro", false, 0, ""},
        LoadCase{"success false loads nothing", R"({"success":false,"data":{"a":[{"id":1}]}})", "",
                 false, 0, ""},
        LoadCase{"success as text", R"({"success":"true","status":200,"count":1,
                     "data":{"a":[{"id":1}]}})",
                 "", true, 1, "id"},
        LoadCase{"no rows", R"({"success":true,"status":200,"count":0,"data":{"a":[]}})", "", true,
                 0, ""},
        LoadCase{"data is no object",
                 R"({"success":true,"status":200,"count":1,"data":[{"id":1}]})", "", false, 0, ""},
        LoadCase{"the member is no array", R"({"success":true,"status":200,"count":1,
                     "data":{"a":{"id":1}}})",
                 "", false, 0, ""},
        LoadCase{"data without members", R"({"success":true,"status":200,"count":0,"data":{}})", "",
                 false, 0, ""},
        LoadCase{"an empty reply", "", "", false, 0, ""},
        LoadCase{"no JSON at all", "<html>erro</html>", "", false, 0, ""}));

TEST(ResultSet, GetWithoutClientAndLoadDataFailures) {
    // The constructor loads at once, so the row is there without a Get.
    TResultSet inHand(reply(R"({"success":true,"data":{"a":[{"id":1}]}})"));
    EXPECT_EQ(inHand.Count(), 1);
    EXPECT_FALSE(inHand.Get("rota")); // no client to ask

    // Called directly, LoadData lets its failures through.
    TResultSet rs(std::nullopt);
    EXPECT_EQ(rs.Count(), 0);
    // The missing success is reported although data has no member to load either, so success is
    // checked first.
    EXPECT_EQ(failure([&] { rs.LoadData(reply(R"({"data":{}})")); }), "Value 'success' not found");
    rs.ModelName = "outro";
    EXPECT_EQ(failure([&] { rs.LoadData(reply(R"({"success":true,"data":{"a":[]}})")); }),
              "Value 'outro' not found");
    // ModelName is still outro here, yet the message is about the array: data has to be an object
    // before a member is looked up in it.
    EXPECT_EQ(failure([&] { rs.LoadData(reply(R"({"success":true,"data":[]})")); }),
              "Conversion from JSON array to object is not supported");
}

TEST(ResultSet, CreateLoadedLeavesTheLongTimeOutOnTheClient) {
    TDB db("http://127.0.0.1:1/x", "admin", "s3cr3t", "Velmora");
    ASSERT_EQ(db.TimeOut, 15000);
    { auto rs = TResultSet::CreateLoaded(db); }
    // The result set is already destroyed, and its end does not put 15000 back.
    EXPECT_EQ(db.TimeOut, 600000);
}

TEST(ResultSet, WalkVisitsEveryRowOnceAndFailsOutsideTheRows) {
    TResultSet rs(reply(R"({"success":true,"data":{"a":[{"n":1},{"n":2},{"n":3}]}})"));
    std::vector<int> seen;
    while (!rs.Eof()) {
        seen.push_back(rs.FieldByName("n").AsInteger()); // the first read moves from -1 to 1
        rs.Next();
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));

    // First goes to row 1 and Prior to 0, a position that is neither Bof nor Eof but has no row to
    // read.
    rs.First();
    rs.Prior();
    EXPECT_EQ(rs.RecNo(), 0);
    EXPECT_FALSE(rs.Bof());
    EXPECT_FALSE(rs.Eof());
    EXPECT_EQ(failure([&] { rs.FieldByName("n"); }), "Índice fora do intervalo");

    rs.Last();
    EXPECT_EQ(rs.FieldByName("n").AsInteger(), 3);
    rs.Prior(); // backwards after the end
    EXPECT_EQ(rs.FieldByName("n").AsInteger(), 2);
    rs.Last();
    // From row 3 of 3 this steps beyond the count, where Eof becomes true and reads fail.
    rs.Next();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(failure([&] { rs.FieldByName("n"); }), "Índice fora do intervalo");

    // A fresh load starts before the first row again.
    rs.LoadData(reply(R"({"success":true,"data":{"a":[{"n":7}]}})"));
    EXPECT_TRUE(rs.Bof());
    EXPECT_EQ(rs.FieldByName("n").AsInteger(), 7);
    EXPECT_EQ(rs.RecNo(), 1);
}

// The steps go from -1 to 0 and then to 1, and just the last lies beyond a count of 0. Eof is
// false on a fresh empty set, so a loop that tests Eof alone enters its body even with no rows.
TEST(ResultSet, AnEmptySetReachesEofOnlyAfterTwoSteps) {
    TResultSet rs(reply(R"({"success":true,"data":{"a":[]}})"));
    EXPECT_TRUE(rs.Bof());
    EXPECT_FALSE(rs.Eof());
    rs.Next();
    EXPECT_FALSE(rs.Eof());
    rs.Next();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(failure([&] { rs.FieldByName("n"); }), "Índice fora do intervalo");
}

// --- typed reads

const char* kRow = R"({"s":"abc","n":12.5,"i":42,"si":"42","t":true,"f":false,"z":null,
    "sf":"12.5","big":3000000000,"o":{"b":{"c":"fundo"}},"l":[10,20,{"x":"x0"}],
    "utc":"2018-10-01T14:05:09Z","sp":"2018-10-01T14:05:09.250-03:00","d":"2018-10-01",
    "late":"2018-10-01T22:30:00-03:00","bad":"2018-02-30","blank":"2018-10-01 08:00"})";

struct ReadCase {
    // May be a path: dots enter objects and brackets index arrays from 0, so l[2].x is x in the
    // third element.
    const char* field;
    const char* as;       // String, Integer, Float, Date, Time, DateTime
    const char* expected; // the value as text, or the failure's message
};

// Brings each kind of read to one text form for the table of cases. A name that matches none of
// the tests falls through to the date and time read at the end.
std::string read(const TValue& v, std::string_view as) {
    using lumeto::DateParts;
    if (as == "String")
        return v.AsString();
    if (as == "Integer")
        return std::to_string(v.AsInteger());
    if (as == "Float") {
        char buf[64];
        // Seventeen significant digits tell any two doubles apart, and %g drops trailing zeros, so
        // 12.5 stays 12.5 and zero prints as 0.
        std::snprintf(buf, sizeof buf, "%.17g", v.AsFloat());
        return buf;
    }
    auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    if (as == "Date") {
        const DateParts p = lumeto::civilFromDays(v.AsDate());
        return std::to_string(p.year) + "-" + two(p.month) + "-" + two(p.day);
    }
    if (as == "Time") {
        // Milliseconds since midnight: 5400000 gives hour 1, then 90 minutes modulo 60 gives 30,
        // so 01:30:00.0.
        const int ms = v.AsTime();
        return two(ms / 3600000) + ":" + two(ms / 60000 % 60) + ":" + two(ms / 1000 % 60) + "." +
               std::to_string(ms % 1000);
    }
    const DateParts p = lumeto::fromDateTimeMs(v.AsDateTime());
    return std::to_string(p.year) + "-" + two(p.month) + "-" + two(p.day) + " " + two(p.hour) +
           ":" + two(p.minute) + ":" + two(p.second) + "." + std::to_string(p.millisecond);
}

// Times with an offset are moved to UTC before they are split: 22:30 at -03:00 is 01:30 of the
// next day, so late has the date 2018-10-02. Texts without an offset are taken as they stand.
// Integer reads refuse a fraction and a number over 2147483647, and a date must exist in the
// calendar, which 2018-02-30 does not.
TEST(Value, TypedReadsAndTheirFailures) {
    const ReadCase cases[] = {
        {"s", "String", "abc"},
        {"n", "String", "12.5"},
        {"i", "String", "42"},
        {"t", "String", "true"},
        {"z", "String", ""},
        {"o", "String", "Conversion from JSON object to string is not supported"},
        {"i", "Integer", "42"},
        {"si", "Integer", "42"},
        {"t", "Integer", "1"},
        {"n", "Integer", "'12.5' is not a valid integer value"},
        {"big", "Integer", "'3000000000' is not a valid integer value"},
        {"z", "Integer", "Conversion from JSON null to Integer is not supported"},
        {"s", "Integer", "'abc' is not a valid integer value"},
        {"n", "Float", "12.5"},
        {"sf", "Float", "12.5"},
        {"f", "Float", "0"},
        {"z", "Float", "Conversion from JSON null to Double is not supported"},
        {"o.b.c", "String", "fundo"},
        {"l[1]", "Integer", "20"},
        {"l[2].x", "String", "x0"},
        {"l[3]", "String", "Value 'l[3]' not found"},
        {"nada", "String", "Value 'nada' not found"},
        {"utc", "DateTime", "2018-10-01 14:05:09.0"},
        {"sp", "DateTime", "2018-10-01 17:05:09.250"},
        {"d", "DateTime", "2018-10-01 00:00:00.0"},
        {"blank", "DateTime", "2018-10-01 08:00:00.0"},
        {"late", "Date", "2018-10-02"},
        {"late", "Time", "01:30:00.0"},
        {"bad", "DateTime", "'2018-02-30' is not a valid date and time"},
        {"s", "Date", "'abc' is not a valid date and time"},
        {"n", "DateTime", "Conversion from JSON number to DateTime is not supported"},
        {"z", "Time", "Conversion from JSON null to DateTime is not supported"},
    };
    const Value row = Value::parse(kRow);
    // Reads with "." as the decimal point whatever the user's locale.
    for (const char* locale : {"pt_BR", "en_US"}) {
        lumeto::FormatSettings::setCurrent(lumeto::FormatSettings::fromLocaleName(locale));
        for (const ReadCase& c : cases) {
            std::string got;
            // Construction is inside the try as well, so a path that is not found is caught
            // whether it fails there or in the read.
            try {
                got = read(TValue(row, c.field), c.as);
            } catch (const std::exception& e) {
                got = e.what();
            }
            EXPECT_EQ(got, c.expected) << c.field << " as " << c.as << " under " << locale;
        }
    }
    // The settings outlive the test, and the loop leaves en_US behind.
    lumeto::FormatSettings::setCurrent(lumeto::FormatSettings::fromLocaleName("pt_BR"));
}

} // namespace
