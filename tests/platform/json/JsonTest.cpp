/*
 * Pins how JSON text is read, edited, written and judged as complete. Value is the read side, with
 * lookups and typed reads; Node is built from a Value or from nothing, then changed, and both
 * write through toJson in one of two styles. wholeFault gives no value for a sound document, an
 * empty text for input that is no JSON at all, and a message for other faults. Its verdict is the
 * yardstick for ArrivingCheck, which takes the text so far through feed or feedBeside and must
 * answer the same from finish.
 */
#include "platform/json/JsonCheck.h"
#include "platform/json/JsonNode.h"
#include "platform/json/JsonValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using lumeto::json::Error;
using lumeto::json::Kind;
using lumeto::json::Node;
using lumeto::json::Style;
using lumeto::json::Value;

namespace {

// The ascii text is also an input: the loop parses it and writes it again, so it must come out
// unchanged. For example 1e2 is written as 100.0, and 100.0 must then stay 100.0.
struct WriteCase {
    const char* why;
    const char* json;
    const char* ascii;
    const char* utf8;
};

TEST(JsonWriter, EscapesAsciiAndUtf8Styles) {
    const WriteCase cases[] = {
        {"accented letters become UTF-16 escapes", R"({"nome":"José Conceição"})",
         R"({"nome":"Jos\u00E9 Concei\u00E7\u00E3o"})", R"({"nome":"José Conceição"})"},
        {"slash is escaped only for the service", R"(["a/b"])", R"(["a\/b"])", R"(["a/b"])"},
        {"every control char is a \\u escape", "[\"a\\nb\\u0001\"]", R"(["a\u000Ab\u0001"])",
         R"(["a\nb\u0001"])"},
        {"beyond U+FFFF is a surrogate pair", "[\"\xF0\x9F\x98\x80\"]", R"(["\uD83D\uDE00"])",
         "[\"\xF0\x9F\x98\x80\"]"},
        {"quote and backslash", R"(["q\"b\\"])", R"(["q\"b\\"])", R"(["q\"b\\"])"},
        {"DEL (127) stays literal for the service", "[\"\x7F\"]", "[\"\x7F\"]", R"(["\u007F"])"},
        {"C1 and bidirectional controls never reach people raw", "[\"a\xC2\x9B\xE2\x80\xAE\"]",
         R"(["a\u009B\u202E"])", R"(["a\u009B\u202E"])"},
        {"numbers keep their kind", R"([1,-2,2.5,1.0,1e2,18446744073709551615,true,null])",
         R"([1,-2,2.5,1.0,100.0,18446744073709551615,true,null])",
         R"([1,-2,2.5,1.0,100.0,18446744073709551615,true,null])"},
        {"member order is kept, whitespace dropped", R"({ "z" : 1, "a" : {}, "m" : [ ] })",
         R"({"z":1,"a":{},"m":[]})", R"({"z":1,"a":{},"m":[]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Value v = Value::parse(c.json);
        EXPECT_EQ(v.toJson(Style::Ascii), c.ascii);
        EXPECT_EQ(v.toJson(Style::Utf8), c.utf8);
        // Round trip: what we write reads back to the same text.
        EXPECT_EQ(Value::parse(v.toJson(Style::Ascii)).toJson(Style::Ascii), c.ascii);
        // Conversion to a Node must lose nothing the writer shows: member order and number forms
        // such as 1.0 against 1 have to survive it.
        EXPECT_EQ(Node::from(v).toJson(Style::Ascii), c.ascii);
    }
}

TEST(JsonValue, ParseTellsJsonFromOtherText) {
    // tryParse reports bad text by an empty result, whether it is foreign, empty or cut short;
    // parse throws Error for the same kind of input.
    EXPECT_FALSE(Value::tryParse("<html><body>erro</body></html>"));
    EXPECT_FALSE(Value::tryParse(""));
    EXPECT_FALSE(Value::tryParse("{\"a\":"));
    EXPECT_EQ(Value::tryParse("[1,2]")->kind(), Kind::Array);
    EXPECT_EQ(Value::tryParse("42")->kind(), Kind::Number);
    // Blanks around the document are accepted and do not count as content.
    EXPECT_TRUE(Value::parse(" {} ").isEmptyObject());
    EXPECT_FALSE(Value::parse(R"({"a":1})").isEmptyObject());
    EXPECT_THROW(Value::parse("nada"), Error);
}

TEST(JsonValue, LookupByNameAndPath) {
    const Value v = Value::parse(
        R"({"success":true,"data":{"clientes":[{"id":7,"nome":"Ana"},{"id":8}]},"x.y":1})");
    struct {
        const char* path;
        const char* text; // nullptr: not found
    } cases[] = {
        {"success", "true"},
        {"data.clientes[0].nome", "Ana"},
        {"data.clientes[1].id", "8"},
        {"data.clientes[2].id", nullptr},
        {"data.clientes[x]", nullptr},
        {"data..clientes", nullptr},
        {"data.", nullptr},
        {"Success", nullptr}, // names are exact
        {"missing", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto found = v.find(c.path);
        // An assertion, not an expectation, because the lines below read through found and must
        // not run when the lookup missed.
        ASSERT_EQ(found.has_value(), c.text != nullptr);
        if (c.text) {
            // text() gives scalars of different kinds as plain text, true as "true" and 8 as "8",
            // so one column of strings serves every row.
            EXPECT_EQ(found->text(), c.text);
        }
    }
    // A path may begin with an index: [0] picks [1,2], then [1] picks its second element, 2.
    EXPECT_EQ(Value::parse("[[1,2],[3]]").path("[0][1]").asInt32(), 2);
    // The message and the class name are both checked, which needs the caught object; FAIL is
    // reached only when at() returns normally.
    try {
        v.at("count");
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Value 'count' not found");
        EXPECT_EQ(e.className(), "EJSONException");
    }
    // A sub-value keeps its document alive on its own.
    const Value row = Value::parse(R"({"r":[{"id":"z"}]})").path("r[0]");
    // The parsed document was a temporary that ended with the statement above, so this read works
    // only if row holds on to what it needs.
    EXPECT_EQ(row.at("id").asString(), "z");
}

TEST(JsonValue, IteratesMembersAndElementsInOrder) {
    const Value v = Value::parse(R"({"id":1,"cd":"A","data":"2018-10-01","list":[3,1,2]})");
    std::vector<std::string> names;
    for (const auto& m : v.members())
        names.emplace_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{"id", "cd", "data", "list"}));
    std::vector<int> items;
    for (const Value& e : v.at("list").elements())
        items.push_back(e.asInt32());
    EXPECT_EQ(items, (std::vector<int>{3, 1, 2}));
    // Indexes start at 0, so in a list of three 2 is the last valid one and 3 throws instead of
    // giving an empty value.
    EXPECT_EQ(v.at("list").element(2).asInt32(), 2);
    EXPECT_THROW(v.at("list").element(3), Error);
    // Walking members of a number, or elements of an empty array, visits nothing and raises
    // nothing. Node is stricter: members() on a number throws, as BuildsAndChangesObjects shows.
    int none = 0;
    for (const auto& m : v.at("id").members())
        none += static_cast<int>(m.name.size());
    for (const Value& e : Value::emptyArray().elements())
        none += e.asInt32();
    EXPECT_EQ(none, 0);
}

