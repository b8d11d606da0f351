#pragma once

#include "board/Board.h"
#include "board/FigureTips.h"
#include "board/RecordStore.h"
#include "board/StoreNotice.h"
#include "platform/format/FormatSettings.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {
class TDB;
class TVelmoraConnection;
class TVelmoraView;
struct TOutcome;
} // namespace velmora

namespace lumeto::http {
class Observer;
}

namespace lumeto::report {
struct ReportHeader;
}

namespace lumeto::dashboard {

// What a dashboard opens with: the calculation date, the comparison date and
// whether it is checked, and a store (none: the configured one).
struct Opening {
    DateDays calculation = 0;
    DateDays comparison = 0;
    bool compare = false;
    std::optional<std::string> store;
};

// How the module opens: today against yesterday, unchecked, the configured store.
Opening moduleOpening();

// The steps a dashboard opens by. The form does them through its controls;
// BoardData, for the command-line tool, without any widget.
class OpeningSteps {
public:
    virtual ~OpeningSteps() = default;
    // The dates and the comparison check, without a refresh.
    virtual void setDates(DateDays calculation, DateDays comparison, bool compare) = 0;
    // Reads the site configuration and points the connection at the service;
    // returns the configured store's code. Throws when the password source is refused.
    virtual std::string getConfig() = 0;
    // The store choice; false when the code is none of the ten.
    virtual bool selectStore(std::string_view code) = 0;
    virtual void dataUpdate() = 0;
};

// The one opening sequence: dates, configuration, store choice, first refresh.
void runOpening(OpeningSteps& steps, const Opening& opening);

// Where a drill-down goes: the detail kind, the store's code and the period.
struct DrillRoute {
    std::string kind;
    std::string store;
    std::string first;
    std::string last;
    // The route the detail load sends.
    std::string route() const;
};

// Where a figure's click goes: its detail kind and route, and the board's text
// of the figure, which the detail shows beside the rows' total.
struct FigureClick {
    std::string kind;
    DrillRoute route;
    // The board's text of the figure the rows make up: the one clicked, or the
    // larger one its rows belong to, then named by wholeName ("Entradas").
    std::string boardText;
    std::string wholeName;
};

// What a refresh does beside loading: the observer watches each request (null:
// none); beforeFill runs once the loads are done, before the board is filled.
struct RefreshSteps {
    http::Observer* observer = nullptr;
    std::function<void()> beforeFill;
};

// Why the board is off until its first load ends, well or badly.
inline constexpr std::string_view kLoadingReason = "Carregando os dados do balancete…";

// Where a load's rows came from. The record store keeps every balance reply;
// a date too old to change is read from it without a request, and a date the
// service cannot be reached for is read from it when it holds one.
struct Served {
    enum class From {
        Service, // fetched now (or nothing came)
        Store,   // an old date, stored: no request was sent
        Offline, // the service could not be reached: the stored reply
    };
    From from = From::Service;
    std::string calculated; // the stored record's "Calculado em": "15/03/2019 07:15"
    std::string fetched;    // when it was stored: "16/03/2019 08:02"
    std::string reason;     // Offline: why the service could not be reached
    bool stored() const { return from != From::Service; }
};

// "Dados guardados em 16/03/2019 08:02 — serviço indisponível": the board
// shows the records stored then, for want of the service.
std::string offlineNotice(const Served& served);

// "Falha ao atualizar os dados: " and the reason; empty for no reason.
std::string failureNotice(std::string_view reason);

// The board's one controller, apart from any widget: the service connection,
// the two balance views, the dates, the comparison flag, the selected store,
// the board they give and what the top bar says about it. The form copies its
// controls into it, calls it and renders what it returns; the command-line
// tool uses one alone.
class BoardData : public OpeningSteps {
public:
    BoardData();
    ~BoardData() override;
    BoardData(const BoardData&) = delete;
    BoardData& operator=(const BoardData&) = delete;

    velmora::TVelmoraConnection& connection() const { return *connection_; }
    velmora::TVelmoraView& calculationView() const { return *calculation_; } // rvBalancete
    velmora::TVelmoraView& comparisonView() const { return *comparison_; }   // rvBalancete2
    // The client of the connection; throws when there is none.
    velmora::TDB& db() const;
    // A controller of its own on the same service and credentials, without a
    // selected store, for loading other dates on another thread: nothing of
    // its client or views is shared with this one, only the record store,
    // which serialises its callers. Its first load tests the connection
    // unless this one's is connected.
    std::unique_ptr<BoardData> worker();

    void setDates(DateDays calculation, DateDays comparison, bool compare) override;
    // readConfig, then the connection test.
    std::string getConfig() override;
    // Reads the site configuration and sets the connection's address and
    // credentials without testing it; returns the configured store's code.
    // Throws when the password source is refused.
    std::string readConfig();
    // The store of that code; as chooseStore.
    bool selectStore(std::string_view code) override;
    // A store choice by its index in the store list (-1, or out of range, for
    // none): filters the views to it and fills the board again; false for none.
    bool chooseStore(int index);
    // Loads the calculation date (and the comparison date when checked) and
    // fills the board; failure() tells why a load brought no rows. Throws what
    // a load throws, after noting it as the failure.
    void dataUpdate() override;
    void dataUpdate(const RefreshSteps& steps);
    // Fills the board again from the views as they are.
    void refill();

    DateDays calculationDate() const { return calculationDate_; }
    DateDays comparisonDate() const { return comparisonDate_; }
    bool comparison() const { return compare_; }

