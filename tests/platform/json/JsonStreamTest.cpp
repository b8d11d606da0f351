#include "platform/json/JsonStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumeto::json {
namespace {

TEST(JsonStream, RootMembersInAnyOrderWithContainersLeftForReadingInPlace) {
    StreamDocument doc(R"({"data":{"rows":[1,2]},"success":true,"count":2,"status":200})");
    ASSERT_EQ(doc.kind(), Kind::Object);
    EXPECT_FALSE(doc.isEmptyObject());
    EXPECT_TRUE(doc.at("success").asBoolean());
    EXPECT_EQ(doc.at("count").asInt32(), 2);
    EXPECT_TRUE(doc.at("success").asBoolean()); // asked again: from what was read
    EXPECT_TRUE(doc.get("data")->isEmptyObject());
    EXPECT_FALSE(doc.get("missing"));
    try {
        doc.at("message");
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Value 'message' not found");
    }
    auto data = doc.member("data");
    ASSERT_TRUE(data);
    auto rows = data->get("rows");
    ASSERT_TRUE(rows);
    std::vector<int> seen;
    rows->forEachElement([&](StreamValue& v) { seen.push_back(v.asInt32()); });
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(doc.release().substr(0, 8), R"({"data":)");
}

TEST(JsonStream, EmptyObjectAndTextsThatAreNoJson) {
    StreamDocument empty(" { } ");
    EXPECT_TRUE(empty.isEmptyObject());
    for (const char* text : {"<html>erro</html>", "", "{\"a\":tru}"}) {
        StreamDocument doc(text);
        EXPECT_THROW(
            {
                doc.kind();
                doc.at("a");
            },
            SyntaxError)
            << text;
    }
}

// Each cell read in place must give what the parsed Value gives, failures included.
TEST(JsonStream, CellReadsMatchTheParsedValue) {
    const std::string row =
        R"({"i":7,"neg":-3,"big":3000000000,"f":1.5,"s":"12","t":"CAIXA D'AGUA",)"
        R"("esc":"C\u00c2MARA \"x\"","n":null,"b":true,"o":{"x":1},"k\u0065y":1})";
    const Value parsed = Value::parse(row);
    StreamDocument doc("[" + row + "]");
    auto root = doc.member("x"); // an array has no members
    EXPECT_FALSE(root);
    StreamDocument again("{\"rows\":[" + row + "]}");
    auto rows = again.member("rows");
    ASSERT_TRUE(rows);
    int members = 0;
    rows->forEachElement([&](StreamValue& r) {
        r.forEachMember([&](std::string_view key, StreamValue& v) {
            ++members;
            const Value expected = parsed.at(key);
            EXPECT_EQ(v.kind(), expected.kind()) << key;
            auto same = [&](auto streamRead, auto valueRead) {
                std::string want, got;
                try {
                    want = valueRead();
                } catch (const Error& e) {
                    want = std::string("error: ") + e.what();
                }
                try {
                    got = streamRead();
                } catch (const Error& e) {
                    got = std::string("error: ") + e.what();
                }
                EXPECT_EQ(got, want) << key;
            };
            if (key == "o") {
                same([&] { return v.asString(); }, [&] { return expected.asString(); });
                return;
            }
            if (v.isString() || key == "n" || key == "b") {
                same([&] { return v.asString(); }, [&] { return expected.asString(); });
            } else {
                same([&] { return std::to_string(v.asInt32()); },
                     [&] { return std::to_string(expected.asInt32()); });
            }
        });
    });
    EXPECT_EQ(members, 11);
}

TEST(JsonStream, NumbersAsDoublesAndTheRawTextOfStrings) {
    StreamDocument doc(R"({"rows":[{"a":2,"b":-0.25,"c":"x\/y","d":"1,5"}]})");
    auto rows = doc.member("rows");
    std::vector<double> numbers;
    std::vector<std::string> raw;
    rows->forEachElement([&](StreamValue& r) {
        r.forEachMember([&](std::string_view, StreamValue& v) {
            if (v.isString()) {
                raw.emplace_back(v.rawString());
                raw.emplace_back(v.stringView());
            } else {
                numbers.push_back(v.asDouble());
            }
        });
    });
    EXPECT_EQ(numbers, (std::vector<double>{2, -0.25}));
    EXPECT_EQ(raw, (std::vector<std::string>{"x\\/y", "x/y", "1,5", "1,5"}));
}

