#pragma once

#include "platform/json/JsonError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lumeto::json {

enum class Kind { Null, Boolean, Number, String, Array, Object };

// Name of a kind as failure messages show it ("JSON null", "JSON object"...).
std::string_view kindName(Kind kind);

enum class Style {
    Ascii, // \uXXXX for every char < 32 or > 127 and "/" as "\/": bodies sent to the service
    Utf8,  // the escapes JSON requires, and C1 and bidirectional controls: text for people
    Reply, // Ascii as the data service writes replies: lowercase hex, \n \r \t short, DEL escaped
};

// A scalar as the parser read it: the unescaped text of a string (valid while
// its document lives), a number as the number it is.
struct Scalar {
    enum class Number : std::uint8_t { Integer, Unsigned, Float };
    Kind kind = Kind::Null; // Array and Object stand for a value that is not a scalar
    Number number = Number::Integer;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    double floating = 0;
    std::string_view text; // String only

    // The number as a double (Integer, Unsigned and Float alike).
    double asDouble() const;
};

// The text a number reads as ("12", "2.5"): what asString gives for it.
std::string numberText(const Scalar& number);

class Members;
class Elements;

// A read-only JSON value. The root value owns its parsed document; a value
// taken from inside it shares that ownership, so any value stays valid on its
// own and copies are cheap.
class Value {
public:
    // Parses UTF-8 text; nullopt when it is not JSON.
    static std::optional<Value> tryParse(std::string_view text);
    // As tryParse, but throws Error when the text is not JSON.
    static Value parse(std::string_view text);
    static Value emptyObject();
    static Value emptyArray();

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }
    bool isObject() const { return kind() == Kind::Object; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isString() const { return kind() == Kind::String; }
    // A number without fraction or exponent, within 64 bits.
    bool isInteger() const;
    // An object without members.
    bool isEmptyObject() const;
    // The value as a scalar (kind Array or Object for the others); its text
    // is valid while this value lives.
    Scalar scalar() const;

    // Member of an object by exact name (the last one when repeated);
    // nullopt when missing or when this is not an object.
    std::optional<Value> get(std::string_view name) const;
    // As get, but throws "Value 'name' not found".
    Value at(std::string_view name) const;
    // Path of member names joined by "." and array positions "[n]", e.g.
    // "data.rows[0].id"; a plain member name is the common case.
    std::optional<Value> find(std::string_view path) const;
    // As find, but throws "Value 'path' not found".
    Value path(std::string_view path) const;

    // Members of an object or elements of an array (0 for scalars).
    std::size_t size() const;
    // Members in their order; empty for anything but an object.
    Members members() const;
    // Elements in their order; empty for anything but an array.
    Elements elements() const;
    // Element n of an array; throws "Value '[n]' not found" outside it.
    Value element(std::size_t n) const;

    // The text the reply readers compare: a string's text, a number's text,
    // "true"/"false", and "" for null, objects and arrays.
    std::string text() const;

    // Typed reads. Strings and numbers convert both ways where the text
    // allows it; true/false read as 1/0; null and containers fail.
    std::string asString() const; // null gives ""
    bool asBoolean() const;       // JSON true/false, "true"/"false", or a number (non-zero is true)
    std::int32_t asInt32() const;
    std::int64_t asInt64() const;
    double asDouble() const; // "." is the decimal point, whatever the user's locale

    // Compact JSON text.
    std::string toJson(Style style = Style::Utf8) const;

private:
    friend class Members;
    friend class Elements;
    friend struct Access;
    struct Document;
    // A simdjson DOM element, kept opaque so that users need not include simdjson.
    struct Element {
        alignas(8) unsigned char bytes[16];
    };
    Value(std::shared_ptr<const Document> doc, const Element& el) : doc_(std::move(doc)), el_(el) {}
    std::shared_ptr<const Document> doc_;
    Element el_;
};

struct Member {
    std::string_view name; // valid while the value's document lives
    Value value;
};

namespace detail {
// Storage for a simdjson iterator, kept opaque like Value's element.
struct Cursor {
    alignas(8) unsigned char bytes[16];
};
} // namespace detail

// Range over the members of an object, in their order. Iterators are valid
// while the range lives.
class Members {
public:
    class iterator {
    public:
        Member operator*() const;
        iterator& operator++();
        bool operator==(const iterator& o) const;
        bool operator!=(const iterator& o) const { return !(*this == o); }

    private:
        friend class Members;
        const Members* owner_ = nullptr;
        detail::Cursor cursor_{};
    };
    iterator begin() const;
    iterator end() const;

private:
    friend class Value;
    explicit Members(std::optional<Value> object) : object_(std::move(object)) {}
    std::optional<Value> object_;
};

// Range over the elements of an array, in their order.
class Elements {
public:
    class iterator {
    public:
        Value operator*() const;
        iterator& operator++();
        bool operator==(const iterator& o) const;
        bool operator!=(const iterator& o) const { return !(*this == o); }

    private:
        friend class Elements;
        const Elements* owner_ = nullptr;
        detail::Cursor cursor_{};
    };
    iterator begin() const;
    iterator end() const;

private:
    friend class Value;
    explicit Elements(std::optional<Value> array) : array_(std::move(array)) {}
    std::optional<Value> array_;
};

} // namespace lumeto::json