TEST(JsonValue, TypedReadsConvertOrFailWithTheirMessage) {
    const Value v = Value::parse(R"({"s12":"12","n12":12,"s125":"12.5","n125":12.5,"t":true,)"
                                 R"("f":false,"z":null,"big":3000000000,"o":{},"sb":"True",)"
                                 R"("s0":"0","abc":"abc"})");
    // Integer reads take digits held in a string and count true as 1 and false as 0. A fraction is
    // refused rather than rounded, as the failures below show for 12.5.
    EXPECT_EQ(v.at("s12").asInt32(), 12);
    EXPECT_EQ(v.at("n12").asInt32(), 12);
    EXPECT_EQ(v.at("t").asInt32(), 1);
    EXPECT_EQ(v.at("f").asInt32(), 0);
    // 3000000000 is above the 32-bit maximum of 2147483647, so it reads here but fails through
    // asInt32 below.
    EXPECT_EQ(v.at("big").asInt64(), 3000000000LL);
    EXPECT_DOUBLE_EQ(v.at("s125").asDouble(), 12.5);
    EXPECT_DOUBLE_EQ(v.at("n125").asDouble(), 12.5);
    EXPECT_DOUBLE_EQ(v.at("n12").asDouble(), 12.0);
    // Null reads as an empty string, while the integer, double and Boolean reads of null all
    // throw.
    EXPECT_EQ(v.at("z").asString(), "");
    EXPECT_EQ(v.at("n125").asString(), "12.5");
    EXPECT_EQ(v.at("f").asString(), "false");
    EXPECT_TRUE(v.at("t").asBoolean());
    // Boolean words in strings ignore this capital, the string "0" is false, and a number other
    // than zero such as 12 is true.
    EXPECT_TRUE(v.at("sb").asBoolean());
    EXPECT_FALSE(v.at("s0").asBoolean());
    EXPECT_TRUE(v.at("n12").asBoolean());

    struct {
        const char* member;
        // Lambdas without captures convert to this one pointer type. Each casts its result to int
        // only to fit the signature; the value is dropped, since the throw is what counts.
        int (*read)(const Value&);
        const char* message;
    } failures[] = {
        {"n125", [](const Value& x) { return x.asInt32(); }, "'12.5' is not a valid integer value"},
        {"s125", [](const Value& x) { return x.asInt32(); }, "'12.5' is not a valid integer value"},
        {"big", [](const Value& x) { return x.asInt32(); },
         "'3000000000' is not a valid integer value"},
        {"z", [](const Value& x) { return x.asInt32(); },
         "Conversion from JSON null to Integer is not supported"},
        {"z", [](const Value& x) { return static_cast<int>(x.asDouble()); },
         "Conversion from JSON null to Double is not supported"},
        {"z", [](const Value& x) { return static_cast<int>(x.asBoolean()); },
         "Conversion from JSON null to Boolean is not supported"},
        {"o", [](const Value& x) { return static_cast<int>(x.asString().size()); },
         "Conversion from JSON object to string is not supported"},
        {"abc", [](const Value& x) { return static_cast<int>(x.asDouble()); },
         "'abc' is not a valid floating point value"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.message);
        try {
            f.read(v.at(f.member));
            // ADD_FAILURE records the miss and lets the loop go on, so one read that wrongly
            // succeeds does not hide the remaining rows.
            ADD_FAILURE() << "no failure";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), f.message);
        }
    }
}

