/*
 * Parses JSON text with simdjson's DOM and reads the result through small value handles: lookup by
 * name, index or path, conversion to scalars, iteration, and writing back to text. Each parse
 * fills one shared Document, and a handle pairs a shared pointer to it with the raw bytes of one
 * simdjson element. A child handle therefore keeps the whole tree alive and no subtree is copied.
 * Access turns those bytes into an element and back, and the reading methods start there before
 * they switch on its type. Conversions that cannot be made throw Error, while lookups returning an
 * optional report a miss as nullopt.
 */
#include "platform/json/JsonValue.h"
#include "platform/format/Text.h"

#include "platform/json/JsonWriter.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <type_traits>

namespace lumeto::json {

namespace dom = simdjson::dom;

struct Value::Document {
    dom::document doc;
};

// Elements and iterators travel through opaque bytes by memcpy, which is defined only for
// trivially copyable types. If a simdjson type outgrows 16 bytes or loses that property, the build
// stops here instead of the copies going wrong at run time.
static_assert(sizeof(dom::element) <= 16 && std::is_trivially_copyable_v<dom::element>);
static_assert(sizeof(dom::object::iterator) <= 16 &&
              std::is_trivially_copyable_v<dom::object::iterator>);
static_assert(sizeof(dom::array::iterator) <= 16 &&
              std::is_trivially_copyable_v<dom::array::iterator>);

// Bridges the opaque storage of the header and simdjson's types.
struct Access {
    // Copies the bytes into a real element rather than casting the storage's address, so alignment
    // and aliasing rules hold. The element points into the document, so it must not outlive the
    // Value's doc_.
    static dom::element element(const Value& v) {
        dom::element e;
        std::memcpy(static_cast<void*>(&e), v.el_.bytes, sizeof e);
        return e;
    }
    // Every Value made from a parsed tree takes a share in its document here; that is what lets a
    // child be used after its parent handle is gone. The zeroed storage leaves the bytes beyond
    // the element defined.
    static Value make(const std::shared_ptr<const Value::Document>& doc, dom::element e) {
        Value::Element el{};
        std::memcpy(el.bytes, static_cast<const void*>(&e), sizeof e);
        return Value(doc, el);
    }
    static const std::shared_ptr<const Value::Document>& doc(const Value& v) { return v.doc_; }
    static std::optional<Value> parse(std::string_view text) {
        // One parser per thread keeps its buffers; each document is separate.
        thread_local dom::parser parser;
        // The tree is written into this document and not into the parser's own, so the next parse
        // on the same thread leaves earlier values intact.
        auto doc = std::make_shared<Value::Document>();
        auto root = parser.parse_into_document(doc->doc, text.data(), text.size());
        // Any fault, empty text included, becomes nullopt; which fault it was is not passed on.
        if (root.error())
            return std::nullopt;
        return make(doc, root.value_unsafe());
    }
};

// Nothing in the bytes records their type: T must be the type toCursor stored, the object iterator
// for Members and the array iterator for Elements.
template <class T> T fromCursor(const detail::Cursor& c) {
    T t;
    std::memcpy(static_cast<void*>(&t), c.bytes, sizeof t);
    return t;
}

template <class T> detail::Cursor toCursor(const T& t) {
    detail::Cursor c{};
    std::memcpy(c.bytes, static_cast<const void*>(&t), sizeof t);
    return c;
}

Error::~Error() = default;

Error notFound(std::string_view name) {
    return Error("Value '" + std::string(name) + "' not found");
}

Error unsupportedConversion(std::string_view kind, std::string_view type) {
    return Error("Conversion from " + std::string(kind) + " to " + std::string(type) +
                 " is not supported");
}

std::string_view kindName(Kind kind) {
    switch (kind) {
    case Kind::Null:
        return "JSON null";
    case Kind::Boolean:
        return "JSON boolean";
    case Kind::Number:
        return "JSON number";
    case Kind::String:
        return "JSON string";
    case Kind::Array:
        return "JSON array";
    case Kind::Object:
        return "JSON object";
    }
    // Reached only by a value outside the enumerators. The switch has no default label, so a
    // compiler can warn when a new Kind is not handled.
    return "JSON value";
}

namespace {

// Call this for number elements only: the default branch takes a double without checking. Large
// integers keep all their digits, because simdjson stores 9223372036854775808, one past the signed
// range, as UINT64 and not as a double.
std::string numberText(dom::element e) {
    std::string out;
    switch (e.type()) {
    case dom::element_type::INT64:
        appendInteger(out, e.get_int64().value_unsafe());
        break;
    case dom::element_type::UINT64:
        appendUnsigned(out, e.get_uint64().value_unsafe());
        break;
    default:
        appendDouble(out, e.get_double().value_unsafe());
        break;
    }
    return out;
}

using ::lumeto::text::trim;

Error invalidInteger(std::string_view text) {
    return Error("'" + std::string(text) + "' is not a valid integer value", "EConvertError");
}

// The whole trimmed text must be one number. "+12" gives 12, the plus being dropped because
// from_chars does not accept it; "12x" fails because ptr stops before the end;
// "9223372036854775808" fails through ec. The message quotes the text as it came, before trimming.
std::int64_t parseInt64(std::string_view text) {
    std::string_view t = trim(text);
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    std::int64_t v = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || ptr != t.data() + t.size())
        throw invalidInteger(text);
    return v;
}

// Follows the same steps as parseInt64. from_chars ignores the locale, so the decimal separator is
// a point whatever the host has set: "1.5" is read and "1,5" fails at the comma.
double parseDouble(std::string_view text) {
    std::string_view t = trim(text);
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    double v = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || ptr != t.data() + t.size())
        throw Error("'" + std::string(text) + "' is not a valid floating point value",
                    "EConvertError");
    return v;
}

