// The detail window's work on a large reply, each case beside its peer in the
// same run: loading (against SQLite parsing and inserting, and against an
// On-Demand walk of every value), filtering (against SQLite's WHERE) and
// ordering (against ORDER BY).

#include "bench/FairPeers.h"
#include "bench/ReplyInputs.h"
#include "bench/SqlitePeer.h"

#include "detail/FilterSteps.h"
#include "detail/KindLoader.h"
#include "detail/StreamLoader.h"
#include "platform/json/JsonValue.h"
#include "platform/memtable/MemTable.h"
#include "velmora/Velmora.DB.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace lumeto;
constexpr std::int64_t kLarge = 1'000'000;

std::unique_ptr<memtable::MemTable> kindTable(const resources::DetailKind& kind) {
    auto table = std::make_unique<memtable::MemTable>(detail::kindFields(kind));
    table->open();
    return table;
}

// The client as the detail window's connection holds it, from one load to the next.
std::unique_ptr<velmora::TDB> client() {
    return std::make_unique<velmora::TDB>("http://127.0.0.1:1/velmora/v2/dornave", "admin", "",
                                          "Velmora");
}

// Reply reading and the kind's loader, as the detail window runs them on a
// reply that came whole at once: the rows read as they came, the check beside
// them, then the rest.
void loadReply(velmora::TDB& db, std::string body, memtable::MemTable& table) {
    const auto& kind = bench::salesKind();
    detail::ArrivingRows arriving(nullptr, kind, kind.segment, table, db.StreamPieces);
    bool loaded = false;
    db.ReadStream(
        std::move(body),
        [&](json::StreamDocument& reply) {
            if (auto rows = detail::detailRows(reply, kind.segment)) {
                arriving.load(reply, *rows);
                loaded = true;
            }
        },
        &arriving);
    if (!loaded)
        throw std::runtime_error("reply not loaded");
}

// Each case starts from the reply as the client holds it once received (a
// buffer of its own, with the room the client leaves), made outside the timing.
void BM_LoadOurs(benchmark::State& state) {
    bench::useBrazilianSettings();
    const auto& kind = bench::salesKind();
    const std::string& reply = bench::detailReply(kind, state.range(0));
    const auto db = client();
    for (auto _ : state) {
        state.PauseTiming();
        std::string body;
        body.reserve(reply.size() + 64);
        body = reply;
        auto table = kindTable(kind);
        state.ResumeTiming();
        loadReply(*db, std::move(body), *table);
        state.PauseTiming();
        if (table->totalRowCount() != state.range(0))
            state.SkipWithError("wrong row count");
        table.reset();
        state.ResumeTiming();
    }
    state.SetLabel(json::StreamDocument::kernelName());
}

// The fair peer: On-Demand bound straight into one prepared insert, one
// transaction, an in-memory database.
void BM_LoadSqlite(benchmark::State& state) {
    bench::useBrazilianSettings();
    const auto& kind = bench::salesKind();
    const std::string& reply = bench::detailReply(kind, state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto padded = std::make_unique<bench::PaddedReply>(reply);
        auto db = std::make_unique<bench::SqlitePeer>(kind);
        state.ResumeTiming();
        if (bench::parseAndInsert(db->handle(), kind, *padded) !=
            static_cast<std::size_t>(state.range(0)))
            state.SkipWithError("wrong row count");
        state.PauseTiming();
        db.reset();
        padded.reset();
        state.ResumeTiming();
    }
}

// The floor for a streamed loader: On-Demand reading every value once.
void BM_LoadOnDemand(benchmark::State& state) {
    const auto& kind = bench::salesKind();
    const std::string& reply = bench::detailReply(kind, state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto padded = std::make_unique<bench::PaddedReply>(reply);
        state.ResumeTiming();
        benchmark::DoNotOptimize(bench::walkEveryValue(*padded, kind.segment));
        state.PauseTiming();
        padded.reset();
        state.ResumeTiming();
    }
    state.SetLabel(bench::activeKernel());
}

// One loaded table and one filled database shared by the filter and sort cases.
struct Loaded {
    std::unique_ptr<memtable::MemTable> table;
    std::unique_ptr<bench::SqlitePeer> db;
};

Loaded& loaded() {
    static Loaded l = [] {
        bench::useBrazilianSettings();
        const auto& kind = bench::salesKind();
        const std::string& reply = bench::detailReply(kind, kLarge);
        Loaded out;
        out.table = kindTable(kind);
        loadReply(*client(), reply, *out.table);
        out.db = std::make_unique<bench::SqlitePeer>(kind);
        bench::parseAndInsert(out.db->handle(), kind, bench::PaddedReply(reply));
        return out;
    }();
    return l;
}