TEST(JsonNode, BuildsAndChangesObjects) {
    Node body = Node::from(Value::parse(R"({"data":[{"id":1,"nome":"Ana"}],"message":"m"})"));
    Node rows = Node::array();
    // The rows are seen as const, so each is copied, stripped of its id and moved into the new
    // array. The old array is dropped only after the loop, because the loop is still walking it.
    for (const Node& row : body.get("data")->elements()) {
        Node copy = row;
        copy.remove("id");
        rows.push(std::move(copy));
    }
    // remove tells whether the member was there, so the second call on the same name returns false
    // and changes nothing.
    EXPECT_TRUE(body.remove("data"));
    EXPECT_FALSE(body.remove("data"));
    // A member added after its removal goes to the end, which is why data follows message in the
    // expected text although it came first in the input.
    body.add("data", std::move(rows));
    EXPECT_EQ(body.toJson(), R"({"message":"m","data":[{"nome":"Ana"}]})");

    Node o = Node::object();
    o.set("a", 1);
    o.set("b", "x/y");
    // set on an existing name keeps the member's place and may change its kind: a stays ahead of b
    // while going from a number to a Boolean.
    o.set("a", false); // replaced in place
    o.add("c", Node());
    o.add("d", 2.5);
    // Without an argument toJson escapes the slash, as Style::Ascii does; the Utf8 line below
    // leaves it bare. A default Node is written as null.
    EXPECT_EQ(o.toJson(), R"({"a":false,"b":"x\/y","c":null,"d":2.5})");
    EXPECT_EQ(o.toJson(Style::Utf8), R"({"a":false,"b":"x/y","c":null,"d":2.5})");
    // Operations meant for another kind throw rather than convert: an object takes no push, a
    // number has no members.
    EXPECT_THROW(o.push(1), Error);
    EXPECT_THROW(Node(1).members(), Error);
}

} // namespace