// Rows' numbers read as the whole-text parser reads them, bit for bit: the
// short forms read from their token and the rest alike, at the edges of both.
TEST(JsonStream, ScanRowsNumbersMatchTheParsedValue) {
    std::vector<std::string> tokens = {"0",
                                       "-0",
                                       "7",
                                       "-3",
                                       "123456789012345678",
                                       "-123456789012345678",
                                       "1234567890123456789",
                                       "9223372036854775807",
                                       "-9223372036854775808",
                                       "18446744073709551615",
                                       "0.5",
                                       "-0.0",
                                       "-0.00",
                                       "12.34",
                                       "-1234.56",
                                       "0.1",
                                       "0.3",
                                       "123456789012.345",
                                       "1234567890123.456",
                                       "0.000000000000001",
                                       "0.0000000000000001",
                                       "9007199254740993.0",
                                       "1e5",
                                       "-2.5E-3",
                                       "1.7976931348623157e308"};
    std::uint64_t seed = 12345;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const std::uint64_t r = seed >> 11;
        std::string t = (r & 1) ? "-" : "";
        t += std::to_string(r % 10000000000ull / 100) + "." + std::to_string(10 + r % 90);
        tokens.push_back(t);
    }
    std::string text = R"({"rows":[)";
    for (std::size_t i = 0; i < tokens.size(); ++i)
        text += (i ? ",{\"n\": " : "{\"n\": ") + tokens[i] + " }";
    text += "]}";
    StreamDocument doc(text);
    auto rows = doc.member("rows");
    ASSERT_TRUE(rows);
    const std::string_view keys[] = {"n"};
    std::size_t row = 0;
    rows->scanRows(keys, 1, [&](const RowBatch& b) {
        for (std::size_t r = 0; r < b.rows; ++r, ++row) {
            const Scalar& got = b.at(r, 0).value;
            const Value want = Value::parse(tokens[row]);
            const std::string& t = tokens[row];
            ASSERT_EQ(got.kind, Kind::Number) << t;
            EXPECT_EQ(got.number == Scalar::Number::Float, !want.isInteger()) << t;
            EXPECT_EQ(numberText(got), want.asString()) << t;
            const double g = got.asDouble();
            const double w = want.asDouble();
            EXPECT_EQ(std::bit_cast<std::uint64_t>(g), std::bit_cast<std::uint64_t>(w)) << t;
        }
    });
    EXPECT_EQ(row, tokens.size());
}

TEST(JsonStream, TwoDocumentsOpenAtOnceOnOneThread) {
    StreamDocument a(R"({"v":1})");
    StreamDocument b(R"({"v":2})");
    EXPECT_EQ(a.at("v").asInt32(), 1);
    EXPECT_EQ(b.at("v").asInt32(), 2);
}

} // namespace
} // namespace lumeto::json

