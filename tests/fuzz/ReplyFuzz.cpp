/*
 * Takes a Content-Type line and reply bytes through decoding, the client's streamed reading, full
 * parsing and the typed reads built on the parsed value. Each stage works on the decoded body, and
 * the later ones run only if it parses, most of them only for an object. Exceptions are accepted
 * as answers to bad input, whereas a broken invariant aborts.
 */
#include "platform/format/FormatSettings.h"
#include "platform/http/Charset.h"
#include "platform/json/JsonStream.h"
#include "platform/json/JsonValue.h"
#include "tests/fuzz/FuzzTargets.h"
#include "velmora/Velmora.DB.h"
#include "velmora/Velmora.Model.Controller.h"

#include <simdjson.h>

#include <exception>
#include <string>
#include <string_view>

namespace lumeto::fuzz {

namespace {

namespace json = lumeto::json;

bool validUtf8(std::string_view s) {
    return simdjson::validate_utf8(s.data(), s.size());
}

// Parse, write, parse, write: the two texts must agree, in both styles.
void roundTrip(const json::Value& value) {
    // The first writing is the reference, since the input may have had other spacing or escapes.
    // Parsing and writing it again must change nothing.
    const std::string once = value.toJson(json::Style::Utf8);
    require(validUtf8(once), "the writer's text is UTF-8");
    const auto again = json::Value::tryParse(once);
    require(again.has_value(), "the writer's text parses");
    require(again->toJson(json::Style::Utf8) == once, "parse and write are stable");

    const std::string ascii = value.toJson(json::Style::Ascii);
    for (const char c : ascii)
        require(static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 128,
                "the ASCII style writes printable ASCII only");
    require(ascii.find('/') == std::string::npos || ascii.find("\\/") != std::string::npos,
            "the ASCII style escapes the solidus");
    const auto fromAscii = json::Value::tryParse(ascii);
    require(fromAscii.has_value(), "the ASCII text parses");
    // The two styles differ in escaping, so they are compared by parsing the ASCII text and
    // writing it again as UTF-8.
    require(fromAscii->toJson(json::Style::Utf8) == once, "both styles carry the same value");
}

// Swallows exceptions only. A failed require aborts instead of throwing, so a broken invariant
// inside f still stops the run.
template <class F> void tolerate(F&& f) {
    try {
        f();
    } catch (const std::exception&) {
        // Failures with a message are the readers' answer to bad input.
    }
}

// Each conversion has its own tolerate, so text that is no integer, for instance, is still tried
// as a date.
void readEveryWay(const velmora::TValue& v) {
    tolerate([&] { require(validUtf8(v.AsString()), "a field's text is UTF-8"); });
    tolerate([&] { (void)v.AsInteger(); });
    tolerate([&] { (void)v.AsFloat(); });
    tolerate([&] { (void)v.AsDate(); });
    tolerate([&] { (void)v.AsTime(); });
    tolerate([&] { (void)v.AsDateTime(); });
}

} // namespace

int replyReading(const std::uint8_t* data, std::size_t size) {
    static const bool settings = [] {
        FormatSettings::setCurrent(FormatSettings::fromLocaleName("pt_BR"));
        return true;
    }();
    (void)settings;

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t eol = input.find('\n');
    // With no newline the content type is empty and the whole input is taken as the body.
    const std::string_view contentType = eol == std::string_view::npos ? "" : input.substr(0, eol);
    const std::string_view bytes = eol == std::string_view::npos ? input : input.substr(eol + 1);

    const std::string body = http::decodeToUtf8(bytes, http::charsetOf(contentType));
    require(validUtf8(body), "a decoded body is UTF-8");

    // The client's own reading of a body in hand: envelope checks and events.
    {
        velmora::TDB db("http://127.0.0.1:9/velmora/v2/dornave", "admin", "fuzz", "Velmora");
        db.DataLimit = 1;
        db.OnResponse = [](velmora::TDB&, std::int32_t) {};
        db.OnCancelled = [](velmora::TDB&) {};
        tolerate([&] {
            db.ReadStream(body,
                          [](json::StreamDocument& streamed) { (void)streamed.isEmptyObject(); });
        });
        // Holds even when the reading above threw, because tolerate has already absorbed the
        // exception.
        require(db.LastMessage() == body, "LastMessage holds the body");
    }

    const auto reply = json::Value::tryParse(body);
    if (!reply)
        return 0;
    // Runs before the object check, so arrays and plain values are written and parsed again too.
    roundTrip(*reply);
    if (!reply->isObject())
        return 0;

    // The envelope as the reply reader and the connection test read it.
    tolerate([&] { (void)reply->at("success").text(); });
    // The members are read in separate calls, so a missing or mistyped one does not keep the next
    // from being read.
    tolerate([&] { (void)reply->at("status").asInt32(); });
    tolerate([&] { (void)reply->at("count").asInt32(); });
    tolerate([&] { (void)reply->at("message").text(); });
    tolerate([&] {
        const auto datatype = reply->get("datatype");
        if (datatype)
            require(velmora::Capitalize(datatype->text()).size() == datatype->text().size(),
                    "Capitalize keeps the length");
    });
    tolerate([&] {
        velmora::TController controller;
        controller.FromJson(*reply);
        (void)controller.ToJsonString();
    });

    // The rows, walked as the view walks them, then every member read every way.
    tolerate([&] {
        velmora::TResultSet set(reply);
        const auto& attributes = set.Attributes();
        require(set.Count() > 0 || attributes.empty(), "attributes come from a first row");
        int visited = 0;
        while (!set.Eof()) {
            // With no attributes the inner loop reads nothing, so the row itself is fetched
            // instead.
            if (attributes.empty())
                (void)set.Row();
            for (const std::string& a : attributes)
                tolerate([&] { readEveryWay(set.FieldByName(a)); });
            set.Next();
            // Stops a walk that never reaches Eof. With a Count of 3, five steps are allowed and
            // the sixth aborts.
            require(++visited <= set.Count() + 2, "the walk ends");
        }
    });
    tolerate([&] {
        const auto data = reply->get("data");
        if (!data)
            return;
        // Goes through the members of data, the rows in each and the fields in each row. A part of
        // the wrong shape may throw and end this walk, but a failed field conversion does not,
        // since readEveryWay handles its own.
        for (const json::Member m : data->members()) {
            require(validUtf8(m.name), "a member name is UTF-8");
            for (const json::Value row : m.value.elements())
                for (const json::Member field : row.members())
                    readEveryWay(velmora::TValue(row, std::string(field.name)));
        }
    });
    return 0;
}

} // namespace lumeto::fuzz
