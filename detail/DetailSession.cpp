#include "detail/DetailSession.h"

#include "detail/KindLoader.h"
#include "detail/StreamLoader.h"
#include "platform/format/DisplayFormat.h"
#include "platform/format/Text.h"
#include "platform/json/JsonStream.h"
#include "platform/memtable/MemTable.h"
#include "resources/DetailKinds.h"
#include "velmora/Velmora.DB.h"
#include "velmora/Velmora.Errors.h"

#include <optional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lumeto::detail {

using resources::DetailKind;

DetailSession::DetailSession() {
    for (const DetailKind& kind : resources::detailKinds()) {
        auto table = std::make_unique<memtable::MemTable>(kindFields(kind));
        table->open();
        tables_.push_back(std::move(table));
    }
}

// The parser of a large reply keeps several times its size warm, and the C
// library keeps freed blocks of the tables for reuse; a closed window gives
// both back, as the host process keeps running for days.
DetailSession::~DetailSession() {
    tables_.clear();
    json::StreamDocument::releaseParser();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

memtable::MemTable& DetailSession::kindTable(const DetailKind& kind) {
    return *tables_.at(static_cast<std::size_t>(kind.number - 1));
}

std::string DetailSession::route(std::string_view kind, std::string_view store,
                                 std::string_view date1, std::string_view date2) {
    return resources::detailRoute(kind, store, date1, date2);
}

namespace {

// "2019-3-01" as the route carries it; nullopt for any other text.
std::optional<DateDays> routeDay(const std::string& text) {
    int parts[3] = {};
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t dash = i < 2 ? text.find('-', at) : text.size();
        if (dash == std::string::npos)
            return std::nullopt;
        const auto n = parseInteger(std::string_view(text).substr(at, dash - at));
        if (!n)
            return std::nullopt;
        parts[i] = *n;
        at = dash + 1;
    }
    if (parts[1] < 1 || parts[1] > 12 || parts[2] < 1 ||
        civilFromDays(daysFromCivil(parts[0], parts[1], parts[2])).day != parts[2])
        return std::nullopt;
    return daysFromCivil(parts[0], parts[1], parts[2]);
}

std::string countText(int rows, const FormatSettings& fs) {
    return formatFloat("#,##0", rows, fs) + (rows == 1 ? " linha" : " linhas");
}

// The kind's total over the rows the view shows, as the total label writes it.
std::string shownTotal(const DetailKind& kind, const memtable::MemTable& t) {
    auto column = [&](std::string_view member) {
        for (std::size_t c = 0; c < kind.columns.size(); ++c)
            if (kind.columns[c].member == member)
                return static_cast<int>(c);
        return -1;
    };
    const int first = column(kind.totalMember);
    const int second = column(kind.secondMember);
    double a = 0;
    double b = 0;
    const int rows = t.recordCount();
    if (kind.rule == resources::TotalRule::LastRow) {
        // The row posted last among those shown, as the load took the last row.
        int last = -1;
        for (int r = 0; r < rows; ++r)
            if (last < 0 || t.physicalRow(r) > t.physicalRow(last))
                last = r;
        if (last >= 0 && first >= 0 && !t.isNull(last, first))
            a = t.floatAt(last, first);
    } else {
        for (int r = 0; r < rows; ++r) {
            if (first >= 0 && !t.isNull(r, first))
                a += t.floatAt(r, first);
            if (second >= 0 && !t.isNull(r, second))
                b += t.floatAt(r, second);
        }
    }
    return kindTotalText(kind, a, b, t.formatSettings());
}

// "Total: 1,00" reads "1,00" after a caption of its own; two sums keep their names.
std::string amountsOf(const std::string& totalText) {
    constexpr std::string_view kPlain = "Total: ";
    if (totalText.starts_with(kPlain) && totalText.find(" | ") == std::string::npos)
        return totalText.substr(kPlain.size());
    return totalText;
}

} // namespace

std::optional<DateDays> DetailSession::firstDay() const {
    return routeDay(firstDate_);
}

std::optional<DateDays> DetailSession::lastDay() const {
    return routeDay(lastDate_);
}

