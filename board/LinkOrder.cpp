/*
 * Sorts the labels that carry drill links by their place on the board: first by the left edge of
 * their column, then by top, then by left. Links whose label the layout does not know are left
 * out.
 */
#include "board/LinkOrder.h"

#include "resources/BoardLayout.h"
#include "resources/DrillDown.h"

#include <algorithm>
#include <tuple>

namespace lumeto::dashboard {

namespace res = resources;

namespace {

// The left edge of the column picture a label stands on.
int columnOf(const res::BoardLabel& label) {
    for (const res::BoardSection& s : res::boardSections())
        if (s.name == label.section)
            return s.pictureRect.left;
    return res::stockAgeTable().pictureRect.left;
}

} // namespace

std::vector<std::string_view> linkReadingOrder() {
    struct Place {
        std::string_view label;
        std::tuple<int, int, int> key;
    };
    std::vector<Place> places;
    for (const res::DrillLink& link : res::drillLinks()) {
        const res::BoardLabel* def = res::findBoardLabel(link.label);
        if (def)
            places.push_back({link.label, {columnOf(*def), def->rect.top, def->rect.left}});
    }
    // Tuples compare left to right: (10, 200, 15) comes before (300, 50, 310), though it lies
    // lower. Equal keys keep the link table's order.
    std::stable_sort(places.begin(), places.end(),
                     [](const Place& a, const Place& b) { return a.key < b.key; });
    std::vector<std::string_view> out;
    for (const Place& p : places)
        out.push_back(p.label);
    return out;
}

} // namespace lumeto::dashboard
