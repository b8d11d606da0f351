/*
 * Lays the objects of a page out as spreadsheet cells and reads formatted figures back into
 * numbers. buildPageGrid gathers object edges, merges them into grid lines, gives each memo the
 * rows and columns between its edges, then attaches the rules and sorts the cells. An occupancy
 * table shared by the memo and rule passes keeps cells from overlapping. parseFigureText stands
 * apart and accepts only strictly formatted amounts.
 */
#include "platform/report/PageGrid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace lumeto::reporting {

namespace {

// Sorted edges merged into clusters; each cluster is one grid line.
class Edges {
public:
    void add(double v) { raw_.push_back(v); }

    // Each edge is compared with the edge before it, not with the start of its cluster, so near
    // edges chain: with a snap of 0.5, the edges 10, 10.4 and 10.8 become one line at 10. Call it
    // once, after the last add, because it appends to lines_.
    void build(double snap) {
        std::sort(raw_.begin(), raw_.end());
        for (double v : raw_)
            if (lines_.empty() || v - lastRaw_ > snap) {
                lines_.push_back(v);
                lastRaw_ = v;
            } else {
                lastRaw_ = v;
            }
    }

    // Index of the grid line nearest to v.
    int index(double v) const {
        // With lines at 10 and 20, 14 gives 0 and 15 gives 1, as a tie goes to the later line. A
        // value past the end gives the last line.
        const auto it = std::lower_bound(lines_.begin(), lines_.end(), v);
        if (it == lines_.end())
            return static_cast<int>(lines_.size()) - 1;
        const int i = static_cast<int>(it - lines_.begin());
        if (i > 0 && v - lines_[i - 1] < *it - v)
            return i - 1;
        return i;
    }

    const std::vector<double>& lines() const { return lines_; }

    std::vector<double> gaps() const {
        std::vector<double> g;
        for (std::size_t i = 1; i < lines_.size(); ++i)
            g.push_back(lines_[i] - lines_[i - 1]);
        return g;
    }

private:
    std::vector<double> raw_;
    std::vector<double> lines_;
    double lastRaw_ = 0;
};

// Both the edge pass and the cell pass use this test, so every memo placed has had its own edges
// added.
bool isCell(const ReportObject& o) {
    return o.kind == ObjectKind::Memo && o.rect.width > 0 && o.rect.height > 0 &&
           (!o.text.empty() || o.fill);
}

} // namespace