TEST(JsonValue, ARepeatedMemberKeepsItsLastValue) {
    const auto v = lumeto::json::Value::parse(R"({"a":1,"b":2,"a":3})");
    EXPECT_EQ(v.at("a").asInt32(), 3);
    EXPECT_EQ(v.at("b").asInt32(), 2);
}

// A reply is believed only whole: every cut of a document is told as such,
// and the faults a reader that reads only what it needs would miss are found.
TEST(JsonCheck, WholeDocumentsOnly) {
    using lumeto::json::wholeFault;
    // Holds each kind of value, each short escape, a surrogate pair and a raw two-byte letter, so
    // the cuts below fall inside every sort of token.
    const std::string doc =
        R"( {"a":[1,-2.5e3,true,false,null,"x\"\\\/\b\f\n\r\t\u00e7\ud83d\ude00ç"],"b":{}} )";
    EXPECT_EQ(wholeFault(doc), std::nullopt);
    // The cuts run from the empty text to the one that lacks only the last brace and blank. Even n
    // = 0 must be called incomplete, not foreign text.
    for (std::size_t n = 0; n + 1 < doc.size(); ++n) {
        // Cutting inside the last blanks leaves a whole document.
        if (doc.find_first_not_of(' ', n) == std::string::npos)
            break;
        const auto fault = wholeFault(doc.substr(0, n));
        ASSERT_TRUE(fault) << n;
        // A cut inside an escape, between two surrogates or in the middle of ç must also read as
        // incomplete, not as invalid text.
        EXPECT_NE(fault->find("incompleta"), std::string::npos) << n << ": " << *fault;
    }
    // The byte cases are a lead byte C3 followed by 28, which is no continuation byte, and ED A0
    // 80, the UTF-8 form of the surrogate U+D800. The numbers 1e400 and -1e309 lie beyond the
    // largest double, about 1.8e308.
    const struct {
        const char* text;
        const char* says; // part of the fault; "" for text that is no JSON at all
    } faults[] = {
        {R"({"a":1} x)", "depois do fim"},
        {R"({"a":1}{"b":2})", "depois do fim"},
        {R"({"a":"\ud800"})", "texto inválido"},
        {R"({"a":"\udc00\ud800"})", "texto inválido"},
        {R"({"a":"\ud800\u0041"})", "texto inválido"},
        {R"({"a":"\x"})", "texto inválido"},
        {"{\"a\":\"\x01\"}", "texto inválido"},
        {"{\"a\":\"\xc3\x28\"}", "texto inválido"},
        {"{\"a\":\"\xed\xa0\x80\"}", "texto inválido"},
        {R"({"a":1e400})", "fora do alcance"},
        {R"({"a":-1e309})", "fora do alcance"},
        {"<html></html>", ""},
        {R"({"a":01})", ""},
        {R"({"a":tru})", ""},
        {R"({"a" 1})", ""},
        {R"([1,])", ""},
    };
    for (const auto& f : faults) {
        const auto fault = wholeFault(f.text);
        ASSERT_TRUE(fault) << f.text;
        EXPECT_NE(fault->find(f.says), std::string::npos) << f.text << ": " << *fault;
        // Searching for an empty text succeeds in any string, so these rows need the exact
        // comparison to prove that the fault is empty.
        if (!*f.says) {
            EXPECT_EQ(*fault, "") << f.text;
        }
    }
    // Near zero rounds to zero, as readers take it; long integers fit a double.
    EXPECT_EQ(wholeFault(R"({"a":1e-400,"b":123456789012345678901234567890})"), std::nullopt);
    // The brackets balance and the syntax is sound, so only the limit on nesting can refuse this
    // text.
    EXPECT_TRUE(wholeFault(std::string(2000, '[') + std::string(2000, ']')));
}

