/*
 * Collects one balance figure per store over a range of dates and writes the result as JSON or as
 * a sheet. A name is first resolved to a figure, then fetchHistory spreads the dates over two
 * groups of threads: readers look for stored days from the oldest date on, requesters load from
 * the newest back and take what the readers did not find. Once all threads are joined, the days
 * are put together in date order, with a recorded reason for each value that is lacking. Both
 * outputs read that one result, so they agree on gaps and on the chain's sum.
 */
#include "board/FigureHistory.h"

#include "board/BoardData.h"
#include "board/StoreNotice.h"
#include "board/StoresGrid.h"
#include "platform/format/Text.h"
#include "platform/http/HttpRequest.h"
#include "platform/json/JsonNode.h"
#include "resources/BalanceRecord.h"
#include "resources/BoardLayout.h"
#include "site/Stores.h"
#include "velmora/Velmora.DB.h"
#include "velmora/Velmora.View.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace lumeto::dashboard {

namespace {

namespace res = lumeto::resources;

bool valueLabel(const res::BoardLabel& label) {
    return !label.field.empty() &&
           (label.kind == res::LabelKind::Figure || label.kind == res::LabelKind::Total ||
            label.kind == res::LabelKind::Percentage);
}

// Only these kinds may be added up over the stores; a percentage summed over ten stores would mean
// nothing.
bool summedKind(StoresRowKind kind) {
    return kind == StoresRowKind::Amount || kind == StoresRowKind::Total;
}

std::string rowCaption(const StoresRowDef& row) {
    return row.section + " › " + row.caption;
}

// The first row of the board that shows that field.
const StoresRowDef* rowOfField(std::string_view field) {
    for (const StoresRowDef& row : storesRows()) {
        const res::BoardLabel* l = res::findBoardLabel(row.label);
        if (l && text::equalsIgnoringCase(l->field, field))
            return &row;
    }
    return nullptr;
}

// The chain's mark is tested first because it is no index into the store list. Callers must sort
// out kEveryStore themselves, as historyJson does, since it would be used as an index here.
std::string storeName(int store) {
    if (store == HistoryGap::kChain)
        return std::string(kChainTitle);
    return std::string(site::stores()[std::size_t(store)].filterCode);
}

// Both lists get one slot per store up front, so readDay can write by store index without growing
// them.
HistoryDay blankDay() {
    HistoryDay day;
    day.values.resize(site::stores().size());
    day.missing.resize(site::stores().size());
    return day;
}

// Serves one thread: load and kept both fill the calculation view of the BoardData it owns, each
// replacing the rows before. It needs a controller of its own for that reason, which boardLoaders
// gets from worker().
class BoardLoader : public HistoryLoader {
public:
    BoardLoader(std::unique_ptr<BoardData> data, std::string field)
        : data_(std::move(data)), field_(std::move(field)) {}

    // A load that brought no rows gives a day with a reason and blank values, which fetchHistory
    // turns into one gap for the whole date instead of one per store.
    HistoryDay load(DateDays date, http::Observer& observer) override {
        velmora::TVelmoraView& view = data_->calculationView();
        const std::string why = data_->reason(data_->getData(date, view, &observer));
        if (!why.empty()) {
            HistoryDay day = blankDay();
            day.reason = why;
            return day;
        }
        return readDay(date, view);
    }

    std::optional<HistoryDay> kept(DateDays date) override {
        velmora::TVelmoraView& view = data_->calculationView();
        if (!data_->getStored(date, view))
            return std::nullopt;
        return readDay(date, view);
    }

private:
    // The figure of every store in the view's rows of that date.
    HistoryDay readDay(DateDays date, velmora::TVelmoraView& view) const {
        // Each store leaves here with either a value or a text in missing: from its first record,
        // or from the loop over unseen stores at the end.
        const auto stores = site::stores();
        HistoryDay day = blankDay();
        const int field = view.fieldIndex(field_);
        const int cd = view.fieldIndex("cd");
        std::vector<bool> seen(stores.size());
        for (view.first(); !view.eof(); view.next()) {
            const std::string code = view.field(cd).asString();
            const auto it = std::find_if(stores.begin(), stores.end(), [&](const site::Store& s) {
                return text::equalsIgnoringCase(s.filterCode, code);
            });
            // The board shows a store's first record; so does its history.
            const auto i = std::size_t(it - stores.begin());
            // The order of the tests matters: for an unknown code i equals the store count, and
            // seen[i] would read past the end.
            if (it == stores.end() || seen[i])
                continue;
            // Marked before the field is looked at, so a first record with a missing or empty
            // field is final and a later duplicate cannot fill it in.
            seen[i] = true;
            // An absent member and an empty one are told apart here, because each has its own
            // message. Neither becomes 0, which would count in the chain's sum as a real amount.
            if (view.MemberMissing(field))
                day.missing[i] = missingNotice(it->filterCode, {field_});
            else if (view.field(field).isNull())
                day.missing[i] = "A loja " + std::string(it->filterCode) + " trouxe o campo " +
                                 field_ + " vazio";
            else
                day.values[i] = view.field(field).asFloat();
        }
        for (std::size_t i = 0; i < stores.size(); ++i)
            if (!seen[i])
                day.missing[i] = storeNotice({int(i), {}, date, false, false, 0, false});
        return day;
    }

