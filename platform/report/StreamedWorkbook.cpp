#include "platform/report/StreamedWorkbook.h"

#include "platform/format/Utf8.h"
#include "platform/fs/FilePaths.h"
#include "platform/report/HtmlWriter.h"

#include <zlib.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

namespace lumeto::reporting {

namespace {

constexpr std::size_t kChunk = 256 * 1024;
constexpr std::size_t kProgressStep = 4096;
// Deflate's fastest level: the sheet's XML repeats itself, so it still
// shrinks about tenfold, at a fraction of the default level's time.
constexpr int kLevel = 1;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// A zip file written in one pass: each entry deflated as it comes, its sizes
// and checksum in a descriptor after it, the directory at the end.
class ZipWriter {
public:
    ZipWriter(const std::string& file, const std::string& path) : path_(path) {
        file_.reset(fs::openFile(file, "wb"));
        if (!file_)
            fail();
        std::memset(&z_, 0, sizeof z_);
        if (deflateInit2(&z_, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw ReportError("Não foi possível compactar a planilha \"" + fs::shown(path_) + "\"");
        out_.resize(kChunk);
        worker_ = std::thread([this] { compress(); });
    }
    ~ZipWriter() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        ready_.notify_all();
        worker_.join();
        deflateEnd(&z_);
    }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void begin(const std::string& name) {
        drain();
        Entry e;
        e.name = name;
        e.offset = offset_;
        std::string h;
        put32(h, 0x04034b50);
        put16(h, 20);
        put16(h, 0x0808); // sizes follow the data; UTF-8 names
        put16(h, 8);      // deflate
        put16(h, 0);      // time: 00:00
        put16(h, 0x21);   // date: 1980-01-01
        put32(h, 0);
        put32(h, 0);
        put32(h, 0);
        put16(h, static_cast<std::uint16_t>(name.size()));
        put16(h, 0);
        h += name;
        raw(h);
        entries_.push_back(std::move(e));
        deflateReset(&z_);
    }

    // Hands the bytes to the compressing thread and gives back an empty
    // buffer: the next chunk of XML is made while this one is deflated.
    void write(std::string& data) {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return !pending_; });
        if (error_)
            std::rethrow_exception(error_);
        work_.swap(data);
        data.clear();
        pending_ = true;
        ready_.notify_all();
    }

    void end() {
        drain();
        pump({}, Z_FINISH);
        Entry& e = entries_.back();
        e.compressed = offset_ - e.offset - 30 - e.name.size();
        std::string d;
        put32(d, 0x08074b50);
        put32(d, e.crc);
        put32(d, static_cast<std::uint32_t>(e.compressed));
        put32(d, static_cast<std::uint32_t>(e.size));
        raw(d);
    }

    void entry(const std::string& name, std::string data) {
        begin(name);
        write(data);
        end();
    }

    void finish() {
        drain();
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
        if (std::fflush(file_.get()) != 0 || std::ferror(file_.get()))
            fail();
    }

private:
    struct Entry {
        std::string name;
        std::uint64_t offset = 0, size = 0, compressed = 0;
        std::uint32_t crc = 0;
    };

    static void put16(std::string& s, std::uint16_t v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>(v >> 8);
    }
    static void put32(std::string& s, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
    }

    [[noreturn]] void fail() const {
        throw ReportError("Não foi possível gravar a planilha \"" + fs::shown(path_) +
                          "\": " + fs::reason(errno == 0 ? EIO : errno));
    }