// Checked while it arrives, a text gets the verdict it gets whole, wherever
// the pieces end: a token cut by a piece is read again with the next one.
TEST(JsonCheck, ArrivingTextsGetTheWholeVerdict) {
    using lumeto::json::ArrivingCheck;
    using lumeto::json::wholeFault;
    const std::string texts[] = {
        R"( {"a":[1,-2.5e3,true,false,null,"x\"\\\/\b\f\n\r\t\u00e7\ud83d\ude00ç"],"b":{}} )",
        R"({"n":123456789012345678901234567890,"e":1e-400,"z":0})",
        R"({"a":1} x)",
        R"({"a":"\ud800\u0041"})",
        "{\"a\":\"\xc3\x28\"}",
        R"({"a":1e400})",
        R"({"a":tru})",
        R"([1,])",
        "42",
        "  ",
    };
    for (const std::string& text : texts) {
        // Each prefix is treated as a complete text of its own, from nothing up to the full
        // length, so the expected verdict is worked out anew for every cut.
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            const std::string whole = text.substr(0, cut);
            const auto expected = wholeFault(whole);
            // Every byte a piece of its own, then the same cut in two pieces.
            ArrivingCheck bytes;
            // feed takes all the text received so far, not just the new bytes, so the views grow
            // from the same start.
            for (std::size_t n = 0; n <= cut; ++n)
                bytes.feed(std::string_view(whole).substr(0, n));
            EXPECT_EQ(bytes.finish(whole), expected) << whole;
            // The ends matter too: at = 0 feeds an empty piece first, and at = cut leaves finish
            // with nothing new to read.
            for (std::size_t at = 0; at <= cut; ++at) {
                ArrivingCheck two;
                two.feed(std::string_view(whole).substr(0, at));
                EXPECT_EQ(two.finish(whole), expected) << whole << " at " << at;
            }
        }
    }
}

// Read on the check's own thread while the caller reads the same text, a
// large text in large pieces gets the verdict the whole text gets.
TEST(JsonCheck, ArrivingCheckBesideTheReader) {
    using lumeto::json::ArrivingCheck;
    using lumeto::json::wholeFault;
    // The rows come to about 609,000 bytes, so the loop below feeds six prefixes and leaves the
    // remainder to finish.
    std::string rows;
    for (int r = 0; r < 20000; ++r)
        rows +=
            std::string(r ? "," : "") + R"({"id":)" + std::to_string(r) + R"(,"nome":"A\u00e7o"})";
    const std::string good = "{\"data\":[" + rows + "]}";
    std::string control = good;
    // A raw control byte is invalid both inside a string and between tokens, so its exact position
    // in a row does not matter. It lands between 300,000 and 400,000, in the fourth piece.
    control[good.size() / 2 + 3] = '\x01';
    for (const std::string& whole : {good, good.substr(0, good.size() - 2), control}) {
        ArrivingCheck check;
        for (std::size_t n = 100000; n < whole.size(); n += 100000) {
            // The view points into whole, which must stay alive and unchanged while the check
            // reads it; wait() ends that reading before a longer view is passed.
            check.feedBeside(std::string_view(whole).substr(0, n));
            check.wait();
        }
        EXPECT_EQ(check.finish(whole), wholeFault(whole));
    }
    // Fixes the verdicts themselves, since the comparisons above would also hold if both checks
    // were wrong in the same way.
    EXPECT_EQ(wholeFault(good), std::nullopt);
    EXPECT_TRUE(wholeFault(control));
}

