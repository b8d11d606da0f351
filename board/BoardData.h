#pragma once

#include "board/Board.h"
#include "board/FigureTips.h"
#include "board/StoreNotice.h"
#include "platform/format/FormatSettings.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {
class TDB;
class TVelmoraConnection;
class TVelmoraView;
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

// "Falha ao atualizar os dados: " and the reason; empty for no reason.
std::string failureNotice(std::string_view reason);

// A dashboard's data apart from its widgets: the service connection, the two
// balance views, the dates, the comparison flag and the selected store. The
// form owns one and keeps it in step with its controls; the command-line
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

    void setDates(DateDays calculation, DateDays comparison, bool compare) override;
    // readConfig, then the connection test.
    std::string getConfig() override;
    // Reads the site configuration and sets the connection's address and
    // credentials without testing it; returns the configured store's code.
    // Throws when the password source is refused.
    std::string readConfig();
    bool selectStore(std::string_view code) override;
    // Loads the calculation date (and the comparison date when checked) and
    // fills the board; failure() tells why a load brought no rows. Throws what
    // a load throws.
    void dataUpdate() override;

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
    // why the load brought no rows, empty when it went well. The observer
    // watches each request (null: none).
    std::string getData(DateDays date, velmora::TVelmoraView& view,
                        http::Observer* observer = nullptr);
    // Filters the view to the selected store's row (no filter without a store).
    void getFilter(velmora::TVelmoraView& view) const;

    // The board of the views' current rows, as a difference when `compare`;
    // the zero board when the selected store has no record to show, and
    // then `notice`, when given, says why (else it is emptied).
    Board fill(bool compare, std::string* notice = nullptr) const;
    // The figures' tooltips for the views' current rows (none when fill
    // shows the zero board).
    FigureTips figureTips(bool compare) const;
    // The board of the last dataUpdate or store choice.
    const Board& board() const { return board_; }
    // The reason the last dataUpdate's first failed load gave; empty when none failed.
    const std::string& failure() const { return failure_; }
    // What the top bar would say after the last dataUpdate or store choice:
    // the failed load, else why the store shows no figures; empty when neither.
    std::string notice() const;

    DrillRoute drillRoute(std::string_view kind) const;
    // The header inputs of a print of that board.
    report::ReportHeader reportHeader(const Board& board) const;

private:
    StoreRecords storeRecords(bool compare) const;

    std::unique_ptr<velmora::TVelmoraConnection> connection_;
    std::unique_ptr<velmora::TVelmoraView> calculation_;
    std::unique_ptr<velmora::TVelmoraView> comparison_;
    DateDays calculationDate_ = 0;
    DateDays comparisonDate_ = 0;
    bool compare_ = false;
    int storeIndex_ = -1;
    std::string storeCode_;
    Board board_;
    std::string failure_;
    std::string storeNotice_;
};

} // namespace lumeto::dashboard
