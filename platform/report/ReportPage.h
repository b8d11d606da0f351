#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumeto::reporting {

// A failure of the report engine or of an export; the message is for the user.
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Color {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Color&, const Color&) = default;
    // "#rrggbb", as HTML and the spreadsheet formats write it.
    std::string hex() const;
    // Parses "#rrggbb"; nullopt otherwise.
    static std::optional<Color> fromHex(std::string_view text);
};

namespace colors {
inline constexpr Color black{0, 0, 0};
inline constexpr Color white{255, 255, 255};
inline constexpr Color grey{128, 128, 128};
inline constexpr Color navy{0, 0, 128};
inline constexpr Color purple{128, 0, 128};
inline constexpr Color red{255, 0, 0};
// The system button face, the light grey of striped rows.
inline constexpr Color buttonFace{240, 240, 240};
} // namespace colors

struct Font {
    std::string family = "Arial";
    double points = 10;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const Font&, const Font&) = default;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

// Rectangle in millimetres.
struct RectMm {
    double x = 0, y = 0, width = 0, height = 0;
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    friend bool operator==(const RectMm&, const RectMm&) = default;
};

enum class ObjectKind { Memo, Line };

// One object of a page: a text rectangle (memo) or a horizontal rule (line,
// whose height is 0 and whose colour is the rule's).
struct ReportObject {
    ObjectKind kind = ObjectKind::Memo;
    std::string name;
    RectMm rect;
    std::string text; // UTF-8
    Font font;
    Color color = colors::black;
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Top;
    std::optional<Color> fill;
    double lineWidth = 0.26; // mm, one screen pixel
    friend bool operator==(const ReportObject&, const ReportObject&) = default;
};

enum class Orientation { Portrait, Landscape };

// Paper and margins in millimetres; object positions are from the top-left
// corner of the printable area (inside the margins).
struct PageSetup {
    double paperWidth = 297;
    double paperHeight = 210;
    Orientation orientation = Orientation::Landscape;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    // 297 x 210 mm either way round, which spreadsheets call paper 9.
    bool isA4() const;
    friend bool operator==(const PageSetup&, const PageSetup&) = default;
};

// A page ready for the renderers: objects placed on the paper (margins
// already added), in drawing order.
struct PreparedPage {
    PageSetup setup;
    std::vector<ReportObject> objects;
    friend bool operator==(const PreparedPage&, const PreparedPage&) = default;
};

// The pages of a report, each made when it is asked for, so that a report of
// thousands of pages is never held whole: the preview keeps the page shown,
// the printer and the PDF writer one page at a time.
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual int pageCount() const = 0;
    // Page `index`, from 0; callers keep it below pageCount().
    virtual PreparedPage page(int index) const = 0;
};

// Pages already made, held whole.
class PageList final : public PageSource {
public:
    explicit PageList(std::vector<PreparedPage> pages) : pages_(std::move(pages)) {}
    int pageCount() const override { return static_cast<int>(pages_.size()); }
    PreparedPage page(int index) const override {
        return pages_.at(static_cast<std::size_t>(index));
    }

private:
    std::vector<PreparedPage> pages_;
};

// A one-page template: named objects whose texts and colours are changed
// before each prepare.
class ReportTemplate {
public:
    ReportTemplate() = default;
    ReportTemplate(std::string name, PageSetup setup);

    const std::string& name() const { return name_; }
    const PageSetup& setup() const { return setup_; }
    const std::vector<ReportObject>& objects() const { return objects_; }

    // Adds an object; a second object of the same name (case ignored) is
    // refused, since lookups could not tell them apart.
    ReportObject& add(ReportObject object);

    // The object of that name, case ignored; nullptr when there is none.
    ReportObject* find(std::string_view name);
    const ReportObject* find(std::string_view name) const;
    // As find, but a missing object raises ReportError.
    ReportObject& object(std::string_view name);

    // Builds the page from the objects as they are now. Each call replaces
    // what an earlier one produced.
    const PreparedPage& prepare();
    // The last prepared page; raises when prepare was never called.
    const PreparedPage& prepared() const;
    bool isPrepared() const { return prepared_.has_value(); }

private:
    std::string name_;
    PageSetup setup_;
    std::vector<ReportObject> objects_;
    std::optional<PreparedPage> prepared_;
};

} // namespace lumeto::reporting
