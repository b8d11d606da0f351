#pragma once

#include "tools/lumeto/Cli.h"

#include <QDate>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QApplication;

namespace lumeto::dashboard {
class TFormPrincipal;
}

namespace lumeto::cli {

// --date, --compare and --store, read as lumeto board reads them.
struct BoardChoice {
    QDate date;
    QDate comparison; // the day before date without --compare
    bool compare = false;
    std::optional<std::string> store; // none: the configured one
};

std::vector<OptionSpec> boardOptions();
// Usage errors for a date that is not ANO-MÊS-DIA or a store that is none of the ten.
BoardChoice boardChoice(const Args& args);

// The dashboard built off screen (unless the caller picked a display),
// configured by the site configuration (KRV_INI, the password settings) and
// refreshed once for the choice, as lumeto board does. getConfig's and
// dataUpdate's own errors reach the caller.
class BoardSession {
public:
    explicit BoardSession(const BoardChoice& choice);
    ~BoardSession();
    BoardSession(const BoardSession&) = delete;
    BoardSession& operator=(const BoardSession&) = delete;

    dashboard::TFormPrincipal& form() const { return *form_; }
    // Why the refresh brought no board (the top bar's notice, or a handler's
    // error); empty when it went well.
    std::string failure() const;

private:
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<dashboard::TFormPrincipal> form_;
    std::string handlerError_;
};

} // namespace lumeto::cli
