// The stream reader's work for one parser kernel. Included by one file per
// kernel, which names it first:
//   LUMETO_JSON_KERNEL      simdjson's implementation (fallback, haswell...)
//   LUMETO_JSON_KERNEL_OPS  the table of operations it fills
// Everything here lives in that kernel's namespace; the standard headers were
// included before, so none of their code is built for the kernel's
// instructions.

#include "platform/json/JsonWriter.h"

#include <simdjson.h>

namespace lumeto::json::kernel {

extern const Ops LUMETO_JSON_KERNEL_OPS;

namespace LUMETO_JSON_KERNEL {

namespace od = simdjson::LUMETO_JSON_KERNEL::ondemand;

static_assert(sizeof(od::value) <= sizeof(StreamValue::Opaque) &&
              std::is_trivially_copyable_v<od::value>);
static_assert(kPadding >= simdjson::SIMDJSON_PADDING);

[[noreturn]] void syntax(simdjson::error_code code) {
    throwSyntax(static_cast<int>(code));
}

template <class T> T check(simdjson::simdjson_result<T>&& r) {
    if (r.error())
        syntax(r.error());
    return std::move(r).value_unsafe();
}

od::value& valueOf(StreamValue& v) {
    return *std::launder(reinterpret_cast<od::value*>(StreamAccess::bytes(v)));
}

StreamValue::Opaque opaqueOf(const od::value& v) {
    StreamValue::Opaque o{};
    std::memcpy(o.bytes, static_cast<const void*>(&v), sizeof v);
    return o;
}

StreamValue make(const od::value& v) {
    return StreamAccess::make(&LUMETO_JSON_KERNEL_OPS, opaqueOf(v));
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

// simdjson 3.0.1 reads a number with a fraction and more than 19 digits
// before it as 0; only a 0 is read again from its token, as the whole-text
// parser reads it.
double floatingValue(od::value& v, const od::number& n) {
    const double read = n.get_double();
    if (read != 0)
        return read;
    const std::string_view t = trimToken(v.raw_json_token());
    double d = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
    return ec == std::errc() && end == t.data() + t.size() ? d : read;
}

Scalar numberOf(od::value& v) {
    const od::number n = check(v.get_number());
    Scalar s;
    s.kind = Kind::Number;
    switch (n.get_number_type()) {
    case od::number_type::signed_integer:
        s.integer = n.get_int64();
        break;
    case od::number_type::unsigned_integer:
        s.number = Scalar::Number::Unsigned;
        s.unsignedInteger = n.get_uint64();
        break;
    default:
        s.number = Scalar::Number::Float;
        s.floating = floatingValue(v, n);
        break;
    }
    return s;
}

// The parser of this thread, kept warm between documents: a cold parse spends
// much of its time touching fresh memory.
struct ParserSlot {
    std::unique_ptr<od::parser> parser;
    bool busy = false;
};

ParserSlot& threadParser() {
    thread_local ParserSlot slot;
    return slot;
}

struct KernelDoc : Doc {
    std::unique_ptr<od::parser> own; // only when the thread's parser is taken
    ParserSlot* slot = nullptr;
    od::document doc;
    simdjson::error_code failed = simdjson::SUCCESS;

    ~KernelDoc() override {
        if (slot)
            slot->busy = false;
    }
};

Doc* iterate(std::unique_ptr<KernelDoc> d, od::parser& parser, const char* data, std::size_t size,
             std::size_t capacity) {
    auto doc = parser.iterate(data, size, capacity);
    if (doc.error())
        d->failed = doc.error(); // told on the first read, so the text is never lost
    else
        d->doc = std::move(doc).value_unsafe();
    return d.release();
}

Doc* open(const char* data, std::size_t size, std::size_t capacity, bool shared) {
    auto d = std::make_unique<KernelDoc>();
    od::parser* parser = nullptr;
    if (shared) {
        ParserSlot& slot = threadParser();
        if (!slot.busy) {
            if (!slot.parser)
                slot.parser = std::make_unique<od::parser>();
            slot.busy = true;
            d->slot = &slot;
            parser = slot.parser.get();
        }
    }
    if (!parser) {
        d->own = std::make_unique<od::parser>();
        parser = d->own.get();
    }
    return iterate(std::move(d), *parser, data, size, capacity);
}

struct KernelParser : Parser {
    od::parser parser;
};

Parser* newParser() {
    return new KernelParser;
}

void reserve(Parser& base, std::size_t capacity) {
    auto& p = static_cast<KernelParser&>(base);
    if (p.parser.capacity() < capacity && p.parser.allocate(capacity) != simdjson::SUCCESS)
        throwNoMemory();
}

Doc* openWith(Parser& base, const char* data, std::size_t size, std::size_t capacity) {
    return iterate(std::make_unique<KernelDoc>(), static_cast<KernelParser&>(base).parser, data,
                   size, capacity);
}

void releaseParser() {
    ParserSlot& slot = threadParser();
    if (!slot.busy)
        slot.parser.reset();
}

Kind docKind(Doc& base) {
    auto& d = static_cast<KernelDoc&>(base);
    if (d.failed)
        syntax(d.failed);
    if (!d.rootRead) {
        d.root = kindOf(check(d.doc.type()));
        d.rootRead = true;
    }
    return d.root;
}

void docRoot(Doc& base, StreamValue::Opaque& out) {
    auto& d = static_cast<KernelDoc&>(base);
    if (d.failed)
        syntax(d.failed);
    out = opaqueOf(check(d.doc.get_value()));
}

bool docAtEnd(Doc& base) {
    // Past the end there is no location.
    return static_cast<KernelDoc&>(base).doc.current_location().error() != simdjson::SUCCESS;
}

bool docMember(Doc& base, std::string_view name, StreamValue::Opaque& out) {
    auto& d = static_cast<KernelDoc&>(base);
    auto r = d.doc.find_field_unordered(name);
    if (r.error() == simdjson::NO_SUCH_FIELD)
        return false;
    out = opaqueOf(check(std::move(r)));
    return true;
}

Kind kind(StreamValue& v) {
    return kindOf(check(valueOf(v).type()));
}

bool get(StreamValue& v, std::string_view name, StreamValue::Opaque& out) {
    auto r = valueOf(v).find_field_unordered(name);
    if (r.error() == simdjson::NO_SUCH_FIELD)
        return false;
    out = opaqueOf(check(std::move(r)));
    return true;
}

void forEachElement(StreamValue& v, FunctionRef<void(StreamValue&)> f) {
    od::array array = check(valueOf(v).get_array());
    for (auto element : array) {
        StreamValue e = make(check(std::move(element)));
        f(e);
    }
}

// A key without escapes is read in place; the rest are decoded.
std::string_view keyOf(od::field& field) {
    const char* raw = reinterpret_cast<const char*>(field.key().raw());
    const char* end = raw;
    while (*end != '"' && *end != '\\')
        ++end;
    if (*end == '"')
        return std::string_view(raw, static_cast<std::size_t>(end - raw));
    return check(field.unescaped_key());
}

void forEachMember(StreamValue& v, FunctionRef<void(std::string_view, StreamValue&)> f) {
    od::object object = check(valueOf(v).get_object());
    for (auto member : object) {
        od::field field = check(std::move(member));
        const std::string_view key = keyOf(field);
        StreamValue m = make(field.value());
        f(key, m);
    }
}

std::string_view rawStringOf(od::value& v) {
    const std::string_view token = trimToken(v.raw_json_token());
    if (token.size() < 2 || token.front() != '"')
        return {};
    return token.substr(1, token.size() - 2);
}

std::string_view rawString(StreamValue& v) {
    return rawStringOf(valueOf(v));
}

std::string_view stringView(StreamValue& sv) {
    od::value& v = valueOf(sv);
    switch (kindOf(check(v.type()))) {
    case Kind::String: {
        const std::string_view raw = rawStringOf(v);
        if (raw.find('\\') == std::string_view::npos)
            return raw;
        return check(v.get_string());
    }
    case Kind::Number:
        return scratchNumberText(numberOf(v));
    case Kind::Boolean:
        return check(v.get_bool()) ? "true" : "false";
    case Kind::Null:
        return {};
    default:
        throwUnsupported(kind(sv), "string");
    }
}

std::int32_t asInt32(StreamValue& sv) {
    od::value& v = valueOf(sv);
    switch (kindOf(check(v.type()))) {
    case Kind::Number: {
        const Scalar n = numberOf(v);
        if (n.number != Scalar::Number::Integer || n.integer < INT32_MIN || n.integer > INT32_MAX)
            throwInvalidInteger(n);
        return static_cast<std::int32_t>(n.integer);
    }
    case Kind::Boolean:
        return check(v.get_bool()) ? 1 : 0;
    default:
        throwUnsupported(kind(sv), "Integer");
    }
}

double asDouble(StreamValue& sv) {
    od::value& v = valueOf(sv);
    switch (kindOf(check(v.type()))) {
    case Kind::Number:
        return numberOf(v).asDouble();
    case Kind::Boolean:
        return check(v.get_bool()) ? 1 : 0;
    default:
        throwUnsupported(kind(sv), "Double");
    }
}

std::string_view rawJson(StreamValue& sv) {
    od::value& v = valueOf(sv);
    switch (kindOf(check(v.type()))) {
    case Kind::Object:
        return check(check(v.get_object()).raw_json());
    case Kind::Array:
        return check(check(v.get_array()).raw_json());
    default:
        return v.raw_json_token();
    }
}

// The common numbers of a reply, read straight from their token: integers of
// up to 18 digits and decimals of up to 15 digits without an exponent. A
// decimal of that size is its digits divided by an exact power of ten, which
// the division rounds as a full conversion would. Anything else (and -0,
// which simdjson reads as a floating zero) is left to simdjson.
bool plainNumber(std::string_view token, Scalar& out) {
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = token.data();
    const char* const end = p + token.size();
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    const char* const digits = p;
    std::uint64_t m = 0;
    while (p < end && static_cast<unsigned char>(*p - '0') < 10)
        m = m * 10 + static_cast<unsigned>(*p++ - '0');
    const std::size_t whole = static_cast<std::size_t>(p - digits);
    if (whole == 0 || whole > 18 || (whole > 1 && *digits == '0'))
        return false;
    std::size_t fraction = 0;
    const bool point = p < end && *p == '.';
    if (point) {
        const char* const first = ++p;
        while (p < end && static_cast<unsigned char>(*p - '0') < 10)
            m = m * 10 + static_cast<unsigned>(*p++ - '0');
        fraction = static_cast<std::size_t>(p - first);
        if (fraction == 0 || whole + fraction > 15)
            return false;
    }
    for (const char* q = p; q < end; ++q)
        if (*q != ' ' && *q != '\t' && *q != '\n' && *q != '\r')
            return false;
    Scalar s;
    s.kind = Kind::Number;
    if (point) {
        s.number = Scalar::Number::Float;
        const double d = static_cast<double>(m) / kTens[fraction];
        s.floating = negative ? -d : d;
    } else {
        if (negative && m == 0)
            return false;
        const auto i = static_cast<std::int64_t>(m);
        s.integer = negative ? -i : i;
    }
    out = s;
    return true;
}

// One row's member into its cell: the kind read once, a number parsed once.
void readCell(od::value v, Cell& cell) {
    cell.present = true;
    switch (check(v.type())) {
    case od::json_type::string: {
        cell.value.kind = Kind::String;
        cell.raw = rawStringOf(v);
        cell.escaped = std::memchr(cell.raw.data(), '\\', cell.raw.size()) != nullptr;
        cell.value.text = cell.escaped ? check(v.get_string()) : cell.raw;
        return;
    }
    case od::json_type::number:
        if (!plainNumber(v.raw_json_token(), cell.value))
            cell.value = numberOf(v);
        return;
    case od::json_type::boolean:
        cell.value.kind = Kind::Boolean;
        cell.value.boolean = check(v.get_bool());
        return;
    case od::json_type::null:
        // is_null checks the literal; a bad one is a fault in the text.
        if (!check(v.is_null()))
            syntax(simdjson::N_ATOM_ERROR);
        cell.value.kind = Kind::Null;
        return;
    case od::json_type::object:
        cell.value.kind = Kind::Object;
        return;
    case od::json_type::array:
        cell.value.kind = Kind::Array;
        return;
    }
}

// Whether a key as sent (its raw text, up to the closing quote) is target.
simdjson_really_inline bool keyIs(const char* raw, std::string_view target) {
    for (std::size_t i = 0; i < target.size(); ++i)
        if (raw[i] != target[i])
            return false;
    return raw[target.size()] == '"';
}

// The slot of a key among the keys asked for, count when none: the guess
// first (the slot this member had in the row before), as rows usually list
// their members in one order.
std::size_t slotOf(od::field& field, const std::string_view* keys, std::size_t count,
                   std::size_t guess) {
    const char* raw = reinterpret_cast<const char*>(field.key().raw());
    if (guess < count && keyIs(raw, keys[guess]))
        return guess;
    for (std::size_t s = 0; s < count; ++s)
        if (s != guess && keyIs(raw, keys[s]))
            return s;
    // A key written with escapes still names its member.
    const char* end = raw;
    while (*end != '"' && *end != '\\')
        ++end;
    if (*end == '"')
        return count;
    const std::string_view unescaped = check(field.unescaped_key());
    for (std::size_t s = 0; s < count; ++s)
        if (unescaped == keys[s])
            return s;
    return count;
}

void scanRows(StreamValue& sv, const std::string_view* keys, std::size_t count, Cell* cells,
              std::size_t batchRows, FunctionRef<void(const RowBatch&)> batch,
              const char** failedAt) {
    od::array array = check(valueOf(sv).get_array());
    RowBatch b{cells, 0, count};
    const char* start = nullptr; // of the row being read
    // The slot each member position had in the row before.
    constexpr std::size_t kLearned = 64;
    std::size_t order[kLearned];
    for (std::size_t i = 0; i < kLearned; ++i)
        order[i] = i;
    try {
        for (auto element : array) {
            Cell* row = cells + b.rows * count;
            // Only whether a member came is reset: a cell's other parts are
            // set with its kind.
            for (std::size_t s = 0; s < count; ++s)
                row[s].present = false;
            start = nullptr;
            od::value value = check(std::move(element));
            start = value.raw_json_token().data();
            if (check(value.type()) == od::json_type::object) {
                std::size_t position = 0;
                for (auto member : check(value.get_object())) {
                    od::field field = check(std::move(member));
                    const std::size_t guess = position < kLearned ? order[position] : count;
                    const std::size_t s = slotOf(field, keys, count, guess);
                    if (position < kLearned)
                        order[position] = s;
                    ++position;
                    if (s == count)
                        continue; // a member no one asked for
                    // A repeat replaces what came before, as the parsed reading keeps the last.
                    readCell(field.value(), row[s]);
                }
            }
            if (++b.rows == batchRows) {
                batch(b);
                b.rows = 0;
            }
        }
    } catch (const SyntaxError&) {
        if (b.rows > 0)
            batch(b);
        // Told where the row that failed starts, the caller may read it again.
        if (!failedAt || !start)
            throw;
        *failedAt = start;
        return;
    }
    if (b.rows > 0)
        batch(b);
}

} // namespace LUMETO_JSON_KERNEL

const Ops LUMETO_JSON_KERNEL_OPS = {
    SIMDJSON_STRINGIFY(LUMETO_JSON_KERNEL),
    &LUMETO_JSON_KERNEL::open,
    &LUMETO_JSON_KERNEL::newParser,
    &LUMETO_JSON_KERNEL::reserve,
    &LUMETO_JSON_KERNEL::openWith,
    &LUMETO_JSON_KERNEL::releaseParser,
    &LUMETO_JSON_KERNEL::docKind,
    &LUMETO_JSON_KERNEL::docRoot,
    &LUMETO_JSON_KERNEL::docAtEnd,
    &LUMETO_JSON_KERNEL::docMember,
    &LUMETO_JSON_KERNEL::kind,
    &LUMETO_JSON_KERNEL::get,
    &LUMETO_JSON_KERNEL::forEachElement,
    &LUMETO_JSON_KERNEL::forEachMember,
    &LUMETO_JSON_KERNEL::rawString,
    &LUMETO_JSON_KERNEL::stringView,
    &LUMETO_JSON_KERNEL::asInt32,
    &LUMETO_JSON_KERNEL::asDouble,
    &LUMETO_JSON_KERNEL::rawJson,
    &LUMETO_JSON_KERNEL::scanRows,
};

} // namespace lumeto::json::kernel
