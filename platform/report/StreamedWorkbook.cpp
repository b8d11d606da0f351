/*
 * Writes a table as an xlsx file in one pass, without holding the sheet in memory.
 * writeStreamedXlsx builds the sheet's XML in one string and hands it over in chunks; a zip writer
 * deflates them on a few threads, while the calling thread writes the results to the file in their
 * order. A ring of slots bounds how many chunks are under way. Cell looks are collected while rows
 * are written, so the styles part has to follow the sheet. The zip writer expects begin, write and
 * end for an entry before the next begins, and one finish at the close.
 */
#include "platform/report/StreamedWorkbook.h"

#include "platform/format/Utf8.h"
#include "platform/fs/FilePaths.h"
#include "platform/report/HtmlWriter.h"

#include <zlib.h>

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace lumeto::reporting {

namespace {

// Tested after each data row, so a chunk can run over this by what the last row added.
constexpr std::size_t kChunk = 256 * 1024;
// Rows between two progress reports: a table of 10000 rows reports at 0, 4096, 8192 and at its
// end.
constexpr std::size_t kProgressStep = 4096;
// Measured on a detail's sheet XML, on one core: level 2 deflates 100 MB in
// 0.40 s like level 1, to 1/7.9 of it (level 1: 1/7.3); level 4 takes half
// as long again for 1/9.0, and the default level 6 3.5 times as long for
// 1/9.6. The XML is most of what a large workbook costs, so level 2.
constexpr int kLevel = 2;
// Deflate's window: each chunk is primed with this much of the text before it.
constexpr std::size_t kWindow = 32 * 1024;
constexpr std::size_t kFileBuffer = 1 << 20;
// Threads that deflate; more would only wait for the XML to be made.
constexpr unsigned kMaxWorkers = 4;

// A deleter cannot report a failed close, so finish flushes and checks for errors before it comes
// to this.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The cores the process may run on: a taskset or a container may give it
// fewer than the machine has.
unsigned usableCores() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    // May be 0 when the count is not known; the writer's constructor treats that like one core.
    return std::thread::hardware_concurrency();
}

// A zip file written in one pass: each entry deflated as it comes, its sizes
// and checksum in a descriptor after it, the directory at the end. The
// chunks of an entry are deflated side by side, each primed with the text
// before it and ended on a byte boundary (a sync flush), so that written in
// order they make one deflate stream: deflating is most of a large
// workbook's time.
class ZipWriter {
public:
    // file is the name opened, path the one shown in messages.
    ZipWriter(const std::string& file, const std::string& path) : path_(path) {
        file_.reset(fs::openFile(file, "wb"));
        if (!file_)
            fail();
        // The deflated chunks are small: gathered, they reach the disk a MiB
        // at a time (given no buffer, the C library would take 4 KB).
        std::setvbuf(file_.get(), buffer_.get(), _IOFBF, kFileBuffer);
        const unsigned cores = usableCores();
        // One core is left to the thread that makes the XML: 4 cores give 3 workers, 8 give the
        // limit of 4, and 1 still gives 1.
        const unsigned workers = std::clamp(cores > 1 ? cores - 1 : 1U, 1U, kMaxWorkers);
        // Sized before the streams are set up: zlib's state points back to its z_stream, so they
        // must not move afterwards.
        streams_.resize(workers);
        for (z_stream& z : streams_) {
            std::memset(&z, 0, sizeof z);
            // Negative window bits ask for raw deflate data without zlib's own header and trailer,
            // which is what a zip entry holds.
            if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
                // A constructor that throws gets no destructor call, so the streams set up so far
                // are released here.
                end_streams();
                throw ReportError("Não foi possível compactar a planilha \"" + fs::shown(path_) +
                                  "\"");
            }
            ++ready_streams_;
        }
        // Two slots to a worker, one being deflated and one ready to follow. With 3 workers that
        // is 6 chunks, about 1.5 MiB of XML.
        slots_.resize(2 * std::size_t(workers));
        // The threads start last, once streams_ and slots_ have their final size, because they
        // work on references into both.
        for (unsigned w = 0; w < workers; ++w) {
            try {
                threads_.emplace_back([this, w] { work(streams_[w]); });
            } catch (const std::system_error&) {
                // A host short of room for threads still gets its file from the ones it has.
                if (!threads_.empty())
                    break;
                end_streams();
                throw ReportError("Não foi possível compactar a planilha \"" + fs::shown(path_) +
                                  "\": faltou memória");
            }
        }
    }
    // Workers look at stop_ before the queue, so when an exception unwinds the writer, waiting
    // chunks are dropped and those being deflated are finished. The joins come before end_streams
    // because the threads use the streams.
    ~ZipWriter() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        work_.notify_all();
        for (std::thread& t : threads_)
            t.join();
        end_streams();
    }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Writes the local header, 30 bytes and the name, with checksum and sizes left at 0 for the
    // descriptor to give. The entry pushed here is the one that retire and end update through
    // entries_.back().
    void begin(const std::string& name) {
        Entry e;
        e.name = name;
        e.offset = offset_;
        std::string h;
        put32(h, 0x04034b50);
        put16(h, 20);
        put16(h, 0x0808); // sizes follow the data; UTF-8 names
        put16(h, 8);      // deflate
        put16(h, 0);      // time: 00:00
        // A DOS date packs the years since 1980, the month and the day: 0 << 9 | 1 << 5 | 1 is
        // 0x21. Being fixed, it keeps the clock out of the file.
        put16(h, 0x21);   // date: 1980-01-01
        put32(h, 0);
        put32(h, 0);
        put32(h, 0);
        put16(h, static_cast<std::uint16_t>(name.size()));
        put16(h, 0);
        h += name;
        raw(h);
        entries_.push_back(std::move(e));
        // An entry must inflate on its own, so its first chunk may not refer to text of the entry
        // before.
        tail_.clear();
    }

    // Hands the bytes to a deflating thread and gives back an empty buffer
    // (one already written, its room kept): the next chunk of XML is made
    // while this one is deflated.
    void write(std::string& data) {
        if (data.empty())
            return;
        // With all slots taken, the oldest chunk is written out first. This keeps the XML from
        // running ahead of the deflating and leaves the next slot of the ring free.
        while (posted_ - written_ == slots_.size())
            retire();
        Slot& s = slots_[posted_ % slots_.size()];
        s.in.swap(data);
        data.clear();
        // Room for what it deflates to, made here: the threads allocate nothing.
        s.out.reserve(compressBound(static_cast<uLong>(s.in.size())) + 64);
        // The dictionary is the end of the chunk before this one; only then is tail_ replaced by
        // the end of this chunk.
        s.dictionary = tail_;
        // A chunk shorter than the window leaves a shorter tail. Deflate accepts that, since the
        // dictionary is still the text directly before the next chunk.
        const std::size_t keep = std::min(kWindow, s.in.size());
        tail_.assign(s.in, s.in.size() - keep, keep);
        {
            // The lock also hands over the slot: what was written to it above is visible to the
            // worker that takes the job.
            const std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(posted_++);
        }
        work_.notify_one();
    }

    // Waits for all chunks of the entry, because the descriptor needs the checksum and sizes that
    // retire adds up. The chunks leave the stream open on a byte boundary, so two fixed bytes can
    // close it.
    void end() {
        while (written_ < posted_)
            retire();
        // The last block: empty, fixed codes, marked final.
        raw(std::string_view("\x03\x00", 2));
        Entry& e = entries_.back();
        // Taken before the descriptor moves offset_ on. The name "xl/worksheets/sheet1.xml" has 24
        // bytes, so that entry's data starts 54 bytes after its offset.
        e.compressed = offset_ - e.offset - 30 - e.name.size();
        std::string d;
        put32(d, 0x08074b50);
        put32(d, e.crc);
        put32(d, static_cast<std::uint32_t>(e.compressed));
        put32(d, static_cast<std::uint32_t>(e.size));
        raw(d);
    }

    // For parts small enough to build whole. data is taken by value because write swaps the text
    // out of the string it is given.
    void entry(const std::string& name, std::string data) {
        begin(name);
        write(data);
        end();
    }

    // The directory repeats each entry's checksum and sizes and adds the offset of its local
    // header, by which a reader finds it. Call it once, after the last end.
    void finish() {
        const std::uint64_t start = offset_;
        std::string dir;
        for (const Entry& e : entries_) {
            put32(dir, 0x02014b50);
            put16(dir, 20);
            put16(dir, 20);
            put16(dir, 0x0808);
            put16(dir, 8);
            put16(dir, 0);
            put16(dir, 0x21);
            put32(dir, e.crc);
            put32(dir, static_cast<std::uint32_t>(e.compressed));
            put32(dir, static_cast<std::uint32_t>(e.size));
            put16(dir, static_cast<std::uint16_t>(e.name.size()));
            put16(dir, 0);
            put16(dir, 0);
            put16(dir, 0);
            put16(dir, 0);
            put32(dir, 0);
            put32(dir, static_cast<std::uint32_t>(e.offset));
            dir += e.name;
        }
        // Taken before the end record goes into the same string, since it must cover the directory
        // records alone.
        const std::uint64_t size = dir.size();
        put32(dir, 0x06054b50);
        put16(dir, 0);
        put16(dir, 0);
        put16(dir, static_cast<std::uint16_t>(entries_.size()));
        put16(dir, static_cast<std::uint16_t>(entries_.size()));
        put32(dir, static_cast<std::uint32_t>(size));
        put32(dir, static_cast<std::uint32_t>(start));
        put16(dir, 0);
        raw(dir);
        // Buffered bytes reach the disk here at the latest, so a full disk may show up only now.
        if (std::fflush(file_.get()) != 0 || std::ferror(file_.get()))
            fail();
    }

