/*
 * Implements colours as hex text, the A4 test and the report template. A template collects objects
 * positioned relative to the margins; prepare copies them to paper positions and keeps the result,
 * which prepared hands out again. Lookups by name ignore case.
 */
#include "platform/report/ReportPage.h"

#include "platform/format/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lumeto::reporting {

std::string Color::hex() const {
    // Seven characters and the terminating null.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", r, g, b);
    return buf;
}

std::optional<Color> Color::fromHex(std::string_view text) {
    // Only the full form with '#' and six digits is accepted, in either case; "#fff" gives
    // nullopt.
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    std::uint8_t v[3];
    for (int i = 0; i < 3; ++i) {
        unsigned n = 0;
        for (int k = 0; k < 2; ++k) {
            const char c = ::lumeto::text::lowerAscii(text[1 + i * 2 + k]);
            if (c >= '0' && c <= '9')
                n = n * 16 + static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                n = n * 16 + static_cast<unsigned>(c - 'a' + 10);
            else
                return std::nullopt;
        }
        v[i] = static_cast<std::uint8_t>(n);
    }
    return Color{v[0], v[1], v[2]};
}

// Holds in either orientation, with less than half a millimetre of tolerance per side.
bool PageSetup::isA4() const {
    const double shortSide = std::min(paperWidth, paperHeight);
    const double longSide = std::max(paperWidth, paperHeight);
    return std::abs(shortSide - 210) < 0.5 && std::abs(longSide - 297) < 0.5;
}

ReportTemplate::ReportTemplate(std::string name, PageSetup setup)
    : name_(std::move(name)), setup_(setup) {}

ReportObject& ReportTemplate::add(ReportObject object) {
    // Names must be unique so that find has one answer; unnamed objects may repeat.
    if (!object.name.empty() && find(object.name))
        throw ReportError("O relatório já tem um objeto chamado '" + object.name + "'");
    objects_.push_back(std::move(object));
    return objects_.back();
}

ReportObject* ReportTemplate::find(std::string_view name) {
    for (auto& o : objects_)
        if (::lumeto::text::equalsIgnoringCase(o.name, name))
            return &o;
    return nullptr;
}

const ReportObject* ReportTemplate::find(std::string_view name) const {
    return const_cast<ReportTemplate*>(this)->find(name);
}

ReportObject& ReportTemplate::object(std::string_view name) {
    if (auto* o = find(name))
        return *o;
    throw ReportError("Objeto '" + std::string(name) + "' não encontrado no relatório " + name_);
}

// The margins are added to copies, so the template stays unchanged and preparing twice doesn't
// shift objects twice. With a left margin of 10, an object at x = 5 lands at 15. The next call
// replaces the page behind the returned reference.
const PreparedPage& ReportTemplate::prepare() {
    PreparedPage page;
    page.setup = setup_;
    page.objects.reserve(objects_.size());
    for (const auto& o : objects_) {
        ReportObject placed = o;
        placed.rect.x += setup_.marginLeft;
        placed.rect.y += setup_.marginTop;
        page.objects.push_back(std::move(placed));
    }
    prepared_ = std::move(page);
    return *prepared_;
}

// Returns the page as of the last prepare; objects added since then aren't in it.
const PreparedPage& ReportTemplate::prepared() const {
    if (!prepared_)
        throw ReportError("O relatório " + name_ + " ainda não foi preparado");
    return *prepared_;
}

} // namespace lumeto::reporting
