/*
 * Loads the balance records of a calculation date and, on request, a comparison date, and turns
 * them into the board, its tips and the notice that explains them. A refresh runs getData for each
 * date, which picks the local record store or the service and filters the view to the selected
 * store; refill then rebuilds the board. The state in loaded_, failure_ and stale_ decides
 * together whether current figures, the last good board or a blank one shows. Choosing another
 * store refilters the rows already loaded, while new dates need a dataUpdate to bring their
 * records.
 */
#include "board/BoardData.h"

#include "board/BoardSnapshot.h"
#include "resources/BalanceRecord.h"
#include "resources/DetailKinds.h"
#include "resources/DrillDown.h"
#include "site/SiteConfig.h"
#include "site/Stores.h"
#include "velmora/Velmora.DB.h"
#include "velmora/Velmora.Errors.h"
#include "velmora/Velmora.View.h"

#include <cstdio>
#include <stdexcept>

namespace lumeto::dashboard {

namespace {

namespace res = lumeto::resources;
using memtable::FieldDef;
using memtable::FieldType;

FieldType fieldTypeOf(res::BalanceFieldType t) {
    switch (t) {
    case res::BalanceFieldType::Integer:
        return FieldType::Integer;
    case res::BalanceFieldType::Text:
        return FieldType::String;
    case res::BalanceFieldType::Time:
        return FieldType::Time;
    case res::BalanceFieldType::Float:
        // Float leaves the switch for the return below, which also serves any value outside the
        // enumeration.
        break;
    }
    return FieldType::Float;
}

std::vector<FieldDef> balanceFieldDefs() {
    std::vector<FieldDef> defs;
    for (const auto& f : res::balanceFields())
        defs.push_back({std::string(f.name), fieldTypeOf(f.type), f.size, {}, {}});
    return defs;
}

DateDays today() {
    const DateParts now = Clock::now();
    return daysFromCivil(now.year, now.month, now.day);
}

// "15/03/2019 07:15" of a date and time.
std::string minuteText(DateTimeMs when) {
    const DateParts p = fromDateTimeMs(when);
    char out[32];
    std::snprintf(out, sizeof out, "%02d/%02d/%04d %02d:%02d", p.day, p.month, p.year, p.hour,
                  p.minute);
    return out;
}

// A stamp's date and time to the minute: "15/03/2019 07:15:00" -> "15/03/2019 07:15".
std::string toMinute(const std::string& stamp) {
    // Sixteen characters cover dd/mm/yyyy, a blank and hh:mm; a shorter stamp is returned whole.
    return stamp.size() > 16 ? stamp.substr(0, 16) : stamp;
}

// What a load read from the store comes to: a whole reply, as delivered.
velmora::TOutcome storedOutcome() {
    velmora::TOutcome outcome;
    outcome.Body = velmora::TOutcome::TBody::Json;
    return outcome;
}

// The rows of the last reply, as the store keeps them; none when the reply
// was kept only in part (a cut LastMessage) or this reading cannot take it,
// so that what is stored of the date stays.
std::optional<std::vector<StoredRecord>> replyRecords(const velmora::TDB& db) {
    const std::string& body = db.LastMessage();
    // A body that reaches the limit exactly is treated as cut too, since its length cannot tell
    // the two cases apart.
    if (body.size() >= velmora::TDB::kLastMessageLimit)
        return std::nullopt;
    const std::optional<json::Value> reply = json::Value::tryParse(body);
    if (!reply)
        return std::nullopt;
    std::vector<StoredRecord> records;
    try {
        velmora::TResultSet rows(reply);
        // Read once before the loop, so all rows of one reply carry the same fetch time.
        const DateTimeMs fetched = toDateTimeMs(Clock::now());
        for (rows.First(); !rows.Eof(); rows.Next()) {
            const json::Value row = rows.Row();
            // A member the row lacks becomes empty text, so an incomplete row is still kept.
            const auto text = [&row](std::string_view name) {
                const std::optional<json::Value> v = row.get(name);
                return v ? v->text() : std::string();
            };
            records.push_back(
                {text("cd"), row.toJson(), text("data") + " " + text("hora"), fetched});
        }
    } catch (const std::exception&) {
        // One unreadable row drops the whole list, so a partial set never replaces what is stored.
        return std::nullopt;
    }
    return records;
}

} // namespace

Opening moduleOpening() {
    const DateParts now = Clock::now();
    // Going back 24 hours in milliseconds lets the conversion handle month and year ends: 1 March
    // gives the last day of February. Both dates derive from one clock reading, so midnight cannot
    // fall between them.
    const DateParts dayBefore = fromDateTimeMs(toDateTimeMs(now) - 24LL * 60 * 60 * 1000);
    return {daysFromCivil(now.year, now.month, now.day),
            daysFromCivil(dayBefore.year, dayBefore.month, dayBefore.day), false, std::nullopt};
}

// The order matters for BoardData's methods of these names: choosing a store looks at the compare
// flag, the configuration supplies the store used when the opening names none, and the update
// needs dates, address and store in place. An exception in an earlier step leaves the later ones
// undone.
void runOpening(OpeningSteps& steps, const Opening& opening) {
    steps.setDates(opening.calculation, opening.comparison, opening.compare);
    const std::string configured = steps.getConfig();
    steps.selectStore(opening.store ? *opening.store : configured);
    steps.dataUpdate();
}

std::string DrillRoute::route() const {
    return resources::detailRoute(kind, store, first, last);
}

std::string failureNotice(std::string_view reason) {
    return reason.empty() ? std::string() : "Falha ao atualizar os dados: " + std::string(reason);
}

// Both views share one connection and open without rows, so their fields can be read before the
// first load. The board starts with its captions but no figures.
BoardData::BoardData()
    : connection_(std::make_unique<velmora::TVelmoraConnection>()),
      calculation_(std::make_unique<velmora::TVelmoraView>(balanceFieldDefs())),
      comparison_(std::make_unique<velmora::TVelmoraView>(balanceFieldDefs())),
      board_(zeroBoard(false, -1).withoutFigures()) {
    // The stored address is only a setting: nothing is tested until getConfig.
    connection_->URL = site::storedServiceUrl(site::kDefaultStoredHost);
    connection_->Realm = std::string(site::kDefaultRealm);
    connection_->AuthUser = std::string(site::kDefaultUser);
    for (velmora::TVelmoraView* view : {calculation_.get(), comparison_.get()}) {
        view->Connection = connection_.get();
        // The :data part of the route is the parameter of the same name, which getData sets to the
        // date before each load.
        view->Params.Add("route", velmora::TFieldType::ftString).SetAsString("balancete/:data");
        view->Params.Add("data", velmora::TFieldType::ftString);
        view->open();
    }
}

BoardData::~BoardData() = default;

// Reports a missing client as an exception, so callers never receive a reference made from a null
// pointer.
velmora::TDB& BoardData::db() const {
    if (!connection_->DB())
        throw velmora::Exception("EAccessViolation", "A conexão com o serviço não está ativa.");
    return *connection_->DB();
}

std::unique_ptr<BoardData> BoardData::worker() {
    auto other = std::make_unique<BoardData>();
    // Opened here, on the caller's thread, once for every worker.
    recordStore();
    // The setting travels with the store, which keeps the worker from reading the configuration
    // again to open its own. Dates and selected store are not carried over, so the caller has to
    // set them on the worker.
    other->records_ = records_;
    other->recordsSetting_ = recordsSetting_;
    other->connection_->CopyFrom(*connection_);
    return other;
}

// Nothing is loaded or redrawn here; the board keeps its earlier content until a later refresh.
void BoardData::setDates(DateDays calculation, DateDays comparison, bool compare) {
    calculationDate_ = calculation;
    comparisonDate_ = comparison;
    compare_ = compare;
}

// The connection is switched on only after the configuration was read, so that it uses the
// configured address and login. When reading fails, the exception leaves before any connection is
// attempted.
std::string BoardData::getConfig() {
    std::string configured = readConfig();
    connection_->SetConnected(true);
    return configured;
}

std::string BoardData::readConfig() {
    try {
        return configure();
    } catch (const std::exception& e) {
        // No refresh can come of it: the board says so instead of showing zeros.
        loaded_ = true;
        // The text has to be set before showFailure, and loaded_ before both, so that a later
        // refill takes the failure path and not the one for a board still waiting for its first
        // load.
        failure_ = e.what();
        showFailure();
        throw;
    }
}

std::string BoardData::configure() {
    const site::SiteConfig config = site::readSiteConfig();
    // The store code and the address are taken over before the password is looked up, so they stay
    // changed even when a missing password throws below.
    storeCode_ = config.currentStore;
    velmora::TVelmoraConnection& c = *connection_;
    c.URL = config.serviceUrl;
    c.Realm = config.realm;
    c.AuthUser = config.user;
    c.CAFile = config.caFile;
    const std::optional<std::string> password = site::servicePassword(config);
    if (!password)
        throw std::runtime_error(
            "Senha do serviço de dados não configurada: defina VELMORA_PASSWORD ou a chave "
            "PasswordFile da seção [Lumeto_Win] de " +
            config.iniPath + " (um arquivo legível só pelo dono).");
    c.AuthPassword = *password;
    c.PasswordSource = site::passwordSource(config);
    useRecordStore(config.recordStore);
    return config.currentStore;
}

void BoardData::setStoreIndex(int index) {
    const auto list = site::stores();
    // An index outside the list becomes -1, meaning no store, while storeCode_ keeps its last
    // value. With five stores, 4 is the last accepted index and 5 gives -1.
    storeIndex_ = index >= 0 && index < int(list.size()) ? index : -1;
    if (storeIndex_ >= 0)
        storeCode_ = std::string(list[std::size_t(storeIndex_)].code);
}

bool BoardData::selectStore(std::string_view code) {
    return chooseStore(site::storeIndex(code));
}

// Works on the rows already in the views and sends no request. The index must be set first,
// because getFilter and refill both read it. The result is false when the index names no store,
// though the board is still rebuilt.
bool BoardData::chooseStore(int index) {
    setStoreIndex(index);
    getFilter(*calculation_);
    if (compare_)
        getFilter(*comparison_);
    refill();
    return storeIndex_ >= 0;
}

void BoardData::dataUpdate() {
    dataUpdate(RefreshSteps{});
}

// Clears the outcome of the previous refresh, loads one or two dates, fills the board and only
// then applies a failure. A failed load that is merely reported ends in a notice, while an
// exception is recorded the same way and then passed on to the caller.
void BoardData::dataUpdate(const RefreshSteps& steps) {
    failure_.clear();
    offline_.reset();
    recordNotice_.clear();
    std::string why;
    try {
        // The first failed load gives the reason.
        Served first;
        Served second;
        why = reason(getData(calculationDate_, *calculation_, steps.observer, &first));
        // The comparison date is loaded even when the first load failed, but its reason is used
        // only if the first gave none.
        if (compare_) {
            std::string other =
                reason(getData(comparisonDate_, *comparison_, steps.observer, &second));
            if (why.empty())
                why = std::move(other);
        }
        // One offline note is kept for both dates, and the calculation date takes precedence.
        if (first.from == Served::From::Offline)
            offline_ = std::move(first);
        else if (second.from == Served::From::Offline)
            offline_ = std::move(second);
        if (steps.beforeFill)
            steps.beforeFill();
        // refill shows an empty board while loaded_ is false, so the flag comes first. At this
        // point failure_ is still empty, so refill builds from the views; a reason found above
        // replaces that result below.
        loaded_ = true;
        refill();
    } catch (const std::exception& e) {
        loaded_ = true;
        failure_ = e.what();
        showFailure();
        throw;
    } catch (...) {
        loaded_ = true;
        failure_ = "Erro desconhecido";
        showFailure();
        throw;
    }
    failure_ = std::move(why);
    if (!failure_.empty()) {
        showFailure();
        return;
    }
    // A refresh without failure ends the stale state. The copy kept as the last good board also
    // remembers its store, mode and dates, and a time cut to five characters: "07:15:00" becomes
    // "07:15".
    stale_ = false;
    // Stored figures shown for want of the service are no fresh board to keep.
    if (storeNotice_.empty() && !offline_)
        good_ = GoodBoard{board_,
                          tips_,
                          storeIndex_,
                          compare_,
                          calculationDate_,
                          comparisonDate_,
                          calculation_->fieldByName("data").asString() + " " +
                              calculation_->fieldByName("hora").asString().substr(0, 5)};
}

void BoardData::refill() {
    if (!loaded_) {
        // A store chosen before the first load has nothing to show yet.
        board_ = zeroBoard(compare_, storeIndex_).withoutFigures();
        tips_.clear();
        return;
    }
    if (!failure_.empty()) {
        showFailure();
        return;
    }
    // fill also sets storeNotice_, which the notice and the decision to keep a good board read
    // afterwards.
    board_ = fill(compare_, &storeNotice_);
    tips_ = figureTips(compare_);
}

void BoardData::showFailure() {
    // The last good board may stand in only for the same store and the same mode. The dates are
    // not compared, so it can show other dates than those selected, which is why reportHeader
    // takes them from good_ when stale.
    stale_ = good_ && good_->storeIndex == storeIndex_ && good_->compare == compare_;
    if (stale_) {
        board_ = good_->board;
        tips_ = good_->tips;
    } else {
        board_ = zeroBoard(compare_, storeIndex_).withoutFigures();
        tips_.clear();
    }
    // The failure is what the notice tells now, so a remark about the store's records from an
    // earlier fill must not linger.
    storeNotice_.clear();
}

bool BoardData::hasFigures() const {
    // A stale board still counts as having figures, because those of the last good refresh are on
    // show.
    return loaded_ && (failure_.empty() || stale_);
}

std::string BoardData::offReason() const {
    if (!loaded_)
        return std::string(kLoadingReason);
    return hasFigures() ? std::string() : "Quadro sem valores. " + notice();
}

// Tries the local records alone and never asks the service. For a recent date, or without a record
// store, it returns before touching the view, so the rows there stay as they were.
bool BoardData::getStored(DateDays date, velmora::TVelmoraView& view) {
    RecordStore* store = recordStore();
    if (!store || recentDate(date, today()))
        return false;
    Served from;
    const bool found =
        loadStored(*store, {connection_->URL, connection_->AuthUser, date}, view, from);
    if (std::string notice = store->takeNotice(); !notice.empty())
        recordNotice_ = std::move(notice);
    getFilter(view);
    return found;
}

velmora::TOutcome BoardData::getData(DateDays date, velmora::TVelmoraView& view,
                                     http::Observer* observer, Served* served) {
    // The view is emptied before anything else, so a load that fails cannot leave the rows of
    // another date behind.
    view.emptyDataSet();
    view.Clear();
    view.Params.ParamByName("route").SetAsString("balancete/:data");
    view.Params.ParamByName("data").SetAsString(res::serviceDate(date));
    Served from;
    velmora::TOutcome outcome;
    RecordStore* store = recordStore();
    const RecordKey key{connection_->URL, connection_->AuthUser, date};
    // For a date that is no longer recent the stored records come first, and when found they spare
    // the request. A recent date goes straight to the service.
    if (store && !recentDate(date, today()) && loadStored(*store, key, view, from)) {
        from.from = Served::From::Store;
        outcome = storedOutcome();
    } else {
        view.Reload(observer);
        // The load's own outcome: a failed connection test before it does not count.
        if (const velmora::TDB* db = connection_->DB()) {
            outcome = db->LastOutcome();
        } else {
            // Without a client there is no outcome to read, so one is made up that carries a
            // reason to report.
            outcome.ClassName = "EComponentError";
            outcome.ErrorMessage = "sem cliente do serviço de dados";
        }
        // A delivered reply is saved for later use, unless replyRecords cannot read it whole; then
        // the stored records of that date stay untouched.
        if (store && outcome.Delivered()) {
            if (const auto records = replyRecords(*connection_->DB()))
                store->save(key, *records);
        } else if (store && outcome.Unreachable && loadStored(*store, key, view, from)) {
            // Only a service out of reach: a refused login or a broken reply
            // stays the failure it is.
            from.from = Served::From::Offline;
            // The reason must be taken before the next line replaces the failed outcome with that
            // of a stored load.
            from.reason = reason(outcome);
            outcome = storedOutcome();
        }
    }
    if (store)
        if (std::string notice = store->takeNotice(); !notice.empty())
            recordNotice_ = std::move(notice);
    // The filter is set again after each load, whichever source the rows came from, so the view
    // ends on the selected store.
    getFilter(view);
    if (served)
        *served = std::move(from);
    return outcome;
}

// Wraps the stored rows in the envelope of a service reply, so that they pass through the same
// reader as live data. It returns false for no records, unreadable text or rows the view refuses,
// and then leaves the view without rows from the store. The caller fills in from.from, since only
// it knows why the store was used.
bool BoardData::loadStored(RecordStore& store, const RecordKey& key, velmora::TVelmoraView& view,
                           Served& from) {
    const std::vector<StoredRecord> records = store.load(key);
    if (records.empty())
        return false;
    std::string text = "{\"success\":true,\"data\":{\"balancete\":[";
    // Bodies are joined by commas with none before the first: records A and B give "[A,B]" inside
    // the envelope.
    for (std::size_t i = 0; i < records.size(); ++i)
        text += (i ? "," : "") + records[i].body;
    text += "]}}";
    const std::optional<json::Value> reply = json::Value::tryParse(text);
    if (!reply)
        return false;
    try {
        velmora::TResultSet rows(reply);
        view.LoadRows(rows);
    } catch (const std::exception&) {
        // Records this build's fields no longer take are as good as none.
        view.emptyDataSet();
        return false;
    }
    // The stamp told is the selected store's, as the board shows it.
    const StoredRecord* shown = &records.front();
    // Without a selected store, or when none of the records belongs to it, the first record's
    // times are told.
    if (storeIndex_ >= 0)
        for (const StoredRecord& r : records)
            if (r.store == site::stores()[std::size_t(storeIndex_)].filterCode)
                shown = &r;
    from.calculated = toMinute(shown->calculated);
    from.fetched = minuteText(shown->fetched);
    return true;
}

RecordStore* BoardData::recordStore() {
    // The configuration is read here only while no setting is known. Once one was applied it is
    // not read again, even if it yielded no store.
    if (!records_ && !recordsSetting_)
        useRecordStore(site::readSiteConfig().recordStore);
    return records_.get();
}

void BoardData::useRecordStore(const std::string& setting) {
    // An unset setting differs from any text, so the first call always opens; the same text again
    // keeps the store already open. The setting is remembered after opening, so an exception there
    // leaves the next call free to try again.
    if (recordsSetting_ != setting) {
        records_ = RecordStore::fromSetting(setting);
        recordsSetting_ = setting;
    }
}

std::string BoardData::reason(const velmora::TOutcome& outcome) const {
    return outcome.Reason(connection_->URL, "os registros do balancete");
}

// Narrows the rows to one store by its filter code, for example cd = 'ARVELA'. Without a store the
// expression is empty. The filter is switched off while the expression changes and on again
// afterwards.
void BoardData::getFilter(velmora::TVelmoraView& view) const {
    std::string expression;
    if (storeIndex_ >= 0)
        expression =
            "cd = '" + std::string(site::stores()[std::size_t(storeIndex_)].filterCode) + "'";
    view.setFiltered(false);
    view.setFilter(expression);
    view.setFiltered(true);
}

StoreRecords BoardData::storeRecords(bool compare) const {
    StoreRecords records;
    records.storeIndex = storeIndex_;
    records.configured = storeCode_;
    records.calculationDate = calculationDate_;
    records.calculationFound = calculation_->recordCount() > 0;
    records.compare = compare;
    records.comparisonDate = comparisonDate_;
    records.comparisonFound = comparison_->recordCount() > 0;
    return records;
}

// The mode is a parameter and not compare_, so a caller can ask for either form without changing
// the state. The notice may be null when only the board is wanted.
Board BoardData::fill(bool compare, std::string* notice) const {
    // Without a store, or without its record on either date, the board has
    // no figure of the store to show: it shows zeros and says why.
    std::string why = storeNotice(storeRecords(compare));
    const bool empty = !why.empty();
    if (notice)
        *notice = std::move(why);
    if (empty)
        return zeroBoard(compare, storeIndex_);
    const BoardRecord calculation = viewRecord(*calculation_);
    const BoardRecord compared = viewRecord(*comparison_);
    return Board::fill(calculation, compare ? &compared : nullptr, storeIndex_);
}

FigureTips BoardData::figureTips(bool compare) const {
    // The same condition as in fill, so a board of zeros never carries tips with figures.
    if (!storeNotice(storeRecords(compare)).empty())
        return {};
    const BoardRecord calculation = viewRecord(*calculation_);
    const BoardRecord compared = viewRecord(*comparison_);
    return dashboard::figureTips(calculation, calculationDate_, compare ? &compared : nullptr,
                                 comparisonDate_, storeIndex_);
}

std::string BoardData::notice() const {
    // Joins two texts with ". " and drops the separator when either is empty. The offline note
    // comes first, then the board's own notice, then that of the record store.
    const auto join = [](const std::string& a, const std::string& b) {
        return a.empty() ? b : b.empty() ? a : a + ". " + b;
    };
    std::string out = boardNotice();
    if (offline_)
        out = join(offlineNotice(*offline_), out);
    return join(out, recordNotice_);
}

std::string offlineNotice(const Served& served) {
    return "Dados guardados em " + served.fetched + " — serviço indisponível";
}

std::string BoardData::boardNotice() const {
    // The first matching case wins: a failure with the last good board on show, a failure without
    // one, nothing loaded yet, and last a remark about the store or its missing fields.
    if (!failure_.empty() && stale_)
        return "Dados de " + good_->when + " — falha ao atualizar: " + failure_;
    if (!failure_.empty())
        return failureNotice(failure_);
    if (!loaded_)
        return {};
    return storeNotice_.empty() ? missingNotice() : storeNotice_;
}

std::string BoardData::missingNotice() const {
    if (storeIndex_ < 0)
        return {};
    return dashboard::missingNotice(site::stores()[std::size_t(storeIndex_)].filterCode,
                                    board_.missingFields());
}

DrillRoute BoardData::drillRoute(std::string_view kind) const {
    res::DetailPeriod period = res::detailPeriod(calculationDate_, compare_, comparisonDate_);
    // Uses storeCode_ and not the index, so the route still names the configured or last chosen
    // store when the selection is none.
    return {std::string(kind), storeCode_, std::move(period.first), std::move(period.last)};
}

std::optional<FigureClick> BoardData::figureClick(std::string_view label) const {
    const res::DrillLink* link = res::findDrillLink(label);
    // A label needs both a link and a handler to be clickable; if either is absent the result is
    // empty.
    const res::DrillHandler* h = link ? res::findDrillHandler(link->handler) : nullptr;
    if (!h)
        return std::nullopt;
    // The detail is proven against the figure its rows make up.
    const BoardEntry* figure = board_.find(link->proofLabel);
    return FigureClick{std::string(h->kind), drillRoute(h->kind),
                       figure ? figure->text : std::string(), std::string(link->proofName)};
}

report::ReportHeader BoardData::reportHeader(const Board& board) const {
    report::ReportHeader header;
    // stale_ is set only while good_ holds a board, so good_ can be read here. Taking its dates
    // keeps the header in step with the older figures on show.
    header.calculationDate = stale_ ? good_->calculationDate : calculationDate_;
    header.comparisonDate = stale_ ? good_->comparisonDate : comparisonDate_;
    header.comparison = compare_;
    // The code in the loaded record goes first, and the store list is consulted only when that is
    // empty.
    header.storeCode = calculation_->fieldByName("cd").asString();
    // A board without the store's record still names the store it shows.
    if (header.storeCode.empty() && storeIndex_ >= 0)
        header.storeCode = std::string(site::stores()[std::size_t(storeIndex_)].filterCode);
    header.calculationStamp = board.stamp();
    // The offline note describes the last load, so it is left out when an earlier board is shown
    // in its place.
    if (offline_ && !stale_)
        header.storedNote = offlineNotice(*offline_);
    return header;
}

} // namespace lumeto::dashboard