PageGrid buildPageGrid(const PreparedPage& page, double snapMm) {
    Edges xs, ys;
    for (const auto& o : page.objects) {
        if (o.kind == ObjectKind::Line) {
            xs.add(o.rect.x);
            xs.add(o.rect.right());
            ys.add(o.rect.y);
        } else if (isCell(o)) {
            xs.add(o.rect.x);
            xs.add(o.rect.right());
            ys.add(o.rect.y);
            ys.add(o.rect.bottom());
        }
    }
    PageGrid grid;
    xs.build(snapMm);
    ys.build(snapMm);
    // One column needs two vertical lines. A single horizontal line is let through and gives a
    // grid with columns but no rows.
    if (xs.lines().size() < 2 || ys.lines().size() < 1)
        return grid;
    grid.originX = xs.lines().front();
    grid.originY = ys.lines().front();
    grid.columnWidths = xs.gaps();
    grid.rowHeights = ys.gaps();
    const int rows = static_cast<int>(grid.rowHeights.size());
    const int cols = static_cast<int>(grid.columnWidths.size());

    // Occupancy: index into grid.cells of the cell covering (row, col), or -1.
    std::vector<int> owner(
        static_cast<std::size_t>(std::max(rows, 1)) * static_cast<std::size_t>(cols), -1);
    // Row by row: with 4 columns, row 2 and column 1 are at index 9.
    auto at = [&](int r, int c) -> int& {
        return owner[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) +
                     static_cast<std::size_t>(c)];
    };

    for (const auto& o : page.objects) {
        if (!isCell(o))
            continue;
        // r1 and c1 are the lines that close the object, so it covers rows r0 to r1 - 1 and
        // columns c0 to c1 - 1.
        const int r0 = ys.index(o.rect.y), r1 = ys.index(o.rect.bottom());
        const int c0 = xs.index(o.rect.x), c1 = xs.index(o.rect.right());
        if (r1 <= r0 || c1 <= c0)
            continue; // thinner than the snap distance
        // The cell points into page.objects, so the page must outlive the grid and its object list
        // must not change meanwhile.
        GridCell cell{&o, r0, c0, r1 - r0, c1 - c0, std::nullopt};
        bool free = true;
        for (int r = r0; r < r1 && free; ++r)
            for (int c = c0; c < c1 && free; ++c)
                free = at(r, c) < 0;
        if (!free) {
            // Overlapping objects: keep the later one in its first cell if
            // that is still free, as a spreadsheet cannot stack them.
            if (at(r0, c0) >= 0)
                continue;
            cell.rowSpan = cell.colSpan = 1;
        }
        // These indexes match grid.cells only while cells are appended; the sort at the end makes
        // the table stale, so it has to come last.
        const int idx = static_cast<int>(grid.cells.size());
        for (int r = r0; r < r0 + cell.rowSpan; ++r)
            for (int c = c0; c < c0 + cell.colSpan; ++c)
                at(r, c) = idx;
        grid.cells.push_back(cell);
    }

    // Rules become the top border of the cells they run along (the bottom
    // line of the sheet has no row below it and is dropped).
    for (const auto& o : page.objects) {
        if (o.kind != ObjectKind::Line)
            continue;
        const int r = ys.index(o.rect.y);
        if (r >= rows)
            continue;
        const int c0 = xs.index(o.rect.x), c1 = xs.index(o.rect.right());
        for (int c = c0; c < c1; ++c) {
            int idx = at(r, c);
            // No memo covers this spot, so a blank cell is made to carry the rule.
            if (idx < 0) {
                idx = static_cast<int>(grid.cells.size());
                grid.cells.push_back(GridCell{nullptr, r, c, 1, 1, std::nullopt});
                at(r, c) = idx;
            }
            auto& cell = grid.cells[static_cast<std::size_t>(idx)];
            // A rule crossing a merged cell below its first row is not on that cell's top edge and
            // is left out.
            if (cell.row == r)
                cell.ruleAbove = o.color;
        }
    }

    std::sort(grid.cells.begin(), grid.cells.end(), [](const GridCell& a, const GridCell& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
    return grid;
}

// With '.' for thousands and ',' for decimals, "-1.234,56" loses its sign, splits into "1.234" and
// "56", is joined as "1234.56" and returns -1234.56.
std::optional<double> parseFigureText(std::string_view text, const FormatSettings& fs) {
    std::string_view s = text;
    bool negative = false;
    if (!s.empty() && s.front() == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    const auto dec = s.find(fs.decimalSeparator);
    // The separator and two digits make exactly three characters up to the end.
    if (dec == std::string_view::npos || s.size() - dec != 3)
        return std::nullopt;
    const std::string_view whole = s.substr(0, dec), frac = s.substr(dec + 1);
    // Refusing an empty part rules out ",50" and doubled thousand separators.
    auto digits = [](std::string_view d) {
        return !d.empty() &&
               std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(frac))
        return std::nullopt;
    // Groups of three after a first group of one to three digits.
    std::string plain;
    std::size_t pos = 0, group = 0;
    while (true) {
        const auto sep = whole.find(fs.thousandSeparator, pos);
        const std::string_view part =
            whole.substr(pos, sep == std::string_view::npos ? whole.npos : sep - pos);
        // "1234,56" fails here, since its first group has four digits; thousands must be grouped.
        if (!digits(part) || (group == 0 ? part.size() > 3 : part.size() != 3))
            return std::nullopt;
        plain += part;
        ++group;
        if (sep == std::string_view::npos)
            break;
        pos = sep + 1;
    }
    // from_chars, not stod: the latter follows the process locale.
    const std::string number = plain + "." + std::string(frac);
    double v = 0;
    std::from_chars(number.data(), number.data() + number.size(), v);
    return negative ? -v : v;
}

} // namespace lumeto::reporting
