#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace lumeto::demo {

// Where generated JSON text goes, piece by piece.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void write(std::string_view text) = 0;
};

class StringSink : public Sink {
public:
    void write(std::string_view text) override { text_.append(text); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

class StreamSink : public Sink {
public:
    explicit StreamSink(std::ostream& os) : os_(os) {}
    void write(std::string_view text) override {
        os_.write(text.data(), static_cast<std::streamsize>(text.size()));
    }

private:
    std::ostream& os_;
};

// Appends compact, pure-ASCII JSON tokens to a text buffer: the client reads
// replies as US-ASCII, so every other character goes out as a \u escape.
class JsonOut {
public:
    explicit JsonOut(std::string& buffer) : buf_(buffer) {}

    JsonOut& raw(std::string_view text) {
        buf_.append(text);
        return *this;
    }
    // A UTF-8 text as a JSON string; invalid bytes become U+FFFD.
    JsonOut& string(std::string_view utf8);
    // "name": (a member name followed by its colon).
    JsonOut& key(std::string_view name);
    JsonOut& integer(std::int64_t value);
    // An amount held in cents, as a JSON number with two decimals.
    JsonOut& cents(std::int64_t value);
    // A number rounded to the given decimals.
    JsonOut& number(double value, int decimals);
    JsonOut& boolean(bool value) { return raw(value ? "true" : "false"); }

private:
    std::string& buf_;
};

} // namespace lumeto::demo