bool DetailSession::filtered() const {
    return attached_ && attached_->filtered() && !attached_->filter().empty();
}

std::string DetailSession::rowsText() const {
    if (!attached_ || !kind_)
        return {};
    const FormatSettings& fs = attached_->formatSettings();
    if (!filtered())
        return countText(attached_->recordCount(), fs);
    return "Filtrado: " + countText(attached_->recordCount(), fs) + " · " + filteredTotal();
}

std::string DetailSession::filteredTotal() const {
    if (!attached_ || !kind_ || !filtered())
        return {};
    return amountsOf(shownTotal(*kind_, *attached_));
}

std::vector<std::string> DetailSession::closingLines() const {
    if (!attached_ || !kind_)
        return {};
    const FormatSettings& fs = attached_->formatSettings();
    // Each line ends with its amount, as a total line is read.
    const std::string all = countText(attached_->totalRowCount(), fs);
    const std::string amounts = amountsOf(total_);
    const bool plain = amounts != total_;
    const std::string caption = filtered() ? "Total do período" : "Total";
    const std::string period =
        plain ? caption + " (" + all + "): " + amounts : caption + " (" + all + ") · " + total_;
    if (!filtered())
        return {period};
    return {period, rowsText()};
}

velmora::TOutcome DetailSession::load(velmora::TDB& db, std::string_view kindName,
                                      std::string_view store, std::string_view date1,
                                      std::string_view date2, http::Observer* observer) {
    const std::string path = route(kindName, store, date1, date2);
    const std::string member = text::lowerAscii(kindName);
    const DetailKind* kind = resources::findDetailKind(member);
    store_ = std::string(store);
    firstDate_ = std::string(date1);
    lastDate_ = std::string(date2);
    // A table nobody shows and that holds nothing can take rows as they come.
    std::optional<ArrivingRows> arriving;
    if (kind && attached_ != &kindTable(*kind) && kindTable(*kind).recordCount() == 0)
        arriving.emplace(observer, *kind, member, kindTable(*kind), db.StreamPieces);
    // Whatever went wrong, nothing of this reply stays: the rows that came
    // while it arrived or before the fault are dropped, and the outcome says why.
    const auto fail = [&](velmora::TOutcome outcome) {
        if (arriving)
            arriving->drop();
        if (kind)
            kindTable(*kind).emptyDataSet();
        if (attached_ && kind && attached_ == &kindTable(*kind)) {
            total_.clear();
            totalValue_ = 0;
        }
        return outcome;
    };
    bool read = false;
    try {
        // Read in place as it is: one parse, no copy of the body.
        const bool json = db.GetStream(
            path,
            [&](json::StreamDocument& reply) {
                const velmora::TOutcome& outcome = db.LastOutcome();
                if (!outcome.Delivered())
                    return;
                auto rows = detailRows(reply, member);
                if (!rows || !kind)
                    return;
                title_ = std::string(kind->title);
                memtable::MemTable& table = kindTable(*kind);
                const StreamedRows loaded =
                    arriving ? arriving->load(reply, *rows) : streamKindRows(*kind, *rows, table);
                read = true;
                if (loaded.rows == 0 && !kind->attachWhenEmpty)
                    return;
                attached_ = &table;
                kind_ = kind;
                total_ = loaded.total;
                totalValue_ = loaded.value;
            },
            arriving ? &*arriving : observer);
        velmora::TOutcome outcome = db.LastOutcome();
        if (outcome.Failed()) {
            // Says the service was asked, then why it failed.
            outcome.ErrorMessage = "Falha ao consultar o serviço: " + outcome.ErrorMessage;
            return fail(std::move(outcome));
        }
        if (!json || !outcome.Delivered())
            return fail(std::move(outcome));
        if (arriving && !read)
            arriving->drop();
        return outcome;
    } catch (const std::exception& e) {
        velmora::TOutcome outcome = db.LastOutcome();
        outcome.ClassName = velmora::classNameOf(e);
        outcome.ErrorMessage = e.what();
        return fail(std::move(outcome));
    }
}

} // namespace lumeto::detail
