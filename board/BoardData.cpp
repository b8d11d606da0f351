#include "board/BoardData.h"

#include "board/BoardSnapshot.h"
#include "resources/BalanceRecord.h"
#include "resources/DetailKinds.h"
#include "resources/DrillDown.h"
#include "site/SiteConfig.h"
#include "site/Stores.h"
#include "velmora/Velmora.Errors.h"
#include "velmora/Velmora.View.h"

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

} // namespace

Opening moduleOpening() {
    const DateParts now = Clock::now();
    const DateParts dayBefore = fromDateTimeMs(toDateTimeMs(now) - 24LL * 60 * 60 * 1000);
    return {daysFromCivil(now.year, now.month, now.day),
            daysFromCivil(dayBefore.year, dayBefore.month, dayBefore.day), false, std::nullopt};
}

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
        view->Params.Add("route", velmora::TFieldType::ftString).SetAsString("balancete/:data");
        view->Params.Add("data", velmora::TFieldType::ftString);
        view->open();
    }
}

BoardData::~BoardData() = default;

velmora::TDB& BoardData::db() const {
    if (!connection_->DB())
        throw velmora::Exception("EAccessViolation", "A conexão com o serviço não está ativa.");
    return *connection_->DB();
}

void BoardData::setDates(DateDays calculation, DateDays comparison, bool compare) {
    calculationDate_ = calculation;
    comparisonDate_ = comparison;
    compare_ = compare;
}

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
        failure_ = e.what();
        showFailure();
        throw;
    }
}

std::string BoardData::configure() {
    const site::SiteConfig config = site::readSiteConfig();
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
    return config.currentStore;
}

void BoardData::setStoreIndex(int index) {
    const auto list = site::stores();
    storeIndex_ = index >= 0 && index < int(list.size()) ? index : -1;
    if (storeIndex_ >= 0)
        storeCode_ = std::string(list[std::size_t(storeIndex_)].code);
}

bool BoardData::selectStore(std::string_view code) {
    return chooseStore(site::storeIndex(code));
}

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

void BoardData::dataUpdate(const RefreshSteps& steps) {
    failure_.clear();
    std::string why;
    try {
        // The first failed load gives the reason.
        why = reason(getData(calculationDate_, *calculation_, steps.observer));
        if (compare_) {
            std::string second = reason(getData(comparisonDate_, *comparison_, steps.observer));
            if (why.empty())
                why = std::move(second);
        }
        if (steps.beforeFill)
            steps.beforeFill();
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
    stale_ = false;
    if (storeNotice_.empty())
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
    board_ = fill(compare_, &storeNotice_);
    tips_ = figureTips(compare_);
}

void BoardData::showFailure() {
    stale_ = good_ && good_->storeIndex == storeIndex_ && good_->compare == compare_;
    if (stale_) {
        board_ = good_->board;
        tips_ = good_->tips;
    } else {
        board_ = zeroBoard(compare_, storeIndex_).withoutFigures();
        tips_.clear();
    }
    storeNotice_.clear();
}

bool BoardData::hasFigures() const {
    return loaded_ && (failure_.empty() || stale_);
}

std::string BoardData::offReason() const {
    if (!loaded_)
        return std::string(kLoadingReason);
    return hasFigures() ? std::string() : "Quadro sem valores. " + notice();
}

velmora::TOutcome BoardData::getData(DateDays date, velmora::TVelmoraView& view,
                                     http::Observer* observer) {
    view.emptyDataSet();
    view.Clear();
    view.Params.ParamByName("route").SetAsString("balancete/:data");
    view.Params.ParamByName("data").SetAsString(res::serviceDate(date));
    view.Reload(observer);
    // The load's own outcome: a failed connection test before it does not count.
    velmora::TOutcome outcome;
    if (const velmora::TDB* db = connection_->DB()) {
        outcome = db->LastOutcome();
    } else {
        outcome.ClassName = "EComponentError";
        outcome.ErrorMessage = "sem cliente do serviço de dados";
    }
    getFilter(view);
    return outcome;
}

std::string BoardData::reason(const velmora::TOutcome& outcome) const {
    return outcome.Reason(connection_->URL, "os registros do balancete");
}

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
    if (!storeNotice(storeRecords(compare)).empty())
        return {};
    const BoardRecord calculation = viewRecord(*calculation_);
    const BoardRecord compared = viewRecord(*comparison_);
    return dashboard::figureTips(calculation, calculationDate_, compare ? &compared : nullptr,
                                 comparisonDate_, storeIndex_);
}

std::string BoardData::notice() const {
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
    return {std::string(kind), storeCode_, std::move(period.first), std::move(period.last)};
}

std::optional<FigureClick> BoardData::figureClick(std::string_view label) const {
    const res::DrillLink* link = res::findDrillLink(label);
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
    header.calculationDate = stale_ ? good_->calculationDate : calculationDate_;
    header.comparisonDate = stale_ ? good_->comparisonDate : comparisonDate_;
    header.comparison = compare_;
    header.storeCode = calculation_->fieldByName("cd").asString();
    // A board without the store's record still names the store it shows.
    if (header.storeCode.empty() && storeIndex_ >= 0)
        header.storeCode = std::string(site::stores()[std::size_t(storeIndex_)].filterCode);
    header.calculationStamp = board.stamp();
    return header;
}

} // namespace lumeto::dashboard