// Appends to one string while recursing a level per nested container; the parser's depth limit
// bounds that recursion. Members go out in document order, repeated ones included, although get
// sees only the last of them. The style affects keys and strings alone.
void write(std::string& out, dom::element e, Style style) {
    switch (e.type()) {
    case dom::element_type::OBJECT: {
        out += '{';
        bool first = true;
        // Held by name: the range-for would keep only a reference into the
        // temporary result.
        const dom::object object = e.get_object().value_unsafe();
        for (dom::key_value_pair kv : object) {
            if (!first)
                out += ',';
            first = false;
            appendString(out, kv.key, style);
            out += ':';
            write(out, kv.value, style);
        }
        out += '}';
        break;
    }
    case dom::element_type::ARRAY: {
        out += '[';
        bool first = true;
        const dom::array array = e.get_array().value_unsafe();
        for (dom::element item : array) {
            if (!first)
                out += ',';
            first = false;
            write(out, item, style);
        }
        out += ']';
        break;
    }
    case dom::element_type::STRING:
        appendString(out, e.get_string().value_unsafe(), style);
        break;
    case dom::element_type::BOOL:
        out += e.get_bool().value_unsafe() ? "true" : "false";
        break;
    case dom::element_type::NULL_VALUE:
        out += "null";
        break;
    // Only number types are left at this point, as numberText requires.
    default:
        out += numberText(e);
        break;
    }
}

} // namespace

std::optional<Value> Value::tryParse(std::string_view text) {
    return Access::parse(text);
}

Value Value::parse(std::string_view text) {
    auto v = Access::parse(text);
    if (!v)
        throw Error("Invalid JSON text");
    return *v;
}

// Dereferencing without a check relies on the constant text being valid JSON. Each call parses
// again, so the result owns a document of its own.
Value Value::emptyObject() {
    return *Access::parse("{}");
}

Value Value::emptyArray() {
    return *Access::parse("[]");
}

Kind Value::kind() const {
    switch (Access::element(*this).type()) {
    case dom::element_type::OBJECT:
        return Kind::Object;
    case dom::element_type::ARRAY:
        return Kind::Array;
    case dom::element_type::STRING:
        return Kind::String;
    case dom::element_type::BOOL:
        return Kind::Boolean;
    case dom::element_type::NULL_VALUE:
        return Kind::Null;
    default:
        return Kind::Number;
    }
}