    void raw(std::string_view bytes) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size())
            fail();
        offset_ += bytes.size();
        // Without zip64 the offsets and sizes hold 32 bits.
        if (offset_ > 0xFFFFFFF0ULL)
            throw ReportError("A planilha \"" + fs::shown(path_) +
                              "\" passaria de 4 GB: grave as linhas como CSV");
    }

    // The compressing thread: each chunk handed over is counted, deflated and
    // written while the caller makes the next one.
    void compress() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ready_.wait(lock, [this] { return pending_ || stop_; });
            if (!pending_)
                return;
            lock.unlock();
            try {
                Entry& e = entries_.back();
                e.crc = crc32(e.crc, reinterpret_cast<const Bytef*>(work_.data()),
                              static_cast<uInt>(work_.size()));
                e.size += work_.size();
                pump(work_, Z_NO_FLUSH);
            } catch (...) {
                lock.lock();
                error_ = std::current_exception();
                pending_ = false;
                ready_.notify_all();
                continue;
            }
            lock.lock();
            pending_ = false;
            ready_.notify_all();
        }
    }

    // Waits for the thread to be idle; its failure is the caller's now.
    void drain() {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return !pending_; });
        if (error_)
            std::rethrow_exception(error_);
    }

    void pump(std::string_view data, int flush) {
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z_.avail_in = static_cast<uInt>(data.size());
        for (;;) {
            z_.next_out = reinterpret_cast<Bytef*>(out_.data());
            z_.avail_out = static_cast<uInt>(out_.size());
            const int r = deflate(&z_, flush);
            raw(std::string_view(out_.data(), out_.size() - z_.avail_out));
            if (flush == Z_FINISH ? r == Z_STREAM_END : z_.avail_in == 0 && z_.avail_out != 0)
                return;
            if (r == Z_STREAM_ERROR)
                throw ReportError("Não foi possível compactar a planilha \"" + fs::shown(path_) +
                                  "\"");
        }
    }

    std::string path_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    z_stream z_{};
    std::string out_;
    std::vector<Entry> entries_;
    std::uint64_t offset_ = 0;
    // The chunk the thread compresses, and the hand-over between them.
    std::string work_;
    bool pending_ = false, stop_ = false;
    std::exception_ptr error_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::thread worker_;
};

// XML element text: markup escaped, control characters dropped.
void appendText(std::string& out, std::string_view text) {
    appendEscapedMarkup(out, text);
}