private:
    // What the directory needs to know of an entry. crc starts at 0, the checksum of no bytes, so
    // the first chunk can be combined like the rest.
    struct Entry {
        std::string name;
        std::uint64_t offset = 0, size = 0, compressed = 0;
        std::uint32_t crc = 0;
    };

    // One chunk on its way: its text, the text before it, what it deflated to.
    struct Slot {
        // The strings are reused as the ring comes round. A slot belongs to the calling thread
        // until its job is queued, then to one worker until done is set, and then to the caller
        // again; done itself is read and written under the mutex.
        std::string in, dictionary, out;
        uLong crc = 0;
        bool done = false;
        std::exception_ptr error;
    };

    static void put16(std::string& s, std::uint16_t v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>(v >> 8);
    }
    // Lowest byte first, as zip stores its numbers: 0x04034b50 comes out as 50 4B 03 04, which
    // begins with the letters PK.
    static void put32(std::string& s, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
    }

    [[noreturn]] void fail() const {
        // A short write can leave errno at 0; EIO then takes its place, so the message still gives
        // a reason.
        throw ReportError("Não foi possível gravar a planilha \"" + fs::shown(path_) +
                          "\": " + fs::reason(errno == 0 ? EIO : errno));
    }

    void end_streams() {
        for (std::size_t i = 0; i < ready_streams_; ++i)
            deflateEnd(&streams_[i]);
        // Back to 0, so that a second call releases nothing twice.
        ready_streams_ = 0;
    }

    // All bytes of the file pass through here, which keeps offset_ equal to the position that the
    // entries and the directory record.
    void raw(std::string_view bytes) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size())
            fail();
        offset_ += bytes.size();
        // Without zip64 the offsets and sizes hold 32 bits.
        if (offset_ > 0xFFFFFFF0ULL)
            throw ReportError("A planilha \"" + fs::shown(path_) +
                              "\" passaria de 4 GB: grave as linhas como CSV");
    }

    // Writes the oldest chunk once deflated; its failure is the caller's now.
    void retire() {
        // Chunks take the slots in turn, so the number gives the place: with 6 slots, chunk 7 is
        // in slot 1. The wait is for this chunk even when later ones are ready, because the file
        // needs them in order.
        Slot& s = slots_[written_ % slots_.size()];
        {
            std::unique_lock<std::mutex> lock(mutex_);
            done_.wait(lock, [&] { return s.done; });
            // Cleared for the slot's next chunk; left set, the next wait on it would return at
            // once.
            s.done = false;
        }
        // Counted before the error is raised, so a failed chunk leaves the ring as well.
        ++written_;
        if (s.error)
            std::rethrow_exception(std::exchange(s.error, nullptr));
        raw(s.out);
        Entry& e = entries_.back();
        // Gives the checksum of the entry so far followed by this chunk, from the two checksums
        // and the chunk's length, without reading the text again.
        e.crc = static_cast<std::uint32_t>(
            crc32_combine(e.crc, s.crc, static_cast<z_off_t>(s.in.size())));
        e.size += s.in.size();
    }

    // A deflating thread: takes the chunks in turn until the writer goes.
    void work(z_stream& z) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (stop_)
                return;
            Slot& s = slots_[jobs_.front() % slots_.size()];
            jobs_.pop_front();
            // Deflating runs without the lock, so the other workers and the calling thread can go
            // on meanwhile.
            lock.unlock();
            try {
                deflateChunk(z, s);
            } catch (...) {
                // An exception leaving a thread's function would end the process, so it is kept in
                // the slot for retire to raise.
                s.error = std::current_exception();
            }
            lock.lock();
            // Set after a failure too, or the calling thread would wait for this chunk forever.
            s.done = true;
            done_.notify_all();
        }
    }

    void deflateChunk(z_stream& z, Slot& s) const {
        s.crc =
            crc32(0L, reinterpret_cast<const Bytef*>(s.in.data()), static_cast<uInt>(s.in.size()));
        const auto failed = [this] {
            return ReportError("Não foi possível compactar a planilha \"" + fs::shown(path_) +
                               "\"");
        };
        // Clears what the stream's last chunk left but keeps its memory and settings. That chunk
        // need not be the one before this, so the history comes from the dictionary instead.
        if (deflateReset(&z) != Z_OK)
            throw failed();
        if (!s.dictionary.empty() &&
            deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(s.dictionary.data()),
                                 static_cast<uInt>(s.dictionary.size())) != Z_OK)
            throw failed();
        // Opens the reserved room to deflate; growing a string up to its capacity allocates
        // nothing.
        s.out.resize(s.out.capacity());
        z.next_in = reinterpret_cast<Bytef*>(s.in.data());
        z.avail_in = static_cast<uInt>(s.in.size());
        std::size_t have = 0;
        // Room left over means the flush is complete. A full buffer may mean there is more, so it
        // is doubled and deflate continues at have.
        for (;;) {
            z.next_out = reinterpret_cast<Bytef*>(s.out.data() + have);
            z.avail_out = static_cast<uInt>(s.out.size() - have);
            // Z_BUF_ERROR is no failure: it says that this call could make no progress.
            if (deflate(&z, Z_SYNC_FLUSH) == Z_STREAM_ERROR)
                throw failed();
            have = s.out.size() - z.avail_out;
            if (z.avail_out != 0)
                break;
            s.out.resize(s.out.size() * 2);
        }
        s.out.resize(have);
    }

    std::string path_;
    std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(kFileBuffer); // outlives file_
    std::unique_ptr<std::FILE, FileCloser> file_;
    std::vector<Entry> entries_;
    std::uint64_t offset_ = 0;
    std::string tail_; // the last window of the entry's text handed over
    // The chunks in flight: posted_ handed over, written_ written, in order.
    std::vector<Slot> slots_;
    std::size_t posted_ = 0, written_ = 0;
    // Numbers of the chunks that no worker has taken yet, oldest first. The mutex guards this
    // queue, stop_ and each slot's done.
    std::deque<std::size_t> jobs_;
    std::vector<z_stream> streams_;
    std::size_t ready_streams_ = 0;
    bool stop_ = false;
    std::mutex mutex_;
    // work_ wakes a worker when a chunk is queued or the writer stops; done_ wakes the calling
    // thread when a chunk has been deflated.
    std::condition_variable work_, done_;
    std::vector<std::thread> threads_;
};