// Decided by how the number was written, not by its value: 5 is an integer, 5.0 is stored as a
// double and is not.
bool Value::isInteger() const {
    const auto t = Access::element(*this).type();
    return t == dom::element_type::INT64 || t == dom::element_type::UINT64;
}

bool Value::isEmptyObject() const {
    return isObject() && size() == 0;
}

std::optional<Value> Value::get(std::string_view name) const {
    const dom::element e = Access::element(*this);
    if (e.type() != dom::element_type::OBJECT)
        return std::nullopt;
    // Exact names; a repeated member keeps its last value, as common readers do.
    std::optional<Value> found;
    const dom::object object = e.get_object().value_unsafe();
    // The loop has to run to the last member: for {"a":1,"a":2} the name "a" gives 2, and stopping
    // at the first match would give 1. A lookup thus costs time in proportion to the object's
    // size.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key() == name)
            found = Access::make(doc_, it.value());
    return found;
}

Value Value::at(std::string_view name) const {
    auto v = get(name);
    if (!v)
        throw notFound(name);
    return *v;
}

// Walks names parted by "." and indexes in brackets. For "rows[1].id", the name "rows" ends at the
// bracket, [1] steps to the second element, the dot asks for a name, and "id" is looked up in that
// element. A missing step empties cur and ends the loop. A member whose own name holds "." or "["
// cannot be reached this way.
std::optional<Value> Value::find(std::string_view path) const {
    std::optional<Value> cur = *this;
    std::size_t i = 0;
    // True at the start and after each dot, so ".a" and "a..b" are refused when a dot arrives
    // while a name is due.
    bool expectName = true;
    while (i < path.size() && cur) {
        if (path[i] == '[') {
            const std::size_t close = path.find(']', i);
            if (close == std::string_view::npos)
                return std::nullopt;
            // An unsigned target makes from_chars refuse "-1", and the end check refuses "1x".
            // Testing the kind and the size before calling element turns a bad index into nullopt,
            // where element would throw.
            std::size_t n = 0;
            const std::string_view digits = path.substr(i + 1, close - i - 1);
            auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
            if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size() ||
                !cur->isArray() || n >= cur->size())
                return std::nullopt;
            cur = cur->element(n);
            i = close + 1;
            expectName = false;
            continue;
        }
        if (path[i] == '.') {
            if (expectName)
                return std::nullopt; // empty member name
            ++i;
            expectName = true;
            continue;
        }
        // Without a further separator find_first_of gives npos, which min cuts down to the end of
        // the path.
        const std::size_t end = std::min(path.find_first_of(".[", i), path.size());
        cur = cur->get(path.substr(i, end - i));
        i = end;
        expectName = false;
    }
    // An empty path also leaves expectName true, hence the second test: it stands for the value
    // itself.
    if (expectName && !path.empty())
        return std::nullopt; // trailing "."
    return cur;
}

Value Value::path(std::string_view p) const {
    auto v = find(p);
    if (!v)
        throw notFound(p);
    return *v;
}

// Scalars and null report 0 just as an empty container does, so isEmptyObject checks the kind as
// well.
std::size_t Value::size() const {
    const dom::element e = Access::element(*this);
    if (e.type() == dom::element_type::OBJECT)
        return e.get_object().value_unsafe().size();
    if (e.type() == dom::element_type::ARRAY)
        return e.get_array().value_unsafe().size();
    return 0;
}

// For any other kind the range holds no value and its begin equals its end, so a loop over it runs
// zero times instead of failing.
Members Value::members() const {
    return Members(isObject() ? std::optional<Value>(*this) : std::nullopt);
}

Elements Value::elements() const {
    return Elements(isArray() ? std::optional<Value>(*this) : std::nullopt);
}

// simdjson's at walks the array from its front, so visiting all elements by index takes quadratic
// time; use elements() for that. A value that is not an array fails like an index out of range,
// with the index in the message, as "[7]".
Value Value::element(std::size_t n) const {
    const dom::element e = Access::element(*this);
    if (e.type() == dom::element_type::ARRAY) {
        auto r = e.get_array().value_unsafe().at(n);
        if (!r.error())
            return Access::make(doc_, r.value_unsafe());
    }
    throw notFound("[" + std::to_string(n) + "]");
}

