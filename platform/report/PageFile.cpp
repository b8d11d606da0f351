/*
 * Converts a prepared page to tab-separated text and back. writePageText puts out a signature
 * line, one setup line and then one line per object in list order; readPageText takes the same
 * lines apart with split and turns fields into values through a Reader, which throws at the first
 * field it can't accept. The two functions share the tags, the field order and the field counts,
 * so a change to one needs the same change in the other. savePage and loadPage only join this text
 * form to the file helpers.
 */
#include "platform/report/PageFile.h"

#include "platform/report/AtomicFile.h"

#include <charconv>
#include <vector>

namespace lumeto::reporting {

namespace {

// Compared as a whole with the first line, so changing any of it makes pages saved earlier
// unreadable.
constexpr std::string_view magic = "lumeto-page\t1";

// Tabs separate fields and newlines separate lines, so neither may appear raw inside a value. The
// backslash is doubled too, or a text that really holds a backslash and a t would come back as a
// tab.
std::string escape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Goes left to right and consumes two characters per escape, so a doubled backslash followed by t
// gives a backslash and a t, not a tab. An unknown escape yields its second character, and a lone
// backslash at the end is kept.
std::string unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char n = s[++i];
            out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

// to_chars without a precision gives the shortest digits that read back as the same double, so
// saving and loading doesn't drift. The longest such form is 24 characters, which fits the buffer.
std::string num(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Keeps empty fields, so n tabs always give n + 1 fields and the counts checked in readPageText
// hold even for a memo with no text. The views point into the line and must not outlive it.
std::vector<std::string_view> split(std::string_view line) {
    std::vector<std::string_view> f;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        f.push_back(line.substr(start, tab == std::string_view::npos ? line.npos : tab - start));
        if (tab == std::string_view::npos)
            return f;
        start = tab + 1;
    }
}

char halignCode(HAlign a) {
    return a == HAlign::Left ? 'L' : a == HAlign::Center ? 'C' : 'R';
}
char valignCode(VAlign a) {
    return a == VAlign::Top ? 'T' : a == VAlign::Center ? 'C' : 'B';
}

// Holds the current line number so that a failed conversion can report where it happened.
struct Reader {
    int lineNo = 0;