std::string columnName(std::size_t c) {
    std::string name;
    for (std::size_t n = c + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

void appendNumber(std::string& out, double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendInt(std::string& out, std::size_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

std::string argb(const Color& c) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "FF%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

// The width Excel stores for a width in characters, as libxlsxwriter
// computes it: whole pixels of Calibri 11's digit (7) plus the padding (5).
double storedWidth(double characters) {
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
    auto key() const { return std::tie(bold, numberFormat, fill, text, indent, header); }
    bool operator<(const Look& o) const { return key() < o.key(); }
};

long rgbOf(const std::optional<Color>& c) {
    return c ? (long(c->r) << 16 | long(c->g) << 8 | long(c->b)) : -1L;
}

class Looks {
public:
    // The style index of a look; 0 is the default look.
    std::size_t id(const Look& look) {
        if (look.key() == Look{}.key())
            return 0;
        auto [it, added] = ids_.emplace(look, list_.size() + 1);
        if (added)
            list_.push_back(look);
        return it->second;
    }

    std::string stylesXml() const {
        std::map<std::string, int> formats;
        std::map<std::pair<bool, long>, int> fonts{{{false, -1L}, 0}};
        std::map<long, int> fills;
        for (const Look& l : list_) {
            if (!l.numberFormat.empty())
                formats.emplace(l.numberFormat, 164 + int(formats.size()));
            fonts.emplace(std::pair{l.bold || l.header, l.text}, int(fonts.size()));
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

void report(const SheetProgress& progress, std::size_t done, std::size_t total) {
    if (progress && !progress(done, total))
        throw WriteCancelled();
}

} // namespace

void writeStreamedXlsx(const SheetTable& table, const SheetRows& rows, const std::string& file,
                       const std::string& path, const SheetProgress& progress) {
    ZipWriter zip(file, path);
    Looks looks;
    const std::size_t first = table.titleLines.size() + 1; // the first data row, 0-based
    std::size_t width = table.headers.size();
    std::vector<std::string> columns;
    const auto column = [&](std::size_t c) -> const std::string& {
        while (columns.size() <= c)
            columns.push_back(columnName(columns.size()));
        return columns[c];
    };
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

    const auto textCell = [&](std::size_t r, std::size_t c, std::string_view text,
                              std::size_t style) {
        x += "<c r=\"" + column(c);
        appendInt(x, r + 1);
        x += '"';
        if (style) {
            x += " s=\"";
            appendInt(x, style);
            x += '"';
        }
        x += " t=\"inlineStr\"><is><t";
        if (!text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '\n' ||
                              text.back() == '\n'))
            x += " xml:space=\"preserve\"";
        x += '>';
        appendText(x, text);
        x += "</t></is></c>";
    };
    const auto rowStart = [&](std::size_t r) {
        x += "<row r=\"";
        appendInt(x, r + 1);
        x += "\">";
    };
    const auto flush = [&] {
        if (x.size() >= kChunk) {
            zip.write(x);
            x.clear();
        }
    };

    Look bold;
    bold.bold = true;
    for (std::size_t l = 0; l < table.titleLines.size(); ++l) {
        rowStart(l);
        textCell(l, 0, table.titleLines[l], looks.id(bold));
        x += "</row>";
    }
    Look header;
    header.header = true;
    rowStart(first - 1);
    for (std::size_t c = 0; c < table.headers.size(); ++c)
        textCell(first - 1, c, table.headers[c], looks.id(header));
    x += "</row>";

    // One look per row kind and column, found once rather than per cell.
    std::map<std::tuple<bool, long, long, int, bool, std::size_t>, std::size_t> styleOf;
    SheetRow row;
    const std::size_t count = rows.size();
    for (std::size_t r = 0; r < count; ++r) {
        if (r % kProgressStep == 0)
            report(progress, r, count);
        rows.fill(r, row);
        const std::size_t xr = r + first;
        rowStart(xr);
        const std::size_t cells = std::max(row.cells.size(), row.fill ? width : 0);
        for (std::size_t c = 0; c < cells; ++c) {
            const SheetCell* cell = c < row.cells.size() ? &row.cells[c] : nullptr;
            const bool number = cell && cell->number && std::isfinite(*cell->number);
            const std::optional<Color> text = row.fill ? row.fillText
                                              : cell   ? cell->color
                                                       : std::nullopt;
            const auto key = std::tuple{
                row.bold, rgbOf(row.fill), rgbOf(text), cell ? cell->indent : 0, number, c};
            auto it = styleOf.find(key);
            if (it == styleOf.end()) {
                Look look;
                look.bold = row.bold;
                look.numberFormat = number ? formatOf(c) : std::string();
                look.fill = rgbOf(row.fill);
                look.text = rgbOf(text);
                look.indent = cell ? cell->indent : 0;
                it = styleOf.emplace(key, looks.id(look)).first;
            }
            const std::size_t style = it->second;
            if (number) {
                x += "<c r=\"" + column(c);
                appendInt(x, xr + 1);
                x += '"';
                if (style) {
                    x += " s=\"";
                    appendInt(x, style);
                    x += '"';
                }
                x += "><v>";
                appendNumber(x, *cell->number);
                x += "</v></c>";
            } else if (cell && !cell->text.empty()) {
                textCell(xr, c, cell->text, style);
            } else if (style) {
                x += "<c r=\"" + column(c);
                appendInt(x, xr + 1);
                x += "\" s=\"";
                appendInt(x, style);
                x += "\"/>";
            }
        }
        x += "</row>";
        flush();
    }
    report(progress, count, count);
    x +=
        R"(</sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>)";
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
    zip.entry(
        "xl/_rels/workbook.xml.rels",
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
        R"(</Relationships>)");
    zip.entry("xl/styles.xml", looks.stylesXml());
    zip.finish();
}

} // namespace lumeto::reporting