    // The selected store: its index in the store list (-1 for none) filters
    // the views and names the product lines; its code goes to the drill-down.
    // The code is the configured one until a store is chosen.
    int storeIndex() const { return storeIndex_; }
    const std::string& storeCode() const { return storeCode_; }
    void setStoreIndex(int index);

    // Loads one view for a date and filters it to the selected store; returns
    // what the load came to (reason() says why it brought no rows, empty when
    // it went well). The observer watches each request (null: none).
    // Through the record store: an old date already stored is read from it
    // without a request, a delivered reply is kept, and when the service cannot
    // be reached a stored reply of the date is loaded and the outcome is a
    // delivered one; served (when given) says which it was.
    velmora::TOutcome getData(DateDays date, velmora::TVelmoraView& view,
                              http::Observer* observer = nullptr, Served* served = nullptr);
    // getData's stored path alone, never a request: true when the date is
    // old and its records are stored (then the view holds them, filtered);
    // false for a recent date, without a store, or with nothing stored.
    bool getStored(DateDays date, velmora::TVelmoraView& view);
    // Why a load brought no rows, in Portuguese; empty when it delivered.
    std::string reason(const velmora::TOutcome& outcome) const;
    // Filters the view to the selected store's row (no filter without a store).
    void getFilter(velmora::TVelmoraView& view) const;

    // The board of the views' current rows, as a difference when `compare`;
    // the zero board when the selected store has no record to show, and
    // then `notice`, when given, says why (else it is emptied).
    Board fill(bool compare, std::string* notice = nullptr) const;
    // The figures' tooltips for the views' current rows (none when fill
    // shows the zero board).
    FigureTips figureTips(bool compare) const;
    // The board of the last dataUpdate or store choice, and its figures' tooltips.
    const Board& board() const { return board_; }
    const FigureTips& tips() const { return tips_; }
    // The reason the last dataUpdate's first failed load gave; empty when none failed.
    const std::string& failure() const { return failure_; }
    // What the top bar says after the last dataUpdate or store choice: the
    // failed load, else why the store shows no figures; empty when neither, and
    // until the first refresh ends. After a failed refresh the board keeps the last
    // good figures of the same store and mode, and the notice says how old they
    // are ("Dados de 15/03/2019 07:15 — falha ao atualizar: ..."); without such
    // figures it shows none (Board::withoutFigures). Else, when the store's
    // record lacks members that others of its reply carry (on either date),
    // it names them (missingNotice).
    // Before all that, "Dados guardados em ... — serviço indisponível" when
    // the board shows stored records (offline()), and after it what the
    // record store had to say (recordNotice()).
    std::string notice() const;
    // notice() without the stored-records parts: what the board's own loads
    // and figures came to.
    std::string boardNotice() const;
    // "A loja ARVELA não trouxe o campo estoqueEntradas": the fields the board
    // shows as missing ("—"), with the selected store; empty when none.
    std::string missingNotice() const;
    // Whether the board shows figures from a good load: false until the first
    // refresh ends (the board shows none meanwhile), and after a failed refresh
    // or configuration that kept none. Links, print and the stores window are
    // off then, and offReason() says why; empty while they are on.
    bool hasFigures() const;
    std::string offReason() const;
    // The board shows the last good figures, older than a failed refresh.
    bool stale() const { return stale_; }
    // The last dataUpdate showed stored records because the service could not
    // be reached: where they came from (the calculation date's, else the
    // comparison's); none otherwise.
    const std::optional<Served>& offline() const { return offline_; }
    // What the record store had to say during the last dataUpdate (a damaged
    // file rebuilt, a disk it cannot write); empty when nothing.
    const std::string& recordNotice() const { return recordNotice_; }
    // The record store in use; null when it is off.
    RecordStore* recordStore();

    DrillRoute drillRoute(std::string_view kind) const;
    // The click of a board figure (e.g. "Label106"); none when the label is no link.
    std::optional<FigureClick> figureClick(std::string_view label) const;
    // The header inputs of a print of that board: the dates of the figures it
    // shows (a kept board's own, not the failed refresh's).
    report::ReportHeader reportHeader(const Board& board) const;

private:
    StoreRecords storeRecords(bool compare) const;
    // Loads the stored reply of key into view; false when none is stored.
    bool loadStored(RecordStore& store, const RecordKey& key, velmora::TVelmoraView& view,
                    Served& from);
    void useRecordStore(const std::string& setting);
    std::string configure();
    // After a failure: the kept board, or the board without figures.
    void showFailure();

    // The last board filled from a good load with the store's figures.
    struct GoodBoard {
        Board board;
        FigureTips tips;
        int storeIndex = -1;
        bool compare = false;
        DateDays calculationDate = 0;
        DateDays comparisonDate = 0;
        std::string when; // "15/03/2019 07:15", the record's date and time
    };

    std::unique_ptr<velmora::TVelmoraConnection> connection_;
    std::unique_ptr<velmora::TVelmoraView> calculation_;
    std::unique_ptr<velmora::TVelmoraView> comparison_;
    DateDays calculationDate_ = 0;
    DateDays comparisonDate_ = 0;
    bool compare_ = false;
    int storeIndex_ = -1;
    std::string storeCode_;
    Board board_;
    FigureTips tips_;
    std::string failure_;
    std::string storeNotice_;
    bool loaded_ = false; // a refresh has ended, or the configuration failed
    std::optional<GoodBoard> good_;
    bool stale_ = false;
    std::optional<Served> offline_;
    std::string recordNotice_;
    // Made from the site's RecordStore setting when the configuration is read
    // (or on the first load without one).
    // Shared with the workers made from this one: one instance serialises them.
    std::shared_ptr<RecordStore> records_;
    std::optional<std::string> recordsSetting_;
};

} // namespace lumeto::dashboard