// Null and containers give an empty string, which a caller cannot tell from "". asString refuses
// containers first but lets null through as empty.
std::string Value::text() const {
    const dom::element e = Access::element(*this);
    switch (e.type()) {
    case dom::element_type::STRING:
        return std::string(e.get_string().value_unsafe());
    case dom::element_type::BOOL:
        return e.get_bool().value_unsafe() ? "true" : "false";
    case dom::element_type::NULL_VALUE:
    case dom::element_type::OBJECT:
    case dom::element_type::ARRAY:
        return {};
    default:
        return numberText(e);
    }
}

// Sets only what differs from a default Scalar: null sets nothing, and a signed integer leaves
// number untouched. Changing those defaults would change what both cases mean to readers.
Scalar Value::scalar() const {
    const dom::element e = Access::element(*this);
    Scalar s;
    switch (e.type()) {
    case dom::element_type::STRING:
        s.kind = Kind::String;
        s.text = e.get_string().value_unsafe();
        break;
    case dom::element_type::BOOL:
        s.kind = Kind::Boolean;
        s.boolean = e.get_bool().value_unsafe();
        break;
    case dom::element_type::NULL_VALUE:
        break;
    case dom::element_type::OBJECT:
        s.kind = Kind::Object;
        break;
    case dom::element_type::ARRAY:
        s.kind = Kind::Array;
        break;
    case dom::element_type::INT64:
        s.kind = Kind::Number;
        s.integer = e.get_int64().value_unsafe();
        break;
    case dom::element_type::UINT64:
        s.kind = Kind::Number;
        s.number = Scalar::Number::Unsigned;
        s.unsignedInteger = e.get_uint64().value_unsafe();
        break;
    default:
        s.kind = Kind::Number;
        s.number = Scalar::Number::Float;
        s.floating = e.get_double().value_unsafe();
        break;
    }
    return s;
}

std::string Value::asString() const {
    if (isObject() || isArray())
        throw unsupportedConversion(kindName(kind()), "string");
    return text();
}

// Strings are matched without regard to ASCII case, then tried as numbers: " TRUE " is true, "0"
// is false, "2.5" is true, and "yes" throws. Null and containers throw too.
bool Value::asBoolean() const {
    const dom::element e = Access::element(*this);
    switch (e.type()) {
    case dom::element_type::BOOL:
        return e.get_bool().value_unsafe();
    case dom::element_type::STRING: {
        const std::string_view t = trim(e.get_string().value_unsafe());
        const std::string lower = text::lowerAscii(t);
        if (lower == "true")
            return true;
        if (lower == "false")
            return false;
        std::optional<double> number;
        // The failure is swallowed so that the caller gets the message about a boolean value
        // below, not the one about a floating point value.
        try {
            number = parseDouble(t);
        } catch (const Error&) {
        }
        if (number)
            return *number != 0;
        throw Error("'" + std::string(t) + "' is not a valid boolean value", "EConvertError");
    }
    case dom::element_type::INT64:
    case dom::element_type::UINT64:
    case dom::element_type::DOUBLE:
        // get_double converts both integer types as well, so one read serves all three cases.
        return e.get_double().value_unsafe() != 0;
    default:
        throw unsupportedConversion(kindName(kind()), "Boolean");
    }
}

std::int64_t Value::asInt64() const {
    const dom::element e = Access::element(*this);
    switch (e.type()) {
    case dom::element_type::INT64:
        return e.get_int64().value_unsafe();
    // UINT64 is used only for values above the signed range, so none can fit. Doubles are refused
    // even when whole, as 5.0 is: nothing is rounded silently.
    case dom::element_type::UINT64:
    case dom::element_type::DOUBLE:
        throw invalidInteger(numberText(e));
    case dom::element_type::STRING:
        return parseInt64(e.get_string().value_unsafe());
    case dom::element_type::BOOL:
        return e.get_bool().value_unsafe() ? 1 : 0;
    default:
        throw unsupportedConversion(kindName(kind()), "Int64");
    }
}