    std::unique_ptr<BoardData> data_;
    std::string field_;
};

// Cancels a worker's request once the fetch is cancelled.
class CancelWatch : public http::Observer {
public:
    // Holds a reference to the flag, which must outlive the watch. The flag is atomic because
    // progress reads it without taking the mutex.
    explicit CancelWatch(const std::atomic<bool>& cancelled) : cancelled_(cancelled) {}
    bool progress(std::int64_t, std::int64_t) override { return !cancelled_; }

private:
    const std::atomic<bool>& cancelled_;
};

constexpr const char* kNotFetched = "Não buscado: busca cancelada";

} // namespace

// Tries the name as a board label first and then as a field of the record. A label that shows no
// value, such as a static one, falls through to the field lookup; a value label whose field is
// unknown ends in nullopt at once.
std::optional<HistoryFigure> historyFigure(std::string_view name) {
    if (const res::BoardLabel* label = res::findBoardLabel(name); label && valueLabel(*label)) {
        const res::BalanceField* field = res::findBalanceField(label->field);
        if (!field)
            return std::nullopt;
        // Without a stores row, the label's own caption is used and the figure counts as summed
        // unless its field is a percentage. A stores row, when there is one, overrides both.
        HistoryFigure f{std::string(name), std::string(field->name), std::string(label->caption),
                        !field->percentage};
        if (const StoresRowDef* row = findStoresRow(name)) {
            f.caption = rowCaption(*row);
            f.summed = summedKind(row->kind);
        }
        return f;
    }
    const res::BalanceField* field = res::findBalanceField(name);
    // The record's keys and stamp are no figure.
    if (!field || field->type == res::BalanceFieldType::Text ||
        field->type == res::BalanceFieldType::Time || text::equalsIgnoringCase(field->name, "id"))
        return std::nullopt;
    // The field's own spelling is used here, not the caller's, whereas a label keeps the name as
    // it was passed in.
    HistoryFigure f{std::string(field->name), std::string(field->name), std::string(field->name),
                    !field->percentage};
    if (const StoresRowDef* row = rowOfField(field->name)) {
        f.caption = rowCaption(*row);
        f.summed = summedKind(row->kind);
    }
    return f;
}

// Both ends count: the 10th to the 12th is 12 - 10 + 1 = 3 days, and a range of exactly
// kHistoryMaxDays is accepted. An empty text means the range is fine.
std::string historyRangeProblem(DateDays first, DateDays last) {
    if (first > last)
        return "A data inicial " + historyDate(first) + " é posterior à final " + historyDate(last);
    if (last - first + 1 > kHistoryMaxDays)
        return "Período longo demais: " + std::to_string(last - first + 1) + " dias (no máximo " +
               std::to_string(kHistoryMaxDays) + ")";
    return {};
}

// The returned function keeps a reference to data, so data must outlive it; the field name is
// copied. Each call makes a separate controller, which lets the loaders run on different threads.
HistoryLoaders boardLoaders(BoardData& data, const HistoryFigure& figure) {
    return [&data, field = figure.field]() -> std::unique_ptr<HistoryLoader> {
        return std::make_unique<BoardLoader>(data.worker(), field);
    };
}

// Returns the first gap that fits, and a gap for the whole date answers for any store and for the
// chain. The pointer leads into missing and is good only while that list is unchanged.
const HistoryGap* FigureHistory::gap(std::size_t i, int store) const {
    if (i >= dates.size())
        return nullptr;
    for (const HistoryGap& g : missing)
        if (g.date == dates[i] && (g.store == store || g.store == HistoryGap::kEveryStore))
            return &g;
    return nullptr;
}

