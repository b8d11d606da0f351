#include "platform/json/JsonStream.h"

#include "platform/json/JsonStreamKernel.h"
#include "platform/json/JsonWriter.h"
#include "platform/json/SideThreads.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <exception>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

namespace lumeto::json {

namespace kernel {

Doc::Doc() = default;
Doc::~Doc() = default;
Parser::Parser() = default;
Parser::~Parser() = default;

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

void throwNoMemory() {
    throw std::bad_alloc();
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

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t skipSpace(const std::string& t, std::size_t i, std::size_t end) {
    while (i < end && isSpace(t[i]))
        ++i;
    return i;
}

// Where a large reply's rows are: an array that is a member of an object that
// is a member of the root, found in the text's head (read byte by byte, outside
// strings), with nothing but the closing brackets after it. Its content is read
// in pieces; the rest, the skeleton, is read as a document of its own.
struct Split {
    std::size_t open = 0;  // the array's '['
    std::size_t close = 0; // its ']'
    std::string rootKey;   // the root member holding the object
    std::string key;       // the object's member holding the array
    std::string skeleton;  // the text without the array's content
};

constexpr std::size_t kHeadLimit = 64 * 1024;

// The head of a reply whose rows can be read in pieces: where the array
// opens and the two keys leading to it. nullopt when the head does not have
// that shape, or, with more set, when the text seen so far ends first.
std::optional<Split> findHead(std::string_view t, bool* more = nullptr) {
    const std::size_t n = t.size();
    if (more)
        *more = false;
    std::size_t i = 0;
    while (i < n && isSpace(t[i]))
        ++i;
    if (i >= n || t[i] != '{')
        return std::nullopt;
    const std::size_t limit = std::min(n, kHeadLimit);
    const auto cut = [&] {
        if (more)
            *more = limit < kHeadLimit;
        return std::nullopt;
    };
    int depth = 0;
    std::string_view lastString;
    std::string rootKey;
    char previous = 0; // the last structural character
    for (; i < limit; ++i) {
        const char c = t[i];
        if (isSpace(c))
            continue;
        if (c == '"') {
            const std::size_t start = i + 1;
            for (++i; i < limit && t[i] != '"'; ++i)
                if (t[i] == '\\')
                    ++i;
            if (i >= limit)
                return cut();
            lastString = t.substr(start, i - start);
            previous = '"';
            continue;
        }
        if (c == '{' || c == '[') {
            if (previous == ':' && depth == 1 && c == '{')
                rootKey = std::string(lastString);
            if (previous == ':' && depth == 2 && c == '[') {
                if (rootKey.empty() || lastString.find('\\') != std::string_view::npos ||
                    rootKey.find('\\') != std::string::npos)
                    return std::nullopt;
                Split s;
                s.open = i;
                s.rootKey = rootKey;
                s.key = std::string(lastString);
                return s;
            }
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
        if (depth <= 0)
            return std::nullopt;
        previous = c;
        if (c != ':' && c != ',' && c != '{' && c != '[' && c != '}' && c != ']') {
            // A number or literal: read to its end.
            while (i + 1 < limit && !isSpace(t[i + 1]) && t[i + 1] != ',' && t[i + 1] != '}' &&
                   t[i + 1] != ']')
                ++i;
            if (i + 1 >= limit)
                return cut();
            previous = 'v';
        }
    }
    return cut();
}

std::optional<Split> findSplit(const std::string& t) {
    const std::size_t n = t.size();
    std::optional<Split> s = findHead(t);
    if (!s)
        return std::nullopt;
    const std::size_t i = s->open;
    // Nothing after the array but the object's and the root's ends.
    std::size_t j = n;
    for (const char closer : {'}', '}', ']'}) {
        while (j > i && isSpace(t[j - 1]))
            --j;
        if (j <= i + 1 || t[j - 1] != closer)
            return std::nullopt;
        --j;
    }
    s->close = j;
    const std::size_t first = skipSpace(t, i + 1, s->close);
    if (first < s->close && t[first] != '{')
        return std::nullopt;
    s->skeleton.reserve(s->open + 1 + (n - s->close) + kernel::kPadding);
    s->skeleton.append(t, 0, s->open + 1).append(t, s->close, std::string::npos);
    return s;
}

} // namespace

struct StreamDocument::Impl {
    const kernel::Ops* ops = nullptr;
    Pieces pieces;
    const std::string* text = nullptr;
    // The document read: the whole text, or the skeleton of a split one.
    std::unique_ptr<kernel::Doc> doc;
    std::optional<Split> split;
    std::size_t resumeAt = 0; // the first row not read by a feed
    // The whole text, opened when a split one needs it after all; the
    // skeleton stays open for the values read from it.
    std::unique_ptr<kernel::Doc> whole;
    // Root members already read by get: finding one again would mean a walk
    // around the whole root, past its large members.
    std::vector<std::pair<std::string, std::optional<Value>>> known;

    kernel::Doc& wholeDoc() {
        if (!split)
            return *doc;
        if (!whole)
            whole.reset(ops->open(text->data(), text->size(), text->capacity(), true));
        return *whole;
    }

    // A member of the root object of the whole text.
    std::optional<StreamValue> wholeMember(std::string_view name) {
        kernel::Doc& d = wholeDoc();
        if (ops->docKind(d) != Kind::Object)
            return std::nullopt;
        StreamValue::Opaque out{};
        if (!ops->docMember(d, name, out))
            return std::nullopt;
        return StreamAccess::make(ops, out);
    }

    // The rows array of the whole text; it was found in the skeleton.
    StreamValue wholeRows() {
        auto data = wholeMember(split->rootKey);
        auto rows = data ? data->get(split->key) : std::nullopt;
        if (!rows)
            throw SyntaxError("Invalid JSON text");
        return *rows;
    }

    void scanPieces(const std::string_view* keys, std::size_t count,
                    FunctionRef<void(const RowBatch&)> batch);
};

StreamDocument::StreamDocument(std::string text, Pieces pieces)
    : text_(std::move(text)), impl_(new Impl) {
    text_.reserve(text_.size() + kernel::kPadding);
    impl_->ops = &kernel::chosen();
    impl_->pieces = pieces;
    impl_->pieces.size = std::max<std::size_t>(pieces.size, 1);
    impl_->text = &text_;
    if (text_.size() >= impl_->pieces.from)
        impl_->split = findSplit(text_);
    if (impl_->split) {
        std::string& sk = impl_->split->skeleton;
        impl_->doc.reset(impl_->ops->open(sk.data(), sk.size(), sk.capacity(), false));
        // A head that does not read is told as the whole text tells it.
        try {
            impl_->ops->docKind(*impl_->doc);
        } catch (const SyntaxError&) {
            impl_->doc.reset();
            impl_->split.reset();
        }
    }
    if (!impl_->doc)
        impl_->doc.reset(impl_->ops->open(text_.data(), text_.size(), text_.capacity(), true));
}

const Pieces& StreamDocument::pieces() const {
    return impl_->pieces;
}

void StreamDocument::Impl::scanPieces(const std::string_view* keys, std::size_t count,
                                      FunctionRef<void(const RowBatch&)> batch) {
    const std::string& t = *text;
    const std::size_t close = split->close;
    const std::size_t batchRows = std::max<std::size_t>(1, 16384 / std::max<std::size_t>(count, 1));
    std::vector<Cell> cells(batchRows * std::max<std::size_t>(count, 1));
    std::string buffer;
    std::size_t pos = resumeAt ? resumeAt : split->open + 1;
    bool moved = resumeAt != 0;
    std::size_t piece = pieces.size;
    try {
        for (;;) {
            pos = skipSpace(t, pos, close);
            if (pos >= close)
                return;
            // A piece ends after a row: a '}' followed by ',' and '{'. One
            // taken inside a row or a string does not read, and is read again
            // longer; a fault of the text itself shows in the last piece.
            const RowCut cut = rowCutFrom(std::string_view(t).substr(0, close), pos + piece);
            const bool last = cut.end == 0;
            const std::size_t end = last ? close : cut.end;
            const std::size_t next = last ? close : cut.next;
            buffer.assign(1, '[');
            buffer.append(t, pos, end - pos).push_back(']');
            buffer.reserve(buffer.size() + kernel::kPadding);
            std::unique_ptr<kernel::Doc> piece_(
                ops->open(buffer.data(), buffer.size(), buffer.capacity(), true));
            StreamValue::Opaque root{};
            ops->docRoot(*piece_, root);
            StreamValue rows = StreamAccess::make(ops, root);
            if (rows.kind() != Kind::Array)
                throw SyntaxError("Invalid JSON text");
            // Strings as sent point into the text itself, which stays, not
            // into the piece, which the next one overwrites.
            const std::ptrdiff_t shift = (t.data() + pos - 1) - buffer.data();
            const auto inText = [&](const RowBatch& b) {
                for (std::size_t i = 0; i < b.rows * b.width; ++i) {
                    Cell& c = cells[i];
                    if (!c.present || c.value.kind != Kind::String)
                        continue;
                    c.raw = std::string_view(c.raw.data() + shift, c.raw.size());
                    if (!c.escaped)
                        c.value.text = c.raw;
                }
                if (moved) {
                    RowBatch first = b;
                    first.moved = true;
                    moved = false;
                    batch(first);
                    return;
                }
                batch(b);
            };
            const char* failedAt = nullptr;
            ops->scanRows(rows, keys, count, cells.data(), batchRows, inText,
                          last ? nullptr : &failedAt);
            if (failedAt) {
                pos += static_cast<std::size_t>(failedAt - buffer.data()) - 1;
                piece *= 2;
                continue;
            }
            // The array closed inside the piece: the rows were not the last
            // member after all.
            if (!ops->docAtEnd(*piece_))
                throw SyntaxError("Invalid JSON text");
            if (last)
                return;
            pos = next;
        }
    } catch (const SyntaxError&) {
        // Read the whole text instead, from the first row: its own fault, if
        // it has one, is told as a whole reading tells it.
        batch(RowBatch{cells.data(), 0, count, true});
        StreamValue rows = wholeRows();
        ops->scanRows(rows, keys, count, cells.data(), batchRows, batch, nullptr);
    }
}

StreamDocument::~StreamDocument() = default;

const char* StreamDocument::kernelName() {
    return kernel::chosen().name;
}

bool StreamDocument::resumeRows(std::size_t open, std::size_t pos) {
    if (!impl_->split || impl_->whole || impl_->split->open != open || pos <= open ||
        pos > impl_->split->close)
        return false;
    impl_->resumeAt = pos;
    return true;
}

namespace {

std::size_t skipSpaceFrom(std::string_view t, std::size_t pos) {
    while (pos < t.size() && isSpace(t[pos]))
        ++pos;
    return pos;
}

// One piece read beside the feed: its rows' cells, kept with the text they
// point into until the feed has handed them on.
struct PieceJob : SideThreads::Job {
    const std::string_view* keys = nullptr;
    std::size_t count = 0;
    std::string_view text; // the text so far, as long as the feed call lasts
    std::size_t pos = 0;
    std::size_t end = 0;
    std::size_t next = 0;

    std::unique_ptr<kernel::Parser> parser;
    std::string buffer;
    std::vector<Cell> scratch; // a batch as the kernel reads it
    std::vector<Cell> cells;
    std::size_t rows = 0;
    std::string decoded;                                      // escaped strings, decoded
    std::vector<std::pair<std::size_t, std::size_t>> escaped; // their cells, where in decoded
    std::ptrdiff_t failedAt = -1; // in buffer: where the row that failed starts
    bool atEnd = false;
    std::exception_ptr error;

    // Made on the feed's thread: what a side thread allocates stays with
    // that thread's heap, which the C library does not give back once the
    // thread is gone. Reserved pages take no memory until used.
    void reserve() {
        const std::size_t size = end - pos;
        buffer.reserve(size + 2 + kernel::kPadding);
        const kernel::Ops& ops = kernel::chosen();
        if (!parser)
            parser.reset(ops.newParser());
        ops.reserve(*parser, size + 2);
        // Room for rows of four bytes a member: a reply's rows are longer,
        // and shorter ones only make the vector grow.
        const std::size_t width = std::max<std::size_t>(count, 1);
        cells.reserve((size / (4 * width) + 1) * width);
        scratch.resize(std::max<std::size_t>(1, 2048 / width) * width);
    }

    // What the serial reading does with one piece, with every row kept: the
    // parser's decoded strings go with its document, so they are copied out.
    void run() override {
        const std::size_t batchRows = scratch.size() / std::max<std::size_t>(count, 1);
        cells.clear();
        rows = 0;
        decoded.clear();
        escaped.clear();
        failedAt = -1;
        atEnd = false;
        error = nullptr;
        try {
            buffer.assign(1, '[');
            buffer.append(text.data() + pos, end - pos).push_back(']');
            buffer.reserve(buffer.size() + kernel::kPadding);
            const kernel::Ops* ops = &kernel::chosen();
            std::unique_ptr<kernel::Doc> doc(
                ops->openWith(*parser, buffer.data(), buffer.size(), buffer.capacity()));
            StreamValue::Opaque root{};
            ops->docRoot(*doc, root);
            StreamValue array = StreamAccess::make(ops, root);
            if (array.kind() != Kind::Array)
                throw SyntaxError("Invalid JSON text");
            const auto keep = [&](const RowBatch& b) {
                const std::size_t base = cells.size();
                cells.insert(cells.end(), b.cells, b.cells + b.rows * b.width);
                for (std::size_t i = 0; i < b.rows * b.width; ++i) {
                    const Cell& c = b.cells[i];
                    if (!c.present || !c.escaped || c.value.kind != Kind::String)
                        continue;
                    const std::size_t at = decoded.size();
                    decoded.append(c.value.text);
                    escaped.emplace_back(base + i, at);
                }
                rows += b.rows;
            };
            const char* failed = nullptr;
            ops->scanRows(array, keys, count, scratch.data(), batchRows, keep, &failed);
            if (failed)
                failedAt = failed - buffer.data();
            else
                atEnd = ops->docAtEnd(*doc);
        } catch (...) {
            error = std::current_exception();
        }
        for (const auto& [cell, at] : escaped) {
            Scalar& v = cells[cell].value;
            v.text = std::string_view(decoded.data() + at, v.text.size());
        }
    }
};

} // namespace

// Threads that read the pieces after the one being handed on (a piece's
// parse takes longer than loading its rows), and the pieces they read into.
struct RowFeed::Helpers {
    explicit Helpers(std::size_t count) : jobs(count + 1), threads(count) {
        for (auto& j : jobs)
            j = std::make_unique<PieceJob>();
    }
    std::vector<std::unique_ptr<PieceJob>> jobs;
    SideThreads threads; // stopped before the jobs go
};

RowFeed::RowFeed(const std::string_view* keys, std::size_t count, Pieces pieces)
    : keys_(keys), count_(count), helpers_(static_cast<int>(SideThreads::spare(pieces.helpers))),
      piece_(std::max<std::size_t>(pieces.size, 1)) {}

RowFeed::~RowFeed() = default;

// Reads the complete pieces in hand side by side and hands their rows on in
// order. A piece starts where the one before it ends only if that one read
// whole, so a piece is believed only after the one before it; at the first
// that does not read whole, the rest are dropped and false says that the
// serial reading goes on from there.
bool RowFeed::readBeside(std::string_view t, FunctionRef<void(const RowBatch&)> batch) {
    Helpers& side = *side_;
    std::deque<PieceJob*> free;
    for (auto& j : side.jobs)
        free.push_back(j.get());
    std::deque<PieceJob*> reading;
    std::size_t planned = pos_;
    bool more = true;
    // Smaller pieces than the serial reading's: the rows of the pieces in
    // hand weigh several times their text, and a first load must stay light.
    const std::size_t piece = std::max<std::size_t>(piece_ / 16, 1);
    const auto plan = [&] {
        while (more && !free.empty()) {
            const std::size_t pos = skipSpaceFrom(t, planned);
            const RowCut cut = rowCutFrom(t, pos + piece);
            if (cut.end == 0) {
                more = false;
                return;
            }
            PieceJob* job = free.front();
            free.pop_front();
            job->keys = keys_;
            job->count = count_;
            job->text = t;
            job->pos = pos;
            job->end = cut.end;
            job->next = cut.next;
            job->reserve();
            planned = cut.next;
            reading.push_back(job);
            side.threads.start(*job);
        }
    };
    // The helpers read t: none may still be at it when this returns.
    struct Settle {
        Helpers& side;
        std::deque<PieceJob*>& reading;
        ~Settle() {
            for (PieceJob* job : reading)
                side.threads.waitFor(*job);
        }
    } settle{side, reading};
    plan();
    while (!reading.empty()) {
        PieceJob& job = *reading.front();
        side.threads.waitFor(job);
        reading.pop_front();
        free.push_back(&job);
        // The rows before a fault are rows: the piece started at one.
        if (job.rows > 0)
            batch(RowBatch{job.cells.data(), job.rows, count_, false, true});
        if (job.error || job.failedAt >= 0 || !job.atEnd) {
            // A piece that did not read whole (its end inside a string, or
            // a fault): the serial reading takes over from its first row
            // that did not read, and decides.
            if (job.failedAt >= 0)
                pos_ = job.pos + static_cast<std::size_t>(job.failedAt) - 1;
            else if (job.rows == 0)
                pos_ = job.pos;
            else
                throw SyntaxError("Invalid JSON text"); // rows, then no end
            return false;
        }
        pos_ = job.next;
        plan();
    }
    return true;
}

bool RowFeed::feed(std::string_view t, FunctionRef<bool(const std::string&)> accept,
                   FunctionRef<void(const RowBatch&)> batch) {
    if (stopped_)
        return false;
    try {
        if (open_ == 0) {
            bool more = false;
            const std::optional<Split> head = findHead(t, &more);
            if (!head) {
                stopped_ = !more;
                return !stopped_;
            }
            std::string closed(t.substr(0, head->open + 1));
            closed += "]}}";
            if (!accept(closed)) {
                stopped_ = true;
                return false;
            }
            open_ = head->open;
            pos_ = open_ + 1;
            const std::size_t batchRows =
                std::max<std::size_t>(1, 16384 / std::max<std::size_t>(count_, 1));
            cells_.resize(batchRows * std::max<std::size_t>(count_, 1));
        }
        const kernel::Ops* ops = &kernel::chosen();
        const std::size_t batchRows = cells_.size() / std::max<std::size_t>(count_, 1);
        bool alone = false; // a piece read side by side did not read whole
        for (;;) {
            const std::size_t pos = skipSpaceFrom(t, pos_);
            const RowCut cut = rowCutFrom(t, pos + piece_);
            if (cut.end == 0)
                return true; // wait for more
            // Three pieces or more in hand: read them side by side.
            if (!alone && helpers_ > 0 &&
                rowCutFrom(t, skipSpaceFrom(t, cut.next) + 2 * piece_).end != 0) {
                if (!side_) {
                    try {
                        side_ = std::make_unique<Helpers>(static_cast<std::size_t>(helpers_));
                    } catch (const std::system_error&) {
                        helpers_ = 0; // no threads to be had: read here
                    }
                }
                if (side_) {
                    alone = !readBeside(t, batch);
                    continue;
                }
            }
            alone = false;
            buffer_.assign(1, '[');
            buffer_.append(t.data() + pos, cut.end - pos).push_back(']');
            buffer_.reserve(buffer_.size() + kernel::kPadding);
            std::unique_ptr<kernel::Doc> doc(
                ops->open(buffer_.data(), buffer_.size(), buffer_.capacity(), true));
            StreamValue::Opaque root{};
            ops->docRoot(*doc, root);
            StreamValue rows = StreamAccess::make(ops, root);
            if (rows.kind() != Kind::Array)
                throw SyntaxError("Invalid JSON text");
            bool moved = true;
            const auto fresh = [&](const RowBatch& b) {
                RowBatch out = b;
                out.moved = moved;
                moved = false;
                batch(out);
            };
            const char* failedAt = nullptr;
            ops->scanRows(rows, keys_, count_, cells_.data(), batchRows, fresh, &failedAt);
            if (failedAt) {
                pos_ = pos + static_cast<std::size_t>(failedAt - buffer_.data()) - 1;
                piece_ *= 2;
                continue;
            }
            if (!ops->docAtEnd(*doc))
                throw SyntaxError("Invalid JSON text");
            pos_ = cut.next;
        }
    } catch (...) {
        stopped_ = true;
        return false;
    }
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
    if (impl_->split && !impl_->whole) {
        if (impl_->ops->docMember(*impl_->doc, name, out)) {
            StreamValue v = StreamAccess::make(impl_->ops, out);
            if (name == impl_->split->rootKey) {
                v.doc_ = impl_.get();
                v.role_ = StreamValue::Role::SplitData;
            }
            return v;
        }
        // Not in the head: it may come after the rows.
        return impl_->wholeMember(name);
    }
    if (impl_->whole)
        return impl_->wholeMember(name);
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
    if (role_ == Role::SplitData) {
        auto* impl = static_cast<StreamDocument::Impl*>(doc_);
        if (name == impl->split->key && !impl->whole) {
            Opaque out{};
            if (!ops_->get(*this, name, out))
                return std::nullopt;
            StreamValue rows(ops_, out);
            rows.doc_ = impl;
            rows.role_ = Role::SplitRows;
            return rows;
        }
        // Any other member is looked for in the whole text.
        auto data = impl->wholeMember(impl->split->rootKey);
        return data ? data->get(name) : std::nullopt;
    }
    Opaque out{};
    if (!ops_->get(*this, name, out))
        return std::nullopt;
    return StreamValue(ops_, out);
}

void StreamValue::forEachElement(FunctionRef<void(StreamValue&)> f) {
    if (role_ == Role::SplitRows) {
        StreamValue rows = static_cast<StreamDocument::Impl*>(doc_)->wholeRows();
        rows.forEachElement(f);
        return;
    }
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
    if (role_ != Role::Plain) {
        auto* impl = static_cast<StreamDocument::Impl*>(doc_);
        auto whole = role_ == Role::SplitRows ? std::optional<StreamValue>(impl->wholeRows())
                                              : impl->wholeMember(impl->split->rootKey);
        return whole->toValue();
    }
    auto parsed = Value::tryParse(ops_->rawJson(*this));
    if (!parsed)
        throw SyntaxError("Invalid JSON text");
    return *parsed;
}

void StreamValue::scanRows(const std::string_view* keys, std::size_t keyCount,
                           FunctionRef<void(const RowBatch&)> batch) {
    // Batches small enough to stay in the cache.
    if (role_ == Role::SplitRows) {
        static_cast<StreamDocument::Impl*>(doc_)->scanPieces(keys, keyCount, batch);
        return;
    }
    const std::size_t rows = std::max<std::size_t>(1, 16384 / std::max<std::size_t>(keyCount, 1));
    std::vector<Cell> cells(rows * std::max<std::size_t>(keyCount, 1));
    ops_->scanRows(*this, keys, keyCount, cells.data(), rows, batch, nullptr);
}

} // namespace lumeto::json
