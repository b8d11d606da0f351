/*
 * Turns the date, compare and store options into a BoardChoice and loads the dashboard data for it
 * without any window. boardChoice checks the values first, so a usage error comes before any
 * loading. The BoardSession constructor then runs the opening and keeps an error's text instead of
 * passing the exception on, so callers must ask failure() or loadFailure() how it went.
 */
#include "tools/lumeto/BoardSession.h"

#include "board/BoardData.h"
#include "dashboard/BoardText.h"
#include "dashboard/SystemLocale.h"
#include "site/Stores.h"

#include <QRegularExpression>

#include <stdexcept>

namespace lumeto::cli {

QDate routeDate(const std::string& option, const std::string& text) {
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const auto m = form.match(QString::fromStdString(text));
    const QDate date =
        m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt())
                     : QDate();
    // The pattern checks only the shape: 2019-3-15 and 2019-03-15 both pass, while 2019-2-30
    // matches but makes no valid QDate and is refused here.
    if (!date.isValid())
        throw UsageError("data inválida para --" + option + ": '" + text +
                         "' (esperado ANO-MÊS-DIA, como 2019-3-15)");
    return date;
}

namespace {

std::string storeList() {
    std::string list;
    for (const auto& code : site::storeCodes())
        list += (list.empty() ? "" : ", ") + std::string(code);
    return list;
}

} // namespace

std::vector<OptionSpec> boardOptions() {
    return {{"date", true}, {"compare", true}, {"store", true}};
}

BoardChoice boardChoice(const Args& args) {
    BoardChoice choice;
    choice.date = routeDate("date", args.required("date"));
    const auto compare = args.value("compare");
    choice.compare = compare.has_value();
    // The compare flag records whether the option was given, since the date alone cannot tell:
    // 2019-3-1 without it gets 2019-2-28.
    choice.comparison = compare ? routeDate("compare", *compare) : choice.date.addDays(-1);
    choice.store = args.value("store");
    if (choice.store)
        checkStore(*choice.store);
    return choice;
}

void checkStore(const std::string& code) {
    if (site::storeIndex(code) < 0)
        throw UsageError("loja desconhecida: '" + code + "' (lojas: " + storeList() + ")");
}

dashboard::Opening openingOf(const BoardChoice& choice) {
    return {dashboard::toDateDays(choice.date), dashboard::toDateDays(choice.comparison),
            choice.compare, choice.store};
}

BoardSession::BoardSession(const BoardChoice& choice)
    : data_(std::make_unique<dashboard::BoardData>()) {
    dashboard::applySystemLocale();
    // As in the module, a failed opening leaves the board in its zero state;
    // the failure is the session's to tell.
    try {
        dashboard::runOpening(*data_, openingOf(choice));
    } catch (const std::exception& e) {
        openingError_ = e.what();
    }
}

// Defined here because the header only declares BoardData, and unique_ptr needs the full type to
// delete it.
BoardSession::~BoardSession() = default;

std::string BoardSession::failure() const {
    if (!openingError_.empty())
        return openingError_;
    // Missing members leave the other figures good: a warning, not a failure;
    // so do stored records shown for want of the service, and the record
    // store's own trouble.
    std::string notice = data_->boardNotice();
    // The texts must be equal: a notice with anything besides the missing members is returned as a
    // failure. Two empty texts also give an empty result.
    return notice == data_->missingNotice() ? std::string() : notice;
}

std::string BoardSession::loadFailure() const {
    if (!openingError_.empty())
        return openingError_;
    // data_->failure() decides whether there is anything to tell; boardNotice() supplies the
    // words.
    return data_->failure().empty() ? std::string() : data_->boardNotice();
}

} // namespace lumeto::cli
