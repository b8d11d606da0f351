#pragma once

#include "platform/json/JsonError.h"
#include "platform/json/JsonValue.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace lumeto::json {

// The text turned out not to be JSON while a stream was being read.
class SyntaxError : public Error {
public:
    explicit SyntaxError(const std::string& message);
    ~SyntaxError() override;
    SyntaxError(const SyntaxError&) = default;
    SyntaxError& operator=(const SyntaxError&) = default;
};

// A non-owning callable, so a callback per row costs no allocation.
template <class Signature> class FunctionRef;
template <class R, class... A> class FunctionRef<R(A...)> {
public:
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef>)
        FunctionRef(F&& f) // NOLINT: implicit, as a lambda argument
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* o, A... a) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...);
          }) {}
    R operator()(A... a) const { return call_(object_, std::forward<A>(a)...); }

private:
    void* object_;
    R (*call_)(void*, A...);
};

// How a large text is read: from size `from` on, its rows in pieces of about
// `size` bytes when its shape allows it, so no index of the whole text is
// built. Pieces small enough that their parser stays small and in the cache;
// tests read small texts that way.
struct Pieces {
    std::size_t from = 8 * 1024 * 1024;
    std::size_t size = 1024 * 1024;
    // Threads that read pieces beside the caller's when several have come
    // at once (a RowFeed's): -1 as many as the processor spares, 0 none.
    int helpers = -1;
};

class StreamDocument;
namespace kernel {
struct Ops;
struct StreamAccess;
} // namespace kernel

// One member of a row read by StreamValue::scanRows; raw and escaped are set
// for strings only.
struct Cell {
    bool present = false; // false: the row has no such member
    bool escaped = false; // a string whose raw form holds escapes
    Scalar value;
    std::string_view raw; // a string as sent, between its quotes; empty otherwise
};

// Rows read by scanRows: width cells per row, in the order of the keys asked for.
struct RowBatch {
    const Cell* cells = nullptr;
    std::size_t rows = 0;
    std::size_t width = 0;
    // The rows start again from the first: what came in earlier batches no
    // longer counts (a large text read in pieces turned out to need a
    // reading of its whole).
    bool restart = false;
    // The texts of earlier batches are gone (read from a buffer of their
    // own): a view kept from them no longer holds.
    bool moved = false;
    const Cell& at(std::size_t row, std::size_t column) const {
        return cells[row * width + column];
    }
};

// One value of a stream, read in place. It is valid until the stream moves
// past it: read a value once, in document order. Scalar reads convert as
// Value's do, with the same failures.
class StreamValue {
public:
    Kind kind();
    bool isString() { return kind() == Kind::String; }

    // Member of an object by exact name (the first when repeated); nullopt
    // when missing. Members before it are skipped.
    std::optional<StreamValue> get(std::string_view name);
    // Elements of an array in order; the callback reads each before the next.
    void forEachElement(FunctionRef<void(StreamValue&)> f);
    // Members of an object in order; key is the unescaped name.
    void forEachMember(FunctionRef<void(std::string_view key, StreamValue&)> f);

    // The text asString gives, without a copy for a string without escapes
    // (valid while the document lives); for other kinds valid until the next read.
    std::string_view stringView();
    // A string as sent, between its quotes, escapes not decoded: the same
    // text always stands for the same value. Empty view for other kinds.
    std::string_view rawString();
    std::string asString();
    bool asBoolean();
    std::int32_t asInt32();
    double asDouble();
    // The value as a parsed Value (for scalars and small parts).
    Value toValue();

    // Reads an array of row objects in one pass: of each row only the members
    // named by keys (as sent, escapes matched too; the last one counts),
    // each value's kind and number read once. A row that is not an object has
    // no member. The rows go to the callback in batches of complete rows, in
    // order, valid until it returns; when the text turns out not to be JSON,
    // the rows before the fault still go to the callback before the failure.
    // The rows of a large reply are read piece by piece, so no index of the
    // whole text is built.
    void scanRows(const std::string_view* keys, std::size_t keyCount,
                  FunctionRef<void(const RowBatch&)> batch);