// XML element text: markup escaped, control characters dropped.
void appendText(std::string& out, std::string_view text) {
    appendEscapedMarkup(out, text);
}

// c counts from 0. The letters have no zero, hence the - 1 in each step: for column 27, n = 28
// gives B, then n = 1 gives A, so the name is AB. Column 25 is Z and 26 is AA.
std::string columnName(std::size_t c) {
    std::string name;
    for (std::size_t n = c + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

// The shortest text that reads back as v. Whole numbers and amounts in
// cents, most cells of a detail, are written from their integer: when the
// integer over 100 (rounded once, as a reader of the text rounds) is v, its
// digits with the point put back read as v.
void appendNumber(std::string& out, double v) {
    char buf[32];
    const double magnitude = std::fabs(v);
    // Below this limit the cents stay under 1e17 and fit in 64 bits. NaN and infinity fail the
    // test as well.
    if (magnitude < 1e15) {
        // 12.5 gives 1250, and 1250 / 100 is 12.5 again, so 12 is written, then .5 with the last 0
        // dropped. 0.07 gives 7 and needs the 0 written before it.
        const double cents = std::round(magnitude * 100);
        if (cents / 100 == magnitude) {
            const auto n = static_cast<std::int64_t>(cents);
            char* p = buf;
            if (v < 0 && n != 0)
                *p++ = '-';
            p = std::to_chars(p, buf + sizeof buf, n / 100).ptr;
            if (const auto fraction = static_cast<int>(n % 100); fraction != 0) {
                *p++ = '.';
                *p++ = static_cast<char>('0' + fraction / 10);
                if (fraction % 10 != 0)
                    *p++ = static_cast<char>('0' + fraction % 10);
            }
            out.append(buf, p);
            return;
        }
    }
    // Takes what is no whole number of cents: 0.001 rounds to 0 cents, which would not read back
    // as 0.001.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Alpha comes first and is opaque: navy gives FF000080.
std::string argb(const Color& c) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "FF%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

// The width Excel stores for a width in characters, as libxlsxwriter
// computes it: whole pixels of Calibri 11's digit (7) plus the padding (5).
double storedWidth(double characters) {
    // 10 characters make 70 + 5 = 75 pixels; 75 / 7 * 256 is 2742.86, cut to 2742, and 2742 / 256
    // is 10.7109375. The two forms meet at 1 character, where both give 12 pixels.
    const double pixels =
        characters < 1 ? std::floor(characters * 12 + 0.5) : std::floor(characters * 7 + 0.5) + 5;
    return std::floor(pixels / 7 * 256) / 256;
}

// A cell's look; the styles part lists each distinct one once.
struct Look {
    bool bold = false;
    std::string numberFormat;
    long fill = -1, text = -1; // 0xRRGGBB, -1 none
    int indent = 0;
    bool header = false;
    // Both the map's order and the test for the default look use this key, so a field added to
    // Look has to be added here, or looks that differ in it would share a style.
    auto key() const { return std::tie(bold, numberFormat, fill, text, indent, header); }
    bool operator<(const Look& o) const { return key() < o.key(); }
};

// -1 keeps a missing colour apart from black, which is 0. Navy gives 128.
long rgbOf(const std::optional<Color>& c) {
    return c ? (long(c->r) << 16 | long(c->g) << 8 | long(c->b)) : -1L;
}

// Collects the looks while the sheet is written and turns them into the styles part afterwards. An
// index once given must not change, because cells already written carry it.
class Looks {
public:
    // The style index of a look; 0 is the default look.
    std::size_t id(const Look& look) {
        if (look.key() == Look{}.key())
            return 0;
        // A look seen before keeps its first index. Index 0 is the default that stylesXml writes
        // by itself, so list_[0] is style 1.
        auto [it, added] = ids_.emplace(look, list_.size() + 1);
        if (added)
            list_.push_back(look);
        return it->second;
    }

    std::string stylesXml() const {
        // Distinct formats, fonts and fills are numbered as they first appear. A map runs in key
        // order, so fonts and fills are put back in number order further down, since cell formats
        // refer to them by position.
        std::map<std::string, int> formats;
        std::map<std::pair<bool, long>, int> fonts{{{false, -1L}, 0}};
        std::map<long, int> fills;
        for (const Look& l : list_) {
            // Number format ids below 164 are kept for the built-in ones. A repeated code keeps
            // its id, as emplace does not overwrite.
            if (!l.numberFormat.empty())
                formats.emplace(l.numberFormat, 164 + int(formats.size()));
            // A header uses the bold font, and shares it with bold cells of the same text colour.
            fonts.emplace(std::pair{l.bold || l.header, l.text}, int(fonts.size()));
            // Fills 0 and 1 are the fixed none and gray125 written below, so the table's own start
            // at 2.
            if (l.fill >= 0)
                fills.emplace(l.fill, 2 + int(fills.size()));
        }
        std::string x =
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
            "\n"
            R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
        if (!formats.empty()) {
            x += "<numFmts count=\"" + std::to_string(formats.size()) + "\">";
            for (const auto& [code, id] : formats) {
                x += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"";
                appendText(x, code);
                x += "\"/>";
            }
            x += "</numFmts>";
        }
        std::vector<std::pair<bool, long>> fontList(fonts.size());
        for (const auto& [font, id] : fonts)
            fontList[std::size_t(id)] = font;
        x += "<fonts count=\"" + std::to_string(fontList.size()) + "\">";
        for (const auto& [bold, color] : fontList) {
            x += "<font>";
            if (bold)
                x += "<b/>";
            x += "<sz val=\"11\"/>";
            x += color >= 0
                     ? "<color rgb=\"" +
                           argb(Color{std::uint8_t(color >> 16), std::uint8_t(color >> 8 & 0xFF),
                                      std::uint8_t(color & 0xFF)}) +
                           "\"/>"
                     : std::string("<color theme=\"1\"/>");
            x += R"(<name val="Calibri"/><family val="2"/><scheme val="minor"/></font>)";
        }
        x +=
            "</fonts><fills count=\"" + std::to_string(2 + fills.size()) +
            R"("><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>)";
        std::vector<long> fillList(fills.size());
        for (const auto& [rgb, id] : fills)
            fillList[std::size_t(id - 2)] = rgb;
        for (const long rgb : fillList)
            x += R"(<fill><patternFill patternType="solid"><fgColor rgb=")" +
                 argb(Color{std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8 & 0xFF),
                            std::uint8_t(rgb & 0xFF)}) +
                 R"("/><bgColor indexed="64"/></patternFill></fill>)";
        x +=
            R"(</fills><borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border>)"
            R"(<border><left/><right/><top/><bottom style="thin"><color auto="1"/></bottom><diagonal/></border></borders>)"
            R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)";
        x += "<cellXfs count=\"" + std::to_string(list_.size() + 1) +
             R"("><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)";
        for (const Look& l : list_) {
            const int numFmt = l.numberFormat.empty() ? 0 : formats.at(l.numberFormat);
            const int font = fonts.at({l.bold || l.header, l.text});
            const int fill = l.fill >= 0 ? fills.at(l.fill) : 0;
            x += "<xf numFmtId=\"" + std::to_string(numFmt) + "\" fontId=\"" +
                 std::to_string(font) + "\" fillId=\"" + std::to_string(fill) + "\" borderId=\"" +
                 (l.header ? "1" : "0") + "\" xfId=\"0\"";
            if (numFmt)
                x += " applyNumberFormat=\"1\"";
            if (font)
                x += " applyFont=\"1\"";
            if (fill)
                x += " applyFill=\"1\"";
            if (l.header)
                x += " applyBorder=\"1\"";
            // The indent is measured from the left edge, so it brings left alignment with it, for
            // numbers too.
            if (l.indent > 0)
                x += " applyAlignment=\"1\"><alignment horizontal=\"left\" indent=\"" +
                     std::to_string(l.indent) + "\"/></xf>";
            else
                x += "/>";
        }
        x +=
            R"(</cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
            R"(<dxfs count="0"/><tableStyles count="0" defaultTableStyle="TableStyleMedium9" defaultPivotStyle="PivotStyleLight16"/></styleSheet>)";
        return x;
    }