std::int32_t Value::asInt32() const {
    // Checked before asInt64, whose own failure would name the type "Int64" instead of "Integer".
    if (isNull() || isObject() || isArray())
        throw unsupportedConversion(kindName(kind()), "Integer");
    const std::int64_t v = asInt64();
    // Compared while still 64 bits wide, since the cast would quietly change 2147483648 into
    // another number.
    if (v < INT32_MIN || v > INT32_MAX)
        throw invalidInteger(text());
    return static_cast<std::int32_t>(v);
}

double Value::asDouble() const {
    const dom::element e = Access::element(*this);
    switch (e.type()) {
    case dom::element_type::INT64:
    case dom::element_type::UINT64:
    case dom::element_type::DOUBLE:
        // Integers beyond 2^53 may lose their last digits: 9007199254740993 comes back as
        // 9007199254740992.
        return e.get_double().value_unsafe();
    case dom::element_type::STRING:
        return parseDouble(e.get_string().value_unsafe());
    case dom::element_type::BOOL:
        return e.get_bool().value_unsafe() ? 1 : 0;
    default:
        throw unsupportedConversion(kindName(kind()), "Double");
    }
}

// Written from the parsed tree, so the spacing and the number spelling of the source text are not
// kept.
std::string Value::toJson(Style style) const {
    std::string out;
    write(out, Access::element(*this), style);
    return out;
}

// The iterator points back at this Members, which must therefore outlive it; a range-for over a
// temporary keeps that temporary alive for the loop. Without an object the cursor is left unset
// and must not be decoded.
Members::iterator Members::begin() const {
    iterator it;
    it.owner_ = this;
    if (object_)
        it.cursor_ = toCursor(Access::element(*object_).get_object().value_unsafe().begin());
    return it;
}

Members::iterator Members::end() const {
    iterator it;
    it.owner_ = this;
    if (object_)
        it.cursor_ = toCursor(Access::element(*object_).get_object().value_unsafe().end());
    return it;
}

// The value shares the owner's document, so it may be kept after the loop and after the Members is
// gone.
Member Members::iterator::operator*() const {
    const auto it = fromCursor<dom::object::iterator>(cursor_);
    return Member{it.key(), Access::make(Access::doc(*owner_->object_), it.value())};
}

Members::iterator& Members::iterator::operator++() {
    auto it = fromCursor<dom::object::iterator>(cursor_);
    ++it;
    cursor_ = toCursor(it);
    return *this;
}

// The early return also keeps fromCursor away from a cursor that holds no iterator. Only this
// side's owner is looked at, so both iterators must come from the same Members.
bool Members::iterator::operator==(const iterator& o) const {
    if (!owner_ || !owner_->object_)
        return true; // both ends of an empty range
    return !(fromCursor<dom::object::iterator>(cursor_) !=
             fromCursor<dom::object::iterator>(o.cursor_));
}

// Same lifetime rule as Members::begin: the iterator refers to this Elements and is valid only as
// long as it is.
Elements::iterator Elements::begin() const {
    iterator it;
    it.owner_ = this;
    if (array_)
        it.cursor_ = toCursor(Access::element(*array_).get_array().value_unsafe().begin());
    return it;
}

Elements::iterator Elements::end() const {
    iterator it;
    it.owner_ = this;
    if (array_)
        it.cursor_ = toCursor(Access::element(*array_).get_array().value_unsafe().end());
    return it;
}

Value Elements::iterator::operator*() const {
    return Access::make(Access::doc(*owner_->array_), *fromCursor<dom::array::iterator>(cursor_));
}

// The cursor is plain bytes, so a step means decoding the iterator, advancing it and storing it
// again; without the store the loop would stay on one element.
Elements::iterator& Elements::iterator::operator++() {
    auto it = fromCursor<dom::array::iterator>(cursor_);
    ++it;
    cursor_ = toCursor(it);
    return *this;
}

// An empty or default-made range is settled before any cursor is decoded, as in Members.
bool Elements::iterator::operator==(const iterator& o) const {
    if (!owner_ || !owner_->array_)
        return true;
    return !(fromCursor<dom::array::iterator>(cursor_) !=
             fromCursor<dom::array::iterator>(o.cursor_));
}

} // namespace lumeto::json