struct FilterCase {
    const char* ours;
    const char* sql;
};

const FilterCase kFilters[] = {
    {"(Total>100) and (Nome like '%CAIXA%')",
     "SELECT rowid FROM t WHERE Total > 100 AND Nome LIKE '%CAIXA%'"},
    {"(Data between '01/03/2019' and '31/05/2019')",
     "SELECT rowid FROM t WHERE Data BETWEEN 17956 AND 18047"},
};

void BM_FilterOurs(benchmark::State& state) {
    auto& t = *loaded().table;
    const FilterCase& c = kFilters[state.range(0)];
    t.setIndexFieldNames("");
    std::int64_t kept = 0;
    for (auto _ : state) {
        t.setFiltered(false);
        t.setFilter(c.ours);
        t.setFiltered(true);
        kept = t.recordCount();
    }
    if (kept != static_cast<std::int64_t>(loaded().db->rowids(c.sql).size()))
        state.SkipWithError("filter keeps other rows than SQLite");
    state.counters["rows"] = static_cast<double>(kept);
    t.setFiltered(false);
}

void BM_FilterSqlite(benchmark::State& state) {
    auto& db = *loaded().db;
    const FilterCase& c = kFilters[state.range(0)];
    std::size_t kept = 0;
    for (auto _ : state)
        kept = db.rowids(c.sql).size();
    state.counters["rows"] = static_cast<double>(kept);
}

const char* const kSortFields[] = {"Nome", "Total"};

void BM_SortOurs(benchmark::State& state) {
    auto& t = *loaded().table;
    t.setFiltered(false);
    for (auto _ : state) {
        t.setIndexFieldNames(kSortFields[state.range(0)]);
        t.first();
        benchmark::DoNotOptimize(t.recNo());
    }
    t.setIndexFieldNames("");
}

void BM_SortSqlite(benchmark::State& state) {
    auto& db = *loaded().db;
    const std::string sql =
        std::string("SELECT rowid FROM t ORDER BY ") + kSortFields[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(db.rowids(sql).size());
}

// Filters added one after another in the window's steps (each joined onto
// the last with "and"), 5,000 of them on 15 rows: the time grows with their
// number, each step reading only what it adds.
void BM_AccumulatedFilters(benchmark::State& state) {
    bench::useBrazilianSettings();
    const auto& kind = bench::salesKind();
    auto table = kindTable(kind);
    for (int r = 0; r < 15; ++r) {
        table->append();
        table->fieldByName("Total").setFloat(100.0 + r);
        table->post();
    }
    for (auto _ : state) {
        detail::FilterSteps steps;
        for (std::int64_t i = 0; i < state.range(0); ++i)
            steps.apply(*table, 2, "Total", {std::to_string(i % 50), "", "", 0, 0});
        benchmark::DoNotOptimize(table->recordCount());
        steps.clear(*table);
    }
}

} // namespace

// Names: <case>/<who>/<size or variant>; scripts/bench pairs them up by case.
// scripts/bench runs them with repetitions in random interleaving (ours,
// peer, ours, peer...) and reads the medians, which leave out the first,
// cold repetition of each case.
#define LUMETO_CASE(fn, name)                                                                      \
    BENCHMARK(fn)->Name(name)->Unit(benchmark::kMillisecond)->UseRealTime()

LUMETO_CASE(BM_LoadOurs, "load/ours")->Arg(100'000)->Arg(kLarge)->Iterations(2);
LUMETO_CASE(BM_LoadSqlite, "load/sqlite")->Arg(100'000)->Arg(kLarge)->Iterations(2);
LUMETO_CASE(BM_LoadOnDemand, "load/ondemand")->Arg(100'000)->Arg(kLarge)->Iterations(2);
LUMETO_CASE(BM_FilterOurs, "filter/ours")->DenseRange(0, 1)->MinTime(0.2)->MinWarmUpTime(0.2);
LUMETO_CASE(BM_FilterSqlite, "filter/sqlite")->DenseRange(0, 1)->MinTime(0.2)->MinWarmUpTime(0.2);
LUMETO_CASE(BM_SortOurs, "sort/ours")->DenseRange(0, 1)->MinTime(0.2)->MinWarmUpTime(0.2);
LUMETO_CASE(BM_SortSqlite, "sort/sqlite")->DenseRange(0, 1)->MinTime(0.2)->MinWarmUpTime(0.2);
LUMETO_CASE(BM_AccumulatedFilters, "filters/ours")->Arg(1'000)->Arg(5'000)->Iterations(1);

BENCHMARK_MAIN();
