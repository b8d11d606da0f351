#pragma once

#include "tools/lumeto/Cli.h"

#include <QDate>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumeto::dashboard {
class BoardData;
struct Opening;
} // namespace lumeto::dashboard

namespace lumeto::cli {

// --date, --compare and --store, read as lumeto board reads them.
struct BoardChoice {
    QDate date;
    QDate comparison; // the day before date without --compare
    bool compare = false;
    std::optional<std::string> store; // none: the configured one
};

std::vector<OptionSpec> boardOptions();
// A date option as ANO-MÊS-DIA; a usage error otherwise.
QDate routeDate(const std::string& option, const std::string& text);
// A usage error for a code that is none of the ten stores.
void checkStore(const std::string& code);
// Usage errors for a date that is not ANO-MÊS-DIA or a store that is none of the ten.
BoardChoice boardChoice(const Args& args);

// The dashboard's data without any widget, configured by the site
// configuration (KRV_INI, the password settings) and refreshed once for the
// choice by the opening sequence the module uses. An error of getConfig or
// of the load stops the opening, as in the module: the board stays in its
// zero state and failure() tells the error.
class BoardSession {
public:
    explicit BoardSession(const BoardChoice& choice);
    ~BoardSession();
    BoardSession(const BoardSession&) = delete;
    BoardSession& operator=(const BoardSession&) = delete;

    dashboard::BoardData& data() const { return *data_; }
    // Why the opening brought no board of the store (its error, or the top
    // bar's notice); empty when it went well, and when the notice only names
    // members the store's record lacks (data().missingNotice()).
    std::string failure() const;
    // Why the opening brought no balances at all (its error, or the load's);
    // empty when they came, whether or not they hold the selected store.
    std::string loadFailure() const;

private:
    std::unique_ptr<dashboard::BoardData> data_;
    std::string openingError_; // what stopped the opening, if anything did
};

// The choice as the opening sequence takes it.
dashboard::Opening openingOf(const BoardChoice& choice);

} // namespace lumeto::cli