private:
    std::map<Look, std::size_t> ids_;
    std::vector<Look> list_;
};

// Without a callback the write runs through. Otherwise a false answer throws, and the unwinding
// stops the zip writer's threads.
void report(const SheetProgress& progress, std::size_t done, std::size_t total) {
    if (progress && !progress(done, total))
        throw WriteCancelled();
}

} // namespace

void writeStreamedXlsx(const SheetTable& table, const SheetRows& rows, const std::string& file,
                       const std::string& path, const SheetProgress& progress) {
    ZipWriter zip(file, path);
    Looks looks;
    // With two title lines, the titles are sheet rows 1 and 2, the headers row 3, and first is 3,
    // which is sheet row 4.
    const std::size_t first = table.titleLines.size() + 1; // the first data row, 0-based
    std::size_t width = table.headers.size();
    // A column's own format wins; a column without one, or beyond the list, takes the table's.
    const auto formatOf = [&](std::size_t c) -> const std::string& {
        if (c < table.columns.size() && !table.columns[c].numberFormat.empty())
            return table.columns[c].numberFormat;
        return table.numberFormat;
    };

    std::string x;
    x.reserve(kChunk + 4096);
    x = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<sheetViews><sheetView tabSelected="1" workbookViewId="0">)";
    // first is also the number of frozen rows: with first = 3, rows 1 to 3 stand still and
    // scrolling starts at A4, or at B4 when the first column is frozen too.
    const std::string below = std::to_string(first + 1);
    if (table.freezeFirstColumn)
        x += "<pane xSplit=\"1\" ySplit=\"" + std::to_string(first) + "\" topLeftCell=\"B" + below +
             R"(" activePane="bottomRight" state="frozen"/><selection pane="bottomRight"/>)";
    else
        x += "<pane ySplit=\"" + std::to_string(first) + "\" topLeftCell=\"A" + below +
             R"(" activePane="bottomLeft" state="frozen"/><selection pane="bottomLeft"/>)";
    x += R"(</sheetView></sheetViews><sheetFormatPr defaultRowHeight="15"/>)";
    if (!table.columnWidths.empty()) {
        x += "<cols>";
        for (std::size_t c = 0; c < table.columnWidths.size(); ++c) {
            x += "<col min=\"" + std::to_string(c + 1) + "\" max=\"" + std::to_string(c + 1) +
                 "\" width=\"";
            appendNumber(x, storedWidth(table.columnWidths[c]));
            x += "\" customWidth=\"1\"/>";
        }
        x += "</cols>";
    }
    x += "<sheetData>";
    zip.begin("xl/worksheets/sheet1.xml");

    // Each cell opens with its reference: the column's letters, then the row's number.
    std::vector<std::string> opens;
    // Use the returned reference at once: a later call may grow the vector and move its strings.
    const auto open = [&](std::size_t c) -> const std::string& {
        while (opens.size() <= c)
            opens.push_back("<c r=\"" + columnName(opens.size()));
        return opens[c];
    };
    // The current row's number as text, made once by rowStart and appended to the reference of
    // each cell in that row.
    char number[24];
    std::size_t numberLength = 0;
    const auto rowStart = [&](std::size_t r) {
        numberLength =
            std::size_t(std::to_chars(number, number + sizeof number, r + 1).ptr - number);
        x += "<row r=\"";
        x.append(number, numberLength);
        x += "\">";
    };
    // The reference closed and the style attribute, ` s="N"` when N is not 0.
    const auto styled = [](std::size_t style) {
        // Style 0 gives the closing quote alone and other styles a longer text, which the test for
        // empty cells below relies on.
        std::string s = "\"";
        if (style)
            s += " s=\"" + std::to_string(style) + '"';
        return s;
    };
    // The text goes into the cell itself; a shared string table would have to be held until the
    // sheet is done. rowStart must have run for the row.
    const auto textCell = [&](std::size_t c, std::string_view text, std::string_view style) {
        x += open(c);
        x.append(number, numberLength);
        x += style;
        x += " t=\"inlineStr\"><is><t";
        // Without this attribute a reader may drop blanks or line breaks at the ends of the text.
        if (!text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '\n' ||
                              text.back() == '\n'))
            x += " xml:space=\"preserve\"";
        x += '>';
        appendText(x, text);
        x += "</t></is></c>";
    };
    // Called between data rows. write leaves x empty with room to refill, so building goes on in
    // the same string.
    const auto flush = [&] {
        if (x.size() >= kChunk)
            zip.write(x);
    };

    Look bold;
    bold.bold = true;
    const std::string boldStyle = styled(looks.id(bold));
    for (std::size_t l = 0; l < table.titleLines.size(); ++l) {
        rowStart(l);
        textCell(0, table.titleLines[l], boldStyle);
        x += "</row>";
    }
    Look header;
    header.header = true;
    const std::string headerStyle = styled(looks.id(header));
    rowStart(first - 1);
    for (std::size_t c = 0; c < table.headers.size(); ++c)
        textCell(c, table.headers[c], headerStyle);
    x += "</row>";

    // A cell's look, found once per column while the column's cells look
    // alike (as a detail's do), rather than looked up per cell.
    using LookKey = std::tuple<bool, long, long, int, bool>;
    struct ColumnLook {
        LookKey key;
        std::string style;
        bool known = false;
    };
    std::vector<ColumnLook> columnLooks;
    // The second level behind columnLooks: when a column's look changes from row to row, as with
    // stripes, the style is still found without building a Look. The column is part of the key
    // because the number format depends on it.
    std::map<std::pair<LookKey, std::size_t>, std::string> stylesSeen;
    // One row serves the whole loop and is not cleared here, so fill has to set all of it.
    SheetRow row;
    const std::size_t count = rows.size();
    for (std::size_t r = 0; r < count; ++r) {
        if (r % kProgressStep == 0)
            report(progress, r, count);
        rows.fill(r, row);
        rowStart(r + first);
        // A filled row is coloured as far as the headers reach: 5 cells under 8 headers give 8,
        // the last 3 without content. Without a fill the row ends with its own cells.
        const std::size_t cells = std::max(row.cells.size(), row.fill ? width : 0);
        if (columnLooks.size() < cells)
            columnLooks.resize(cells);
        for (std::size_t c = 0; c < cells; ++c) {
            const SheetCell* cell = c < row.cells.size() ? &row.cells[c] : nullptr;
            // NaN and infinity cannot be written as a cell's number, so such a cell is handled by
            // its text.
            const bool isNumber = cell && cell->number && std::isfinite(*cell->number);
            // On a filled row the row's text colour replaces the cell's own.
            const std::optional<Color> text = row.fill ? row.fillText
                                              : cell   ? cell->color
                                                       : std::nullopt;
            // isNumber stands in for the number format, which within one column follows from it.
            const LookKey key{row.bold, rgbOf(row.fill), rgbOf(text), cell ? cell->indent : 0,
                              isNumber};
            ColumnLook& known = columnLooks[c];
            if (!known.known || known.key != key) {
                auto it = stylesSeen.find({key, c});
                if (it == stylesSeen.end()) {
                    Look look;
                    look.bold = row.bold;
                    look.numberFormat = isNumber ? formatOf(c) : std::string();
                    look.fill = rgbOf(row.fill);
                    look.text = rgbOf(text);
                    look.indent = cell ? cell->indent : 0;
                    it = stylesSeen.emplace(std::pair{key, c}, styled(looks.id(look))).first;
                }
                known = {key, it->second, true};
            }
            const std::string& style = known.style;
            if (isNumber) {
                x += open(c);
                x.append(number, numberLength);
                x += style;
                x += "><v>";
                appendNumber(x, *cell->number);
                x += "</v></c>";
            } else if (cell && !cell->text.empty()) {
                textCell(c, cell->text, style);
            } else if (style.size() > 1) {
                // A cell without content is written when it has a style to show. Others are left
                // out, which the format allows because cells carry their own references.
                x += open(c);
                x.append(number, numberLength);
                x += style;
                x += "/>";
            }
        }
        x += "</row>";
        flush();
    }
    // Reports an empty table as well, whose loop does not run. A refusal here still cancels the
    // file.
    report(progress, count, count);
    x +=
        R"(</sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>)";
    // The rest goes out whatever its size; it holds at least the closing tags.
    zip.write(x);
    zip.end();

    zip.entry(
        "[Content_Types].xml",
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
        R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
        R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
        R"(</Types>)");
    // A reader starts here to find the workbook, whose own relationships lead on to the sheet and
    // the styles.
    zip.entry(
        "_rels/.rels",
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
        R"(</Relationships>)");
    std::string workbook =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<bookViews><workbookView/></bookViews><sheets><sheet name=")";
    appendText(workbook, table.name);
    workbook += R"(" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    zip.entry("xl/workbook.xml", workbook);
    // rId1 must stay the id that the sheet element of the workbook part refers to.
    zip.entry(
        "xl/_rels/workbook.xml.rels",
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
        R"(</Relationships>)");
    // The rows are all written by now, so the list of looks is complete.
    zip.entry("xl/styles.xml", looks.stylesXml());
    zip.finish();
}

} // namespace lumeto::reporting