namespace lumeto::json {
namespace {

// Every row in order across batches, the members asked for as sent (escaped
// keys too, the last of repeats as a parsed reading keeps), kinds and numbers read once; a fault in
// the text still hands over the rows before it.
TEST(JsonStream, ScanRowsReadsTheKeysOfEveryRowInBatches) {
    std::string text =
        R"({"rows":[{"b":"x\"y","a":1,"\u0061":9},[1],{"a":2.5,"c":{"d":[1]},"b":null})";
    for (int i = 0; i < 20000; ++i)
        text += R"(,{"a":)" + std::to_string(i) + R"(,"b":"t"})";
    text += R"(,{"a":1,"b":tru},{"a":1}]})";
    StreamDocument doc(text);
    auto rows = doc.member("rows");
    ASSERT_TRUE(rows);
    const std::string_view keys[] = {"a", "b"};
    std::vector<std::string> seen;
    std::size_t batches = 0;
    EXPECT_THROW(rows->scanRows(keys, 2,
                                [&](const RowBatch& b) {
                                    ++batches;
                                    for (std::size_t r = 0; r < b.rows; ++r) {
                                        std::string row;
                                        for (std::size_t k = 0; k < 2; ++k) {
                                            const Cell& c = b.at(r, k);
                                            if (!c.present)
                                                row += "-";
                                            else if (c.value.kind == Kind::String)
                                                row += std::string(c.value.text) + "(" +
                                                       std::string(c.raw) + ")";
                                            else if (c.value.kind == Kind::Number)
                                                row += numberText(c.value);
                                            else
                                                row += std::string(kindName(c.value.kind));
                                            row += ";";
                                        }
                                        seen.push_back(row);
                                    }
                                }),
                 SyntaxError);
    ASSERT_EQ(seen.size(), 20003u);
    EXPECT_GT(batches, 1u);
    EXPECT_EQ(seen[0], R"(9;x"y(x\"y);)");
    EXPECT_EQ(seen[1], "-;-;");
    EXPECT_EQ(seen[2], "2.5;JSON null;");
    EXPECT_EQ(seen[3], "0;t(t);");
    EXPECT_EQ(seen[20002], "19999;t(t);");
}

// A row as the feed tests write it: each cell's kind and text, strings as
// decoded and as sent.
std::string rowText(const RowBatch& b, std::size_t r) {
    std::string row;
    for (std::size_t k = 0; k < b.width; ++k) {
        const Cell& c = b.at(r, k);
        if (!c.present)
            row += "-";
        else if (c.value.kind == Kind::String)
            row += std::string(c.value.text) + "(" + std::string(c.raw) + ")";
        else if (c.value.kind == Kind::Number)
            row += numberText(c.value);
        else
            row += std::string(kindName(c.value.kind));
        row += ";";
    }
    return row;
}

struct Fed {
    std::vector<std::string> rows;
    bool stopped = false;
    std::size_t open = 0;
    std::size_t position = 0;
};

const std::string_view kFedKeys[] = {"a", "b"};

// The rows a RowFeed hands on for a text given in steps of `step` bytes, each
// step in a string of its own (the text moves as it grows).
Fed feedRows(const std::string& text, Pieces pieces, std::size_t step,
             std::size_t throwAfter = SIZE_MAX) {
    RowFeed feed(kFedKeys, 2, pieces);
    Fed out;
    for (std::size_t n = std::min(step, text.size());; n = std::min(n + step, text.size())) {
        const std::string soFar = text.substr(0, n);
        feed.feed(
            soFar, [](const std::string&) { return true; },
            [&](const RowBatch& b) {
                if (out.rows.size() >= throwAfter)
                    throw std::runtime_error("recusada");
                for (std::size_t r = 0; r < b.rows; ++r)
                    out.rows.push_back(rowText(b, r));
            });
        if (n == text.size())
            break;
    }
    out.stopped = feed.stopped();
    out.open = feed.open();
    out.position = feed.position();
    return out;
}

// What the whole text's document gives after the rows a feed handed on (all
// of them with none): the rows up to a fault, from the first again when the
// document has to read its whole.
std::vector<std::string> withTheRest(const std::string& text, const Fed* fed) {
    StreamDocument doc(text, {0, 256, 0});
    std::vector<std::string> rows;
    if (fed) {
        if (!doc.resumeRows(fed->open, fed->position))
            return {"<não retomou>"};
        rows = fed->rows;
    }
    try {
        doc.member("data")->get("rows")->scanRows(kFedKeys, 2, [&](const RowBatch& b) {
            if (b.restart)
                rows.clear();
            for (std::size_t r = 0; r < b.rows; ++r)
                rows.push_back(rowText(b, r));
        });
    } catch (const SyntaxError&) {
    }
    return rows;
}

// Pieces read side by side hand on rows the whole text has, in order, and
// leave the feed where the document goes on, wherever the text has a cut
// that is no cut (a row's end inside a string), an escape, a row that is no
// object or a fault; as the serial reading does.
TEST(JsonStream, RowFeedReadsPiecesSideBySideAsItReadsThemAlone) {
    // trap: rows whose strings hold a row's end, where a piece may be cut.
    const auto reply = [](const std::string& middle, bool trap) {
        std::string text = R"({"success":true,"data":{"rows":[)";
        for (int i = 0; i < 3000; ++i) {
            text += i ? "," : "";
            if (i == 1500)
                text += middle;
            else if (trap && i % 97 == 5)
                text += R"({"a":)" + std::to_string(i) + R"(,"b":"x},{\"a\":1},{"})";
            else if (i % 89 == 7)
                text += R"({"b":"A\u00e7o \")" + std::to_string(i) + R"(\"","a":-2.5e3})";
            else if (i % 83 == 3)
                text += "[1]";
            else
                text += R"({"a":)" + std::to_string(i) + R"(,"b":"t","c":{"d":[1]}})";
        }
        return text + "]}}";
    };
    const struct {
        std::string text;
        bool reads; // no cut inside a string: the feed reads to the end
    } cases[] = {
        {reply(R"({"a":1})", false), true},         {reply(R"({"a":1,"b":tru})", false), true},
        {reply(R"({"a":"\u00"})", false), true},    {reply(R"({"a":1})", true), false},
        {reply(R"({"a":1,"b":tru})", true), false},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> whole = withTheRest(c.text, nullptr);
        ASSERT_GE(whole.size(), 1500u);
        for (const std::size_t step : {c.text.size(), std::size_t(1000), std::size_t(7777)}) {
            for (const int helpers : {0, 3}) {
                const Fed fed = feedRows(c.text, {0, 4096, helpers}, step);
                SCOPED_TRACE(::testing::Message() << "step " << step << ", helpers " << helpers);
                if (c.reads) {
                    EXPECT_FALSE(fed.stopped);
                    EXPECT_GE(fed.rows.size(), 1500u);
                }
                // A stopped feed's rows do not count; they are still the text's.
                if (fed.stopped) {
                    ASSERT_LE(fed.rows.size(), whole.size());
                    EXPECT_TRUE(std::equal(fed.rows.begin(), fed.rows.end(), whole.begin()));
                } else {
                    EXPECT_EQ(withTheRest(c.text, &fed), whole);
                }
            }
        }
    }
    // A batch the caller refuses stops the feed, helpers and all.
    EXPECT_TRUE(feedRows(cases[0].text, {0, 4096, 3}, cases[0].text.size(), 500).stopped);
}

// The kernel in use runs on this processor; the portable one is always there.
TEST(JsonStream, TheKernelIsOneThisProcessorRuns) {
    const std::string name = StreamDocument::kernelName();
    EXPECT_TRUE(name == "icelake" || name == "haswell" || name == "westmere" || name == "fallback")
        << name;
    if (const char* wanted = std::getenv("LUMETO_JSON_KERNEL"); wanted && name != wanted)
        GTEST_SKIP() << "this processor has no " << wanted;
}

} // namespace
} // namespace lumeto::json