// Blocks until all threads are done, and calls options.progress on the calling thread only. It
// does not check the range itself: when first is after last there are no dates, no threads and an
// empty history. A failing date does not stop the others; its reason becomes a gap.
FigureHistory fetchHistory(const HistoryFigure& figure, DateDays first, DateDays last,
                           const HistoryLoaders& loaders, const HistoryOptions& options) {
    FigureHistory h;
    h.figure = figure;
    for (DateDays d = first; d <= last; ++d)
        h.dates.push_back(d);
    const std::size_t total = h.dates.size();
    const std::size_t storeCount = site::stores().size();

    // A slot still empty at the end means the date was not fetched, which is different from a day
    // that holds a reason.
    std::vector<std::optional<HistoryDay>> days(total);
    std::mutex mutex;
    std::condition_variable changed;
    // Dates nobody has taken yet; the requests take the newest, the readers
    // of kept dates the oldest, and hand back those not kept.
    std::size_t oldest = 0;
    // The untaken dates are the indexes from oldest up to, but not including, newest. With 5 dates
    // a reader takes 0 and a requester takes 4, leaving 1 to 3; both ends move under the mutex, so
    // no date is taken twice.
    std::size_t newest = total;
    std::vector<std::size_t> ask;
    std::size_t reading = 0; // readers that may still hand a date back
    std::size_t done = 0;
    std::size_t running = 0;
    std::atomic<bool> cancelled = false;

    // Stores a day and counts it. After a cancel, a day with a reason is dropped and its slot
    // stays empty, while one that arrived whole is kept; done goes up either way.
    const auto finish = [&](std::size_t i, HistoryDay day) {
        std::lock_guard lock(mutex);
        // A load stopped by the cancel brought nothing of its date.
        if (!(cancelled && !day.reason.empty()))
            days[i] = std::move(day);
        ++done;
        changed.notify_all();
    };
    const auto request = [&](HistoryLoader& loader) {
        CancelWatch watch(cancelled);
        for (;;) {
            std::size_t i = 0;
            bool fresh = false; // not yet looked for among the kept dates
            {
                std::unique_lock lock(mutex);
                // An empty queue is not enough to leave: while reading is above 0, a reader may
                // still hand a date back, and that date would then be asked for by nobody.
                changed.wait(lock, [&] {
                    return cancelled || !ask.empty() || oldest < newest || reading == 0;
                });
                if (cancelled)
                    break;
                if (!ask.empty()) {
                    i = ask.back();
                    ask.pop_back();
                } else if (oldest < newest) {
                    i = --newest;
                    fresh = true;
                } else {
                    break;
                }
            }
            HistoryDay day;
            try {
                // A date taken from ask was already looked for by a reader, so it goes straight to
                // load. A fresh one is looked for here first, which saves the request when its
                // records are stored.
                std::optional<HistoryDay> kept = fresh ? loader.kept(h.dates[i]) : std::nullopt;
                day = kept ? std::move(*kept) : loader.load(h.dates[i], watch);
            } catch (const std::exception& e) {
                // An exception leaving a thread's function would end the program, so it becomes
                // the day's reason and the loop goes on with the next date.
                day.reason = e.what();
            }
            finish(i, std::move(day));
        }
    };
    const auto read = [&](HistoryLoader& loader) {
        for (;;) {
            std::size_t i = 0;
            {
                std::lock_guard lock(mutex);
                if (cancelled || oldest >= newest)
                    break;
                i = oldest++;
                // Raised under the same lock that takes the date; otherwise a requester could see
                // no dates left and no readers at work, and quit too early.
                ++reading;
            }
            std::optional<HistoryDay> kept;
            try {
                kept = loader.kept(h.dates[i]);
            } catch (const std::exception&) {
                kept.reset(); // the request says what is wrong with the date
            }
            if (kept) {
                {
                    // This lock has to end before finish, which takes the same mutex; std::mutex
                    // cannot be locked twice by one thread. The notify in finish also wakes
                    // requesters waiting for reading to reach 0.
                    std::lock_guard lock(mutex);
                    --reading;
                }
                finish(i, std::move(*kept));
                continue;
            }
            std::lock_guard lock(mutex);
            // The count drops and the date is queued under one lock, so no requester sees the
            // first without the second.
            --reading;
            ask.push_back(i);
            changed.notify_all();
        }
    };

    // There are never more workers of a kind than dates, and a concurrency of 0 or less counts as
    // 1. For 3 dates at concurrency 8, workers is 3 and six threads start: 0 to 2 request, 3 to 5
    // read.
    const std::size_t workers =
        std::min<std::size_t>(total, std::size_t(std::max(1, options.concurrency)));
    std::vector<std::thread> threads;
    // Set to the full count before the first thread starts, as each thread lowers it when it ends.
    running = 2 * workers;
    for (std::size_t w = 0; w < 2 * workers; ++w) {
        // The loader is made in the capture, so loaders() runs on the calling thread, one call
        // after another, and each thread owns its result.
        threads.emplace_back([&, reader = w >= workers, loader = loaders()] {
            if (reader)
                read(*loader);
            else
                request(*loader);
            std::lock_guard lock(mutex);
            --running;
            changed.notify_all();
        });
    }
    {
        std::unique_lock lock(mutex);
        while (running > 0) {
            // The 50 ms limit keeps progress being called, and so able to cancel, even while no
            // date finishes.
            changed.wait_for(lock, std::chrono::milliseconds(50));
            if (options.progress && !cancelled) {
                const std::size_t now = done;
                // The callback runs without the mutex, so a slow one does not hold up the workers.
                // The loop tests running again after relocking.
                lock.unlock();
                const bool go = options.progress(now, total);
                lock.lock();
                if (!go) {
                    // Set under the mutex and then announced, so requesters waiting for a date
                    // wake and leave; requests under way learn of it through CancelWatch.
                    cancelled = true;
                    changed.notify_all();
                }
            }
        }
    }
    // After the joins no other thread touches days or the counters, so the rest works without the
    // lock.
    for (std::thread& t : threads)
        t.join();
    // The loop may end before it reports the last date, so the full count is told once more; the
    // answer no longer matters.
    if (options.progress && !cancelled)
        options.progress(total, total);

    h.cancelled = cancelled;
    // Indexed by store, then by date. The chain gets its slots only for a summed figure, so check
    // figure.summed before indexing it.
    h.stores.assign(storeCount, std::vector<std::optional<double>>(total));
    if (figure.summed)
        h.chain.assign(total, std::nullopt);
    for (std::size_t i = 0; i < total; ++i) {
        const DateDays date = h.dates[i];
        if (!days[i]) {
            h.missing.push_back({date, HistoryGap::kEveryStore, kNotFetched});
            continue;
        }
        // Counts the dates that were answered, failed ones included; only those left unfetched by
        // a cancel are not counted.
        ++h.done;
        const HistoryDay& day = *days[i];
        if (!day.reason.empty()) {
            h.missing.push_back({date, HistoryGap::kEveryStore, day.reason});
            continue;
        }
        // Rounded to cents once every store is in: 0.1 + 0.2 adds up to 0.30000000000000004, which
        // times 100 rounds to 30 and gives 0.3.
        double sum = 0;
        std::string lacking;
        for (std::size_t s = 0; s < storeCount; ++s) {
            const std::optional<double> v = s < day.values.size() ? day.values[s] : std::nullopt;
            h.stores[s][i] = v;
            if (v) {
                sum += *v;
                continue;
            }
            const std::string& why = s < day.missing.size() ? day.missing[s] : std::string();
            h.missing.push_back({date, int(s), why.empty() ? "Sem valor" : why});
            lacking += (lacking.empty() ? "" : ", ") + storeName(int(s));
        }
        // A sum without a store would read as the chain falling that day.
        if (!figure.summed)
            continue;
        // In cents, as the amounts are: no float residue reaches a file.
        if (lacking.empty())
            h.chain[i] = std::round(sum * 100) / 100;
        else
            h.missing.push_back({date, HistoryGap::kChain, "Rede incompleta: falta " + lacking});
    }
    return h;
}

