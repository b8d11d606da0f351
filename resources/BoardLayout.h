#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace lumeto::resources {

// The figure board of the dashboard: every label, the field it shows, its look,
// its click handler and its place in the scroll box. The dashboard builds, fills
// and links its labels from this table; the report copies label texts by name.

struct Rgb {
    std::uint8_t r, g, b;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kNegativeRed{255, 0, 0};
inline constexpr Rgb kTotalBlue{0, 120, 179};
inline constexpr Rgb kTotalLightBlue{0, 128, 255};
inline constexpr Rgb kPercentPurple{128, 0, 128};
inline constexpr Rgb kHeadingText{255, 255, 255};

// The component Tag; the board's passes select on it alone.
inline constexpr int kFigureTag = 10;    // cleared to "0,00", red when negative
inline constexpr int kTotalTag = 5;      // keeps its blue
inline constexpr int kPercentageTag = 0; // blanked in comparison mode

// Font style bits.
inline constexpr int kBold = 1;
inline constexpr int kItalic = 2;
inline constexpr int kUnderline = 4;

inline constexpr std::string_view kBoardFont = "Calibri";
inline constexpr int kFigureFontPx = 13;
inline constexpr int kPercentFontPx = 11;

// Scroll box content size and the pitch of the rows.
inline constexpr int kBoardWidth = 1146;
inline constexpr int kBoardHeight = 777;
inline constexpr int kRowPitch = 18;

inline constexpr int kFigureWidth = 36;
inline constexpr int kFigureHeight = 15;
inline constexpr int kPercentWidth = 26;
inline constexpr int kPercentHeight = 13;

inline constexpr std::string_view kFigureZero = "0,00";
inline constexpr std::string_view kPercentDesignText = "(50%)";
inline constexpr std::string_view kFigureDesignText = "Label3";

struct Rect {
    int left, top, width, height;
    constexpr int right() const { return left + width; }
    constexpr int bottom() const { return top + height; }
};

// One amount row of a section.
struct BoardRow {
    std::string_view caption;      // drawn at the row's left; empty where a link label captions it
    std::string_view captionLabel; // the product-line link label captioning the row, else empty
    std::string_view label;        // value label, e.g. "Label3"
    std::string_view field;        // balance field as the design names it (lookups ignore case)
    int tag;                       // kFigureTag or kTotalTag
    int style;                     // kBold | kItalic | kUnderline
    Rgb colour;                    // design colour
    std::string_view click;        // click handler, e.g. "Label3Click"; empty when not a link
    bool handCursor;               // every link shows the hand
    std::string_view percentLabel; // percentage label beside the amount, e.g. "lf1"; may be empty
    std::string_view percentField;
    int level; // 0 main row, 1 sub-row, 2 sub-sub-row (caption indent)
};

struct BoardSection {
    std::string_view name;    // heading text
    Rgb heading;              // heading bar hue
    std::string_view picture; // the column picture it is drawn on, e.g. "Image2"
    Rect pictureRect;         // the whole column picture
    int headingTop;           // y of the heading bar
    int firstRowY;            // top of the first value label
    int valueRight;           // right edge of the value labels
    int percentRight;         // right edge of the percentage labels; 0 when none
    std::span<const BoardRow> rows;

    constexpr int rowTop(int row) const { return firstRowY + row * kRowPitch; }
};

// The stock-age turnover table: two amount columns, each with a percentage beside it.
struct StockAgeRow {
    std::string_view caption;
    bool bold;
    std::string_view costLabel, costField;
    std::string_view costPercentLabel, costPercentField;
    std::string_view saleLabel, saleField;
    std::string_view salePercentLabel, salePercentField;
    std::string_view salePercentText; // fixed text where the row has no field ("100,00")
};

struct StockAgeTable {
    std::string_view picture;
    Rect pictureRect;
    Rgb heading;
    std::span<const std::string_view> headers; // "Fat. Mov. Estoque", "Custo Fábrica", "%", ...
    int firstRowY;
    int costRight, costPercentRight, saleRight, salePercentRight;
    std::span<const StockAgeRow> rows;

    constexpr int rowTop(int row) const { return firstRowY + row * kRowPitch; }
};

// The six link labels captioning the first rows of "Faturamento".
struct ProductLineLabel {
    std::string_view name;           // "lFatBike"
    std::string_view defaultCaption; // "Bicicleta"
    std::string_view bicycleCaption; // "Varejo", for the bicycle shops
    bool bold;
    bool alignRight; // sub-lines are right-aligned to one edge
    Rect rect;
};

enum class LabelKind { Figure, Total, Percentage, ProductLine, Static };

// Every label of the board, flat, in the order the fill writes them: the
// amounts (sections, then the stock-age cost and sale columns before "Saldo
// Geral"), then the percentages, then the product-line captions and the
// static texts.
struct BoardLabel {
    std::string_view name;
    LabelKind kind = LabelKind::Figure;
    int tag = 0;
    std::string_view field = {};     // empty for fixed texts and captions
    std::string_view fixedText = {}; // "100,00", "(%)"; empty when filled from a field
    std::string_view section = {};   // heading of the section, or "Fat. Mov. Estoque"
    std::string_view caption = {}; // the row's caption (default product-line caption where linked)
    int style = 0;
    Rgb colour = kBlack;
    int fontPx = kFigureFontPx;
    bool alignRight = false;
    Rect rect = {};
    std::string_view click = {};
    bool handCursor = false;
};

// The ten sections in fill order: "Estoque", "Inadimplência", "Lotes",
// "Outros", "Contas a Receber", "Movimento - Caixa/Banco", "Contas a Pagar",
// "Faturamento", "Saldo Geral", "Saldos".
std::span<const BoardSection> boardSections();

const StockAgeTable& stockAgeTable();

std::span<const ProductLineLabel> productLineLabels();

// Stores 1, 7 and 8 of the store list sell bicycles and name their lines differently.
bool isBicycleShop(int storeIndex);
std::string_view productLineCaption(const ProductLineLabel& label, int storeIndex);

std::span<const BoardLabel> boardLabels();

// The label of that name (exact); nullptr when there is none.
const BoardLabel* findBoardLabel(std::string_view name);

} // namespace lumeto::resources
