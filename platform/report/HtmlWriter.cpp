/*
 * Turns a prepared page into HTML text in one pass: a style sheet built from the paper size and
 * settings, then one absolutely placed div for each object, in page order. Lengths go through
 * num(), while names and texts go through escapeMarkup(). The escaping works on UTF-8 bytes and
 * can append to a caller's buffer, which spares a temporary string for each piece. The whole
 * document is built in memory before writing starts.
 */
#include "platform/report/HtmlWriter.h"

#include "platform/report/AtomicFile.h"
#include "platform/report/FontNames.h"

#include "platform/format/Utf8.h"

#include <charconv>
#include <cmath>

namespace lumeto::reporting {

namespace {

// Hundredths are finer than any screen.
std::string num(double v) {
    char buf[32];
    // to_chars ignores the locale, so no decimal comma gets into the CSS, and writes the shortest
    // form: 12.3456 gives 12.35 and 210.0 gives 210.
    const auto r = std::to_chars(buf, buf + sizeof buf, std::round(v * 100) / 100);
    return std::string(buf, r.ptr);
}

std::string mm(double v) {
    return num(v) + "mm";
}

std::string fontFamilyList(const std::string& family) {
    std::string out;
    // Single quotes, because the list sits inside a double-quoted style attribute: Arial gives
    // 'Arial','Liberation Sans',sans-serif.
    for (const auto& f : fontFallbacks(family))
        out += "'" + escapeMarkup(f) + "',";
    return out + "sans-serif";
}

// There is no semicolon at the end, so what follows must begin with one.
std::string box(const RectMm& r) {
    return "left:" + mm(r.x) + ";top:" + mm(r.y) + ";width:" + mm(r.width) +
           ";height:" + mm(r.height);
}

} // namespace

void appendEscapedMarkup(std::string& out, std::string_view text) {
    // Runs of plain bytes are copied whole: a million rows of cells pass here.
    // Control characters are not allowed in XML and mean nothing on a page.
    std::size_t from = 0;
    // from marks the first byte not yet copied. In a&b the loop stops at index 1, copies a, adds
    // the entity and sets from to 2; the last append copies b.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const char* entity = nullptr;
        std::size_t skip = 0;
        switch (c) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '"':
            entity = "&quot;";
            break;
        default:
            // 0xC2 leads the two-byte forms of U+0080 to U+00BF, some of which are control
            // characters, so it needs the closer look of controlLength(); a result of 0 keeps the
            // byte.
            if (c >= 0x20 && c != 0x7F && c != 0xC2)
                continue;
            skip = text::controlLength(text, i);
            if (skip == 0)
                continue;
        }
        out.append(text, from, i - from);
        if (entity) {
            out += entity;
            from = i + 1;
        } else {
            from = i + skip;
            // The loop's own step adds the remaining one.
            i += skip - 1;
        }
    }
    out.append(text, from, text.size() - from);
}

std::string escapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscapedMarkup(out, text);
    return out;
}

std::string htmlPage(const PreparedPage& page, const HtmlExportSettings& settings,
                     const std::string& title) {
    const auto& s = page.setup;
    std::string out;
    out += "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>" +
           escapeMarkup(title) + "</title>\n<style>\n";
    out += ".page{position:relative;";
    // A minimum width lets the page block stretch with the window; a fixed one holds it to the
    // paper.
    out += settings.fixedWidth ? "width:" + mm(s.paperWidth) + ";"
                               : "min-width:" + mm(s.paperWidth) + ";";
    out += "height:" + mm(s.paperHeight) + ";";
    if (settings.centered)
        out += "margin:0 auto;";
    if (settings.background)
        out += "background:#ffffff;";
    out += "}\n";
    // The padding is the engine's gap between a cell's frame and its text.
    out += ".page div{position:absolute;box-sizing:border-box;overflow:hidden;white-space:nowrap;"
           "display:flex;padding:0.26mm 0.53mm;}\n";
    // This selector is more specific than the one above and so wins; with cell padding a rule's
    // box could not be as thin as its line.
    out += ".page div.rule{padding:0;}\n</style>\n</head>\n<body>\n<div class=\"page\">\n";
    for (const auto& o : page.objects) {
        // A line is the top border of an empty box: rect gives its place and length, lineWidth its
        // thickness.
        if (o.kind == ObjectKind::Line) {
            out += "<div class=\"rule\" style=\"" + box(o.rect) + ";border-top:" + mm(o.lineWidth) +
                   " solid " + o.color.hex() + "\"></div>\n";
            continue;
        }
        out += "<div";
        if (!o.name.empty())
            out += " id=\"" + escapeMarkup(o.name) + "\"";
        out += " style=\"" + box(o.rect) + ";font-family:" + fontFamilyList(o.font.family) +
               ";font-size:" + num(o.font.points) + "pt";
        if (o.font.bold)
            out += ";font-weight:bold";
        if (o.font.italic)
            out += ";font-style:italic";
        out += ";color:" + o.color.hex();
        if (o.fill)
            out += ";background-color:" + o.fill->hex();
        // In a flex row justify-content moves the text sideways and align-items moves it up and
        // down.
        out += o.halign == HAlign::Left     ? ";justify-content:flex-start"
               : o.halign == HAlign::Center ? ";justify-content:center"
                                            : ";justify-content:flex-end";
        out += o.valign == VAlign::Top      ? ";align-items:flex-start"
               : o.valign == VAlign::Center ? ";align-items:center"
                                            : ";align-items:flex-end";
        out += "\">" + escapeMarkup(o.text) + "</div>\n";
    }
    out += "</div>\n</body>\n</html>\n";
    return out;
}

void writeHtml(const PreparedPage& page, const HtmlExportSettings& settings,
               const std::string& title, const std::string& path) {
    writeTextFileAtomically(path, htmlPage(page, settings, title));
}

} // namespace lumeto::reporting