// The plural follows the total, not the count done: "1 de 10 dias", but "1 de 1 dia".
std::string historyProgressText(std::size_t done, std::size_t total) {
    return std::to_string(done) + " de " + std::to_string(total) + (total == 1 ? " dia" : " dias");
}

std::string historyDate(DateDays date) {
    const DateParts d = civilFromDays(date);
    char out[16];
    std::snprintf(out, sizeof out, "%02d/%02d/%04d", d.day, d.month, d.year);
    return out;
}

namespace {

// A lacking value becomes null instead of being left out, so position i in each array still
// belongs to dates[i].
json::Node valuesNode(const std::vector<std::optional<double>>& values) {
    json::Node out = json::Node::array();
    for (const std::optional<double>& v : values)
        out.push(v ? json::Node(*v) : json::Node());
    return out;
}

// With store 2 chosen, 2 passes and 3 does not. Negative numbers pass whatever the choice, as they
// are no store's index.
bool shown(std::optional<int> only, int store) {
    return !only || store == *only || store < 0;
}

} // namespace

std::string historyJson(const FigureHistory& h, std::optional<int> store) {
    json::Node dates = json::Node::array();
    for (DateDays d : h.dates)
        dates.push(historyDate(d));
    json::Node stores = json::Node::object();
    for (std::size_t s = 0; s < h.stores.size(); ++s)
        if (shown(store, int(s)))
            stores.add(storeName(int(s)), valuesNode(h.stores[s]));
    json::Node missing = json::Node::array();
    for (const HistoryGap& g : h.missing) {
        if (!shown(store, g.store))
            continue;
        json::Node gap = json::Node::object();
        gap.add("date", historyDate(g.date));
        // A gap for the whole date has null as its store; testing for it first keeps kEveryStore
        // out of storeName.
        gap.add("store", g.store == HistoryGap::kEveryStore ? json::Node() : storeName(g.store));
        gap.add("reason", g.reason);
        missing.push(std::move(gap));
    }
    json::Node out = json::Node::object();
    out.add("figure", h.figure.name);
    out.add("caption", h.figure.caption);
    out.add("dates", std::move(dates));
    out.add("stores", std::move(stores));
    // The key is there even for a figure that is not summed, with null in place of the array.
    out.add("rede", h.figure.summed ? valuesNode(h.chain) : json::Node());
    out.add("missing", std::move(missing));
    if (h.cancelled)
        out.add("cancelled", true);
    return out.toJson(json::Style::Utf8);
}

