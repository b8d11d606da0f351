#pragma once

#include "platform/format/FormatSettings.h"
#include "resources/DetailKinds.h"
#include "tools/velmora-demo/DemoData.h"
#include "tools/velmora-demo/JsonOut.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace lumeto::demo {

// One store's balance record on one date. values is indexed like
// resources::balanceFields(); amounts are in cents, percentages in
// hundredths of a per cent; the four identifying fields are held apart.
struct BalanceValues {
    std::int32_t id = 0;
    std::string cd, data, hora;
    std::vector<std::int64_t> values;
};

// parent = sum of coef * field over the terms. An approximate sum scales the
// terms by a random factor instead (a cost that is some share of a turnover).
struct FigureTerm {
    int field;
    int coef;
};
struct FigureSum {
    int parent;
    std::vector<FigureTerm> terms;
    bool approximate = false;
};

// percentage = amount / base * 100.
struct FigureShare {
    int field, amount, base;
};

// The figure a drill-down of that kind must match.
struct DrillFigure {
    const resources::DetailKind* kind;
    int field;
};

// How the books add up: board parents over their sub-rows, section totals,
// the figures behind the drill-downs and the percentages.
std::span<const FigureSum> figureSums();
std::span<const FigureShare> figureShares();
std::span<const DrillFigure> drillFigures();

BalanceValues balanceRecord(const DemoData& data, int store, DateDays date);

// What a balance reply leaves out, as a real service may: whole records of
// some stores (indexes of site::stores()), and single members of some
// stores' records (store, index of resources::balanceFields()).
struct Omissions {
    std::vector<int> stores;
    std::vector<std::pair<int, int>> members;
};

// The whole reply to "balancete/<date>": the envelope with one record per
// store, without what omit names.
void writeBalancete(std::string& out, const DemoData& data, DateDays date,
                    const Omissions& omit = {});

} // namespace lumeto::demo
