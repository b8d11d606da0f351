#include "platform/json/JsonStream.h"

#include "platform/json/JsonWriter.h"

#include <simdjson.h>

#include <charconv>
#include <cstring>
#include <utility>
#include <vector>

namespace lumeto::json {

namespace od = simdjson::ondemand;

static_assert(sizeof(od::value) <= sizeof(StreamValue::Opaque) &&
              std::is_trivially_copyable_v<od::value>);

namespace {

[[noreturn]] void syntax(simdjson::error_code code) {
    throw SyntaxError(std::string("Invalid JSON text: ") + simdjson::error_message(code));
}

template <class T> T check(simdjson::simdjson_result<T>&& r) {
    if (r.error())
        syntax(r.error());
    return std::move(r).value_unsafe();
}

Kind kindOf(od::json_type t) {
    switch (t) {
    case od::json_type::array:
        return Kind::Array;
    case od::json_type::object:
        return Kind::Object;
    case od::json_type::number:
        return Kind::Number;
    case od::json_type::string:
        return Kind::String;
    case od::json_type::boolean:
        return Kind::Boolean;
    case od::json_type::null:
        return Kind::Null;
    }
    return Kind::Null;
}

// The token without what follows it up to the next structural character.
std::string_view trimToken(std::string_view token) {
    while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' ||
                              token.back() == '\r'))
        token.remove_suffix(1);
    return token;
}

// Scratch text for values that are not strings; one read at a time per thread.
std::string& scratch() {
    thread_local std::string s;
    return s;
}

// simdjson 3.0.1 reads a number with a fraction and more than 19 digits
// before it as 0; its token is read again here, as the whole-text parser does.
double floatingValue(od::value& v, const od::number& n) {
    const std::string_view t = trimToken(v.raw_json_token());
    double d = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
    return ec == std::errc() && end == t.data() + t.size() ? d : n.get_double();
}

std::string numberText(od::value& v, od::number n) {
    std::string out;
    switch (n.get_number_type()) {
    case od::number_type::signed_integer:
        appendInteger(out, n.get_int64());
        break;
    case od::number_type::unsigned_integer:
        appendUnsigned(out, n.get_uint64());
        break;
    default:
        appendDouble(out, floatingValue(v, n));
        break;
    }
    return out;
}

Error invalidInteger(std::string_view text) {
    std::string message = "'";
    message.append(text).append("' is not a valid integer value");
    return Error(message, "EConvertError");
}

// The parser of this thread, kept warm between documents: a cold parse spends
// much of its time touching fresh memory.
struct ParserSlot {
    od::parser parser;
    bool busy = false;
};

ParserSlot& threadParser() {
    thread_local ParserSlot slot;
    return slot;
}

} // namespace

struct StreamAccess {
    static od::value& value(StreamValue& v) {
        return *std::launder(reinterpret_cast<od::value*>(v.v_.bytes));
    }
    static StreamValue make(const od::value& v) {
        StreamValue::Opaque o{};
        std::memcpy(o.bytes, static_cast<const void*>(&v), sizeof v);
        return StreamValue(o);
    }
};

struct StreamDocument::Impl {
    std::unique_ptr<od::parser> own; // only when the thread's parser is taken
    ParserSlot* slot = nullptr;
    od::document doc;
    simdjson::error_code failed = simdjson::SUCCESS;
    bool rootRead = false;
    Kind root = Kind::Null;
    // Root members already read by get: finding one again would mean a walk
    // around the whole root, past its large members.
    std::vector<std::pair<std::string, std::optional<Value>>> known;

    ~Impl() {
        if (slot)
            slot->busy = false;
    }
};

StreamDocument::StreamDocument(std::string text) : text_(std::move(text)), impl_(new Impl) {
    text_.reserve(text_.size() + simdjson::SIMDJSON_PADDING);
    od::parser* parser = nullptr;
    ParserSlot& slot = threadParser();
    if (!slot.busy) {
        slot.busy = true;
        impl_->slot = &slot;
        parser = &slot.parser;
    } else {
        impl_->own = std::make_unique<od::parser>();
        parser = impl_->own.get();
    }
    auto doc = parser->iterate(text_.data(), text_.size(), text_.capacity());
    if (doc.error())
        impl_->failed = doc.error(); // told on the first read, so the text is never lost
    else
        impl_->doc = std::move(doc).value_unsafe();
}

StreamDocument::~StreamDocument() = default;

std::string StreamDocument::release() {
    impl_.reset();
    return std::move(text_);
}

Kind StreamDocument::kind() {
    if (impl_->failed)
        syntax(impl_->failed);
    if (!impl_->rootRead) {
        impl_->root = kindOf(check(impl_->doc.type()));
        impl_->rootRead = true;
    }
    return impl_->root;
}

bool StreamDocument::isEmptyObject() {
    if (kind() != Kind::Object)
        return false;
    // Read from the text: asking the parser would move it past the members.
    const std::size_t open = text_.find('{');
    const std::size_t next = text_.find_first_not_of(" \t\r\n", open + 1);
    return next != std::string::npos && text_[next] == '}';
}