    [[noreturn]] void fail() const {
        throw ReportError("Arquivo de relatório preparado inválido (linha " +
                          std::to_string(lineNo) + ")");
    }
    double number(std::string_view s) const {
        double v = 0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        // The number must fill the whole field: "12x" stops before the x and is refused, as is an
        // empty field.
        if (r.ec != std::errc() || r.ptr != s.data() + s.size())
            fail();
        return v;
    }
    Color color(std::string_view s) const {
        const auto c = Color::fromHex(s);
        if (!c)
            fail();
        return *c;
    }
    HAlign halign(std::string_view s) const {
        if (s == "L")
            return HAlign::Left;
        if (s == "C")
            return HAlign::Center;
        if (s == "R")
            return HAlign::Right;
        fail();
    }
    VAlign valign(std::string_view s) const {
        if (s == "T")
            return VAlign::Top;
        if (s == "C")
            return VAlign::Center;
        if (s == "B")
            return VAlign::Bottom;
        fail();
    }
    // Reads four fields from `at` on without a bounds check; the caller must have checked the
    // field count first.
    RectMm rect(const std::vector<std::string_view>& f, std::size_t at) const {
        return {number(f[at]), number(f[at + 1]), number(f[at + 2]), number(f[at + 3])};
    }
};

} // namespace

std::string writePageText(const PreparedPage& page) {
    const auto& s = page.setup;
    std::string out(magic);
    out += "\nsetup\t" + num(s.paperWidth) + "\t" + num(s.paperHeight) + "\t" +
           (s.orientation == Orientation::Landscape ? "landscape" : "portrait") + "\t" +
           num(s.marginLeft) + "\t" + num(s.marginTop) + "\t" + num(s.marginRight) + "\t" +
           num(s.marginBottom) + "\n";
    for (const auto& o : page.objects) {
        const std::string rect = num(o.rect.x) + "\t" + num(o.rect.y) + "\t" + num(o.rect.width) +
                                 "\t" + num(o.rect.height);
        if (o.kind == ObjectKind::Line) {
            // Eight fields: tag, name, four of the rectangle, colour and width.
            out += "line\t" + escape(o.name) + "\t" + rect + "\t" + o.color.hex() + "\t" +
                   num(o.lineWidth) + "\n";
            continue;
        }
        std::string style;
        if (o.font.bold)
            style += 'b';
        if (o.font.italic)
            style += 'i';
        // Fourteen fields, with the text last. A dash stands for no style or no fill; it can't be
        // mistaken for a colour, since those start with '#'.
        out += "memo\t" + escape(o.name) + "\t" + rect + "\t" + escape(o.font.family) + "\t" +
               num(o.font.points) + "\t" + (style.empty() ? "-" : style) + "\t" + o.color.hex() +
               "\t" + halignCode(o.halign) + "\t" + valignCode(o.valign) + "\t" +
               (o.fill ? o.fill->hex() : "-") + "\t" + escape(o.text) + "\n";
    }
    return out;
}

PreparedPage readPageText(std::string_view text) {
    PreparedPage page;
    Reader r;
    bool haveSetup = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        // After a last line without a newline this is one past the end, which simply ends the
        // loop.
        pos = end + 1;
        ++r.lineNo;
        if (r.lineNo == 1) {
            if (line != magic)
                r.fail();
            continue;
        }
        // Blank lines are skipped but still counted, so reported numbers match a text editor's.
        if (line.empty())
            continue;
        const auto f = split(line);
        // Tag and field count are tested together, which is what makes the fixed indexes below
        // valid. A known tag with a wrong count ends in the final else and fails.
        if (f[0] == "setup" && f.size() == 8) {
            auto& s = page.setup;
            s.paperWidth = r.number(f[1]);
            s.paperHeight = r.number(f[2]);
            if (f[3] != "landscape" && f[3] != "portrait")
                r.fail();
            s.orientation = f[3] == "landscape" ? Orientation::Landscape : Orientation::Portrait;
            s.marginLeft = r.number(f[4]);
            s.marginTop = r.number(f[5]);
            s.marginRight = r.number(f[6]);
            s.marginBottom = r.number(f[7]);
            haveSetup = true;
        } else if (f[0] == "line" && f.size() == 8) {
            ReportObject o;
            o.kind = ObjectKind::Line;
            o.name = unescape(f[1]);
            o.rect = r.rect(f, 2);
            o.color = r.color(f[6]);
            o.lineWidth = r.number(f[7]);
            page.objects.push_back(std::move(o));
        } else if (f[0] == "memo" && f.size() == 14) {
            // The kind isn't set here, so a loaded memo depends on the default kind of
            // ReportObject.
            ReportObject o;
            o.name = unescape(f[1]);
            o.rect = r.rect(f, 2);
            o.font.family = unescape(f[6]);
            o.font.points = r.number(f[7]);
            // The writer puts b before i, so "ib" is refused.
            if (f[8] != "-" && f[8] != "b" && f[8] != "i" && f[8] != "bi")
                r.fail();
            o.font.bold = f[8].find('b') != std::string_view::npos;
            o.font.italic = f[8].find('i') != std::string_view::npos;
            o.color = r.color(f[9]);
            o.halign = r.halign(f[10]);
            o.valign = r.valign(f[11]);
            if (f[12] != "-")
                o.fill = r.color(f[12]);
            o.text = unescape(f[13]);
            page.objects.push_back(std::move(o));
        } else {
            r.fail();
        }
    }
    if (!haveSetup) {
        r.lineNo = std::max(r.lineNo, 1);
        r.fail();
    }
    return page;
}

void savePage(const PreparedPage& page, const std::string& path) {
    writeTextFileAtomically(path, writePageText(page));
}

PreparedPage loadPage(const std::string& path) {
    return readPageText(readTextFile(path));
}

} // namespace lumeto::reporting