reporting::SheetTable historySheet(const FigureHistory& h, std::optional<int> store) {
    reporting::SheetTable t;
    t.name = "Histórico";
    t.titleLines.push_back("Histórico de " + h.figure.caption);
    if (!h.dates.empty())
        t.titleLines.push_back("De " + historyDate(h.dates.front()) + " a " +
                               historyDate(h.dates.back()));
    // One list of store indexes, with the chain last, drives both the headers and the cells of
    // each row, so the two stay in step. The chain's column remains when a single store is chosen.
    std::vector<int> columns;
    for (std::size_t s = 0; s < h.stores.size(); ++s)
        if (shown(store, int(s)))
            columns.push_back(int(s));
    if (h.figure.summed)
        columns.push_back(HistoryGap::kChain);
    t.headers.push_back("Data");
    t.columns.push_back({"dd/mm/yyyy", "", true});
    t.columnWidths.push_back(12);
    for (int c : columns) {
        t.headers.push_back(c == HistoryGap::kChain
                                ? std::string(kChainTitle)
                                : std::string(site::stores()[std::size_t(c)].caption));
        t.columns.push_back({});
        t.columnWidths.push_back(16);
    }
    t.headers.push_back("Observações");
    t.columnWidths.push_back(60);
    for (std::size_t i = 0; i < h.dates.size(); ++i) {
        reporting::SheetRow row;
        // The date goes in both as text and as a serial number, so it can be sorted and reckoned
        // with as a date; day 0 becomes kSerialOf1970.
        row.cells.push_back(
            {historyDate(h.dates[i]), double(h.dates[i]) + reporting::kSerialOf1970, {}, 0});
        for (int c : columns) {
            const std::optional<double> v =
                c == HistoryGap::kChain ? h.chain[i] : h.stores[std::size_t(c)][i];
            // Without a value the cell stays blank; a 0 would look like a real figure.
            reporting::SheetCell cell;
            if (v) {
                cell.text = figureString(*v);
                cell.number = *v;
            }
            row.cells.push_back(std::move(cell));
        }
        // Joins the reasons of that date with "; ". Gaps of stores not shown are left out, but
        // those of the chain stay, and its text may name them.
        std::string notes;
        for (const HistoryGap& g : h.missing)
            if (g.date == h.dates[i] && shown(store, g.store))
                notes += (notes.empty() ? "" : "; ") + g.reason;
        row.cells.push_back({notes, std::nullopt, {}, 0});
        t.rows.push_back(std::move(row));
    }
    return t;
}

void writeHistoryFile(const FigureHistory& h, const std::string& path, std::optional<int> store) {
    reporting::writeTableFile(historySheet(h, store), path);
}

} // namespace lumeto::dashboard