// Checked in spans side by side, a text of rows gets the verdict it gets
// whole: spans that start inside a string, a span that closes the array,
// nesting at the depth limit and one past it, faults in any span.
TEST(JsonCheck, ArrivingCheckInSpansGetsTheWholeVerdict) {
    using lumeto::json::ArrivingCheck;
    using lumeto::json::wholeFault;
    // Builds 400 rows, about 15,000 bytes, with the given text as row 200. Every seventh row hides
    // brackets, commas and escaped quotes in a string, so a span starting there sees what looks
    // like structure.
    const auto reply = [](const std::string& middle) {
        std::string text = R"({"success":true,"data":{"rows":[)";
        for (int i = 0; i < 400; ++i) {
            text += i ? "," : "";
            if (i == 200)
                text += middle;
            else if (i % 7 == 3)
                text += R"({"b":"x},{\"a\":[1,{"})";
            else
                text += R"({"a":)" + std::to_string(i) + R"(,"b":"A\u00e7o","c":[true,null]})";
        }
        return text + "]}}";
    };
    // The reply's own three levels, the row's, then the arrays inside it.
    const auto nested = [](std::size_t arrays) {
        return R"({"a":)" + std::string(arrays, '[') + std::string(arrays, ']') + "}";
    };
    // The depth limit shows in the second and third texts: 3 levels of the reply, 1 of the row and
    // 1020 arrays make 1024, which passes, and one more array fails. The fourth closes the rows
    // early, leaving an object where a member name must stand.
    const std::string texts[] = {
        reply(R"({"a":1})"),
        reply(nested(1020)),
        reply(nested(1021)),
        reply(R"({"a":1}],{"a":2})"),
        reply("{\"a\":\"\x01\"}"),
        reply(R"({"a":"\u00zz"})"),
        reply(R"({"a":1e400})"),
        reply(R"({"a":tru})"),
        reply(R"({"a":1})").substr(0, 9000),
        reply(R"({"a":1})") + " x",
    };
    EXPECT_EQ(wholeFault(texts[0]), std::nullopt);
    EXPECT_EQ(wholeFault(texts[1]), std::nullopt);
    for (const std::string& whole : texts) {
        const auto expected = wholeFault(whole);
        // The loop walks the array by reference, so the address tells which text this is; only the
        // first two are sound.
        if (&whole != &texts[0] && &whole != &texts[1]) {
            EXPECT_TRUE(expected) << whole.substr(0, 80);
        }
        // The span length moves the borders to other places in the rows and must not change the
        // verdict.
        for (const std::size_t span : {64, 300, 5000}) {
            ArrivingCheck once(3, span);
            once.feed(whole);
            EXPECT_EQ(once.finish(whole), expected) << span;
            for (std::size_t at = 1000; at < whole.size(); at += 3331) {
                ArrivingCheck steps(3, span);
                steps.feed(std::string_view(whole).substr(0, at));
                // The whole text is passed again, including the prefix already fed; only the part
                // past at is new.
                steps.feedBeside(whole);
                steps.wait();
                EXPECT_EQ(steps.finish(whole), expected) << span << " at " << at;
            }
        }
    }
}

// A token longer than the check keeps waiting for, or a text that does not
// grow, is read whole at the end instead.
TEST(JsonCheck, ArrivingCheckFallsBackToTheWholeText) {
    using lumeto::json::ArrivingCheck;
    const std::string big = "{\"a\":\"" + std::string(ArrivingCheck::kLongToken + 10, 'x') + "\"}";
    ArrivingCheck longToken;
    // Dropping three characters removes the last x, the quote and the brace. The string is left
    // open with kLongToken + 9 characters, past the length the check waits for.
    longToken.feed(std::string_view(big).substr(0, big.size() - 3));
    EXPECT_EQ(longToken.finish(big), std::nullopt);
    // With nothing fed, finish judges the text alone and still notices the missing brace.
    EXPECT_TRUE(ArrivingCheck().finish(std::string_view(big).substr(0, big.size() - 1)));

    // The second piece is shorter than the first and the final text has 1 where the first had an
    // open array, so nothing remembered from the first may reach the verdict.
    ArrivingCheck shrunk;
    shrunk.feed(R"({"a":[1,2,3)");
    shrunk.feed(R"({"a":)");
    EXPECT_EQ(shrunk.finish(R"({"a":1})"), std::nullopt);
}
