#pragma once

// Inside the JSON library only: the seam between the stream reader and the
// parser kernels. simdjson builds its On-Demand reader for one instruction
// set at a time, each in a namespace of its own; JsonStreamKernel.inl is
// compiled once per kernel and each copy fills one table of operations.

#include "platform/json/JsonStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace lumeto::json::kernel {

// The room past a text's end that every kernel may read.
inline constexpr std::size_t kPadding = 64;

// A parsed document of one kernel.
struct Doc {
    Doc();
    virtual ~Doc();
    Kind root = Kind::Null;
    bool rootRead = false;
};

// A parser of one kernel, for a reader that reads many texts on threads it
// starts: a thread's own parser lives in thread-local storage, whose
// destructors MinGW runs after that storage is gone when the thread ends.
struct Parser {
    Parser();
    virtual ~Parser();
};

struct Ops {
    const char* name;
    // Never throws for the text: a fault is told by the first read. shared:
    // with the calling thread's parser, kept warm, when it is free.
    Doc* (*open)(const char* data, std::size_t size, std::size_t capacity, bool shared);
    Parser* (*newParser)();
    // Makes the parser's room for texts of that size now, on this thread.
    void (*reserve)(Parser& parser, std::size_t capacity);
    // open with that parser, which must outlive the document.
    Doc* (*openWith)(Parser& parser, const char* data, std::size_t size, std::size_t capacity);
    // Frees the memory the calling thread's parser keeps between documents.
    void (*releaseParser)();
    Kind (*docKind)(Doc& doc);
    void (*docRoot)(Doc& doc, StreamValue::Opaque& out);
    // Whether nothing follows the root value once it has been read.
    bool (*docAtEnd)(Doc& doc);
    bool (*docMember)(Doc& doc, std::string_view name, StreamValue::Opaque& out);

    Kind (*kind)(StreamValue& v);
    bool (*get)(StreamValue& v, std::string_view name, StreamValue::Opaque& out);
    void (*forEachElement)(StreamValue& v, FunctionRef<void(StreamValue&)> f);
    void (*forEachMember)(StreamValue& v, FunctionRef<void(std::string_view, StreamValue&)> f);
    std::string_view (*rawString)(StreamValue& v);
    std::string_view (*stringView)(StreamValue& v);
    std::int32_t (*asInt32)(StreamValue& v);
    double (*asDouble)(StreamValue& v);
    // The value's own text, for toValue.
    std::string_view (*rawJson)(StreamValue& v);
    // failedAt (may be null): a fault met inside a row is not thrown, after
    // the rows before it went to batch; failedAt is then where that row starts.
    void (*scanRows)(StreamValue& v, const std::string_view* keys, std::size_t keyCount,
                     Cell* cells, std::size_t batchRows, FunctionRef<void(const RowBatch&)> batch,
                     const char** failedAt);
};

// What the kernels need of strings, built here so that no kernel builds any
// of it with its own instruction set.
[[noreturn]] void throwSyntax(int parserError);
[[noreturn]] void throwInvalidInteger(const Scalar& number);
[[noreturn]] void throwUnsupported(Kind kind, const char* type);
[[noreturn]] void throwNoMemory();
// The number's text in the thread's scratch string, valid until the next call.
std::string_view scratchNumberText(const Scalar& number);

// The kernels built into this program, best first; the last one runs anywhere.
extern const Ops fallbackOps;
#ifdef LUMETO_JSON_X86_KERNELS
extern const Ops icelakeOps;
extern const Ops haswellOps;
extern const Ops westmereOps;
#endif

// Out of line, so that no kernel builds a copy of them.
struct StreamAccess {
    static unsigned char* bytes(StreamValue& v);
    static StreamValue make(const Ops* ops, const StreamValue::Opaque& o);
};

} // namespace lumeto::json::kernel