std::optional<StreamValue> StreamDocument::member(std::string_view name) {
    if (kind() != Kind::Object)
        return std::nullopt;
    auto r = impl_->doc.find_field_unordered(name);
    if (r.error() == simdjson::NO_SUCH_FIELD)
        return std::nullopt;
    return StreamAccess::make(check(std::move(r)));
}

std::optional<Value> StreamDocument::get(std::string_view name) {
    for (const auto& [n, v] : impl_->known)
        if (n == name)
            return v;
    std::optional<Value> found;
    if (auto v = member(name)) {
        switch (v->kind()) {
        case Kind::Object:
            found = Value::emptyObject();
            break;
        case Kind::Array:
            found = Value::emptyArray();
            break;
        default:
            found = v->toValue();
            break;
        }
    }
    impl_->known.emplace_back(std::string(name), found);
    return found;
}

Value StreamDocument::at(std::string_view name) {
    auto v = get(name);
    if (!v)
        throw notFound(name);
    return *v;
}

Kind StreamValue::kind() {
    return kindOf(check(StreamAccess::value(*this).type()));
}

std::optional<StreamValue> StreamValue::get(std::string_view name) {
    if (kind() != Kind::Object)
        return std::nullopt;
    auto r = StreamAccess::value(*this).find_field_unordered(name);
    if (r.error() == simdjson::NO_SUCH_FIELD)
        return std::nullopt;
    return StreamAccess::make(check(std::move(r)));
}

void StreamValue::forEachElement(FunctionRef<void(StreamValue&)> f) {
    od::array array = check(StreamAccess::value(*this).get_array());
    for (auto element : array) {
        StreamValue v = StreamAccess::make(check(std::move(element)));
        f(v);
    }
}

void StreamValue::forEachMember(FunctionRef<void(std::string_view, StreamValue&)> f) {
    od::object object = check(StreamAccess::value(*this).get_object());
    for (auto member : object) {
        od::field field = check(std::move(member));
        // Names without escapes are read in place; the rest are decoded.
        const char* raw = reinterpret_cast<const char*>(field.key().raw());
        const char* end = raw;
        while (*end != '"' && *end != '\\')
            ++end;
        std::string_view key;
        if (*end == '"')
            key = std::string_view(raw, static_cast<std::size_t>(end - raw));
        else
            key = check(field.unescaped_key());
        StreamValue v = StreamAccess::make(field.value());
        f(key, v);
    }
}

std::string_view StreamValue::rawString() {
    od::value& v = StreamAccess::value(*this);
    const std::string_view token = trimToken(v.raw_json_token());
    if (token.size() < 2 || token.front() != '"')
        return {};
    return token.substr(1, token.size() - 2);
}

std::string_view StreamValue::stringView() {
    od::value& v = StreamAccess::value(*this);
    switch (kind()) {
    case Kind::String: {
        const std::string_view raw = rawString();
        if (raw.find('\\') == std::string_view::npos)
            return raw;
        return check(v.get_string());
    }
    case Kind::Number:
        return scratch() = numberText(v, check(v.get_number()));
    case Kind::Boolean:
        return check(v.get_bool()) ? "true" : "false";
    case Kind::Null:
        return {};
    default:
        throw unsupportedConversion(kindName(kind()), "string");
    }
}

std::string StreamValue::asString() {
    return std::string(stringView());
}

bool StreamValue::asBoolean() {
    return toValue().asBoolean();
}

std::int32_t StreamValue::asInt32() {
    od::value& v = StreamAccess::value(*this);
    switch (kind()) {
    case Kind::Number: {
        const od::number n = check(v.get_number());
        if (n.get_number_type() != od::number_type::signed_integer)
            throw invalidInteger(numberText(v, n));
        const std::int64_t i = n.get_int64();
        if (i < INT32_MIN || i > INT32_MAX)
            throw invalidInteger(numberText(v, n));
        return static_cast<std::int32_t>(i);
    }
    case Kind::Boolean:
        return check(v.get_bool()) ? 1 : 0;
    case Kind::String:
        return toValue().asInt32();
    default:
        throw unsupportedConversion(kindName(kind()), "Integer");
    }
}

double StreamValue::asDouble() {
    od::value& v = StreamAccess::value(*this);
    switch (kind()) {
    case Kind::Number: {
        const od::number n = check(v.get_number());
        switch (n.get_number_type()) {
        case od::number_type::signed_integer:
            return static_cast<double>(n.get_int64());
        case od::number_type::unsigned_integer:
            return static_cast<double>(n.get_uint64());
        default:
            return floatingValue(v, n);
        }
    }
    case Kind::Boolean:
        return check(v.get_bool()) ? 1 : 0;
    case Kind::String:
        return toValue().asDouble();
    default:
        throw unsupportedConversion(kindName(kind()), "Double");
    }
}

Value StreamValue::toValue() {
    od::value& v = StreamAccess::value(*this);
    std::string_view text;
    switch (kind()) {
    case Kind::Object:
        text = check(check(v.get_object()).raw_json());
        break;
    case Kind::Array:
        text = check(check(v.get_array()).raw_json());
        break;
    default:
        text = v.raw_json_token();
        break;
    }
    auto parsed = Value::tryParse(text);
    if (!parsed)
        throw SyntaxError("Invalid JSON text");
    return *parsed;
}

} // namespace lumeto::json
