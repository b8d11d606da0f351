#include "platform/json/JsonStream.h"

#include "platform/json/JsonStreamKernel.h"
#include "platform/json/JsonWriter.h"

#include <simdjson.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace lumeto::json {

namespace kernel {

Doc::Doc() = default;
Doc::~Doc() = default;

unsigned char* StreamAccess::bytes(StreamValue& v) {
    return v.v_.bytes;
}

StreamValue StreamAccess::make(const Ops* ops, const StreamValue::Opaque& o) {
    return StreamValue(ops, o);
}

void throwSyntax(int parserError) {
    throw SyntaxError(std::string("Invalid JSON text: ") +
                      simdjson::error_message(static_cast<simdjson::error_code>(parserError)));
}

void throwInvalidInteger(const Scalar& number) {
    throw Error("'" + numberText(number) + "' is not a valid integer value", "EConvertError");
}

void throwUnsupported(Kind kind, const char* type) {
    throw unsupportedConversion(kindName(kind), type);
}

std::string_view scratchNumberText(const Scalar& number) {
    thread_local std::string s;
    return s = numberText(number);
}

namespace {

// Whether the running processor has the instructions the kernel uses.
bool supported(const Ops& ops) {
    const auto* impl = simdjson::get_available_implementations()[ops.name];
    return impl && impl->supported_by_runtime_system();
}

// The best kernel this processor runs, chosen once; LUMETO_JSON_KERNEL names
// another one the processor has (to compare them).
const Ops& chosen() {
    static const Ops* const ops = [] {
        const Ops* const all[] = {
#ifdef LUMETO_JSON_X86_KERNELS
            &icelakeOps,
            &haswellOps,
            &westmereOps,
#endif
            &fallbackOps,
        };
        const char* wanted = std::getenv("LUMETO_JSON_KERNEL");
        for (const Ops* o : all)
            if (wanted && *wanted && std::string_view(wanted) == o->name && supported(*o))
                return o;
        for (const Ops* o : all)
            if (supported(*o))
                return o;
        return &fallbackOps;
    }();
    return *ops;
}

} // namespace
} // namespace kernel

using kernel::StreamAccess;

SyntaxError::SyntaxError(const std::string& message) : Error(message) {}
SyntaxError::~SyntaxError() = default;

double Scalar::asDouble() const {
    switch (number) {
    case Number::Integer:
        return static_cast<double>(integer);
    case Number::Unsigned:
        return static_cast<double>(unsignedInteger);
    case Number::Float:
        break;
    }
    return floating;
}

std::string numberText(const Scalar& n) {
    std::string out;
    switch (n.number) {
    case Scalar::Number::Integer:
        appendInteger(out, n.integer);
        break;
    case Scalar::Number::Unsigned:
        appendUnsigned(out, n.unsignedInteger);
        break;
    case Scalar::Number::Float:
        appendDouble(out, n.floating);
        break;
    }
    return out;
}

struct StreamDocument::Impl {
    const kernel::Ops* ops = nullptr;
    std::unique_ptr<kernel::Doc> doc;
    // Root members already read by get: finding one again would mean a walk
    // around the whole root, past its large members.
    std::vector<std::pair<std::string, std::optional<Value>>> known;
};

StreamDocument::StreamDocument(std::string text) : text_(std::move(text)), impl_(new Impl) {
    text_.reserve(text_.size() + kernel::kPadding);
    impl_->ops = &kernel::chosen();
    impl_->doc.reset(impl_->ops->open(text_.data(), text_.size(), text_.capacity()));
}

StreamDocument::~StreamDocument() = default;

const char* StreamDocument::kernelName() {
    return kernel::chosen().name;
}

void StreamDocument::releaseParser() {
    kernel::chosen().releaseParser();
}

std::string StreamDocument::release() {
    impl_.reset();
    return std::move(text_);
}

Kind StreamDocument::kind() {
    return impl_->ops->docKind(*impl_->doc);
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
    StreamValue::Opaque out{};
    if (!impl_->ops->docMember(*impl_->doc, name, out))
        return std::nullopt;
    return StreamAccess::make(impl_->ops, out);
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
    return ops_->kind(*this);
}

std::optional<StreamValue> StreamValue::get(std::string_view name) {
    if (kind() != Kind::Object)
        return std::nullopt;
    Opaque out{};
    if (!ops_->get(*this, name, out))
        return std::nullopt;
    return StreamValue(ops_, out);
}

void StreamValue::forEachElement(FunctionRef<void(StreamValue&)> f) {
    ops_->forEachElement(*this, f);
}

void StreamValue::forEachMember(FunctionRef<void(std::string_view, StreamValue&)> f) {
    ops_->forEachMember(*this, f);
}

std::string_view StreamValue::rawString() {
    return ops_->rawString(*this);
}

std::string_view StreamValue::stringView() {
    return ops_->stringView(*this);
}

std::string StreamValue::asString() {
    return std::string(stringView());
}

bool StreamValue::asBoolean() {
    return toValue().asBoolean();
}

std::int32_t StreamValue::asInt32() {
    if (kind() == Kind::String)
        return toValue().asInt32();
    return ops_->asInt32(*this);
}

double StreamValue::asDouble() {
    if (kind() == Kind::String)
        return toValue().asDouble();
    return ops_->asDouble(*this);
}

Value StreamValue::toValue() {
    auto parsed = Value::tryParse(ops_->rawJson(*this));
    if (!parsed)
        throw SyntaxError("Invalid JSON text");
    return *parsed;
}

void StreamValue::scanRows(const std::string_view* keys, std::size_t keyCount,
                           FunctionRef<void(const RowBatch&)> batch) {
    // Batches small enough to stay in the cache.
    const std::size_t rows = std::max<std::size_t>(1, 16384 / std::max<std::size_t>(keyCount, 1));
    std::vector<Cell> cells(rows * std::max<std::size_t>(keyCount, 1));
    ops_->scanRows(*this, keys, keyCount, cells.data(), rows, batch);
}

} // namespace lumeto::json