    struct Opaque {
        alignas(8) unsigned char bytes[32];
    };

private:
    friend class StreamDocument;
    friend struct kernel::StreamAccess;
    // What a value of a document read in pieces stands for.
    enum class Role : std::uint8_t { Plain, SplitData, SplitRows };
    StreamValue(const kernel::Ops* ops, const Opaque& v) : ops_(ops), v_(v) {}
    const kernel::Ops* ops_;
    Opaque v_;
    void* doc_ = nullptr; // the document's state, for the roles other than Plain
    Role role_ = Role::Plain;
};

// A large JSON text read once, front to back, with simdjson On-Demand: only
// what the reader asks for is decoded, and nothing is built per element. It
// runs the fastest parser kernel the processor has, chosen once at run time.
// Faults in the text show up as SyntaxError when the reader reaches them.
// One parser per thread is kept warm between documents; a document must end
// before the next one on the same thread starts.
class StreamDocument {
public:
    // Takes the text without copying it (room for the parser's padding is
    // reserved in place). Never throws for the text: reads do.
    explicit StreamDocument(std::string text, Pieces pieces = {});
    ~StreamDocument();
    StreamDocument(const StreamDocument&) = delete;
    StreamDocument& operator=(const StreamDocument&) = delete;

    const std::string& text() const { return text_; }
    // Gives the text back; the document cannot be read afterwards.
    std::string release();

    Kind kind();
    bool isEmptyObject();
    // A member of the root object, looked up in any order. Scalars come back
    // as they are; an object or array comes back empty of its kind (read it
    // with member()). nullopt when missing.
    std::optional<Value> get(std::string_view name);
    // As get, but throws "Value 'name' not found".
    Value at(std::string_view name);
    // A member of the root object to read in place; nullopt when missing.
    std::optional<StreamValue> member(std::string_view name);

    // The name of the parser kernel documents are read with ("haswell"...).
    static const char* kernelName();
    // How this document reads its rows.
    const Pieces& pieces() const;
    // Skips the rows a RowFeed read from [open + 1, pos) of this same text
    // when the text splits at the same array; false (nothing changed) when
    // it does not, and the rows are read from the first.
    bool resumeRows(std::size_t open, std::size_t pos);
    // Frees what this thread's parser keeps warm between documents (several
    // times the largest text it read): the host process keeps running long
    // after a large load. A document still open keeps its parser.
    static void releaseParser();

private:
    friend class StreamValue;
    struct Impl;
    std::string text_;
    std::unique_ptr<Impl> impl_;
};

// Reads the rows of a large reply piece by piece while its text arrives, as
// StreamDocument reads them once it is whole: only pieces of complete rows
// followed by more, never the last one. Once the text is whole, its document
// skips what the feed read (StreamDocument::resumeRows).
class RowFeed {
public:
    RowFeed(const std::string_view* keys, std::size_t count, Pieces pieces = {});
    ~RowFeed();
    RowFeed(const RowFeed&) = delete;
    RowFeed& operator=(const RowFeed&) = delete;

    // Reads the complete pieces of the text so far (the same text, longer
    // each time). accept is asked once, before any row, with the envelope
    // without its rows ("...[]}}"). False once the feed has stopped: the
    // text has another shape, accept refused, a piece did not read or a
    // batch threw; the rows it gave then do not count.
    bool feed(std::string_view soFar, FunctionRef<bool(const std::string& head)> accept,
              FunctionRef<void(const RowBatch&)> batch);
    bool stopped() const { return stopped_; }
    // The array's '[' and where the rows not yet read begin; 0 before the head.
    std::size_t open() const { return open_; }
    std::size_t position() const { return pos_; }

private:
    struct Helpers;
    bool readBeside(std::string_view t, FunctionRef<void(const RowBatch&)> batch);

    const std::string_view* keys_;
    std::size_t count_;
    int helpers_;
    std::unique_ptr<Helpers> side_;
    bool stopped_ = false;
    std::size_t open_ = 0;
    std::size_t pos_ = 0;
    std::size_t piece_;
    std::vector<Cell> cells_;
    std::string buffer_;
};

} // namespace lumeto::json
