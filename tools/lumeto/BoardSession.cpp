#include "tools/lumeto/BoardSession.h"

#include "dashboard/UPrincipal.h"
#include "module/site/Stores.h"
#include "platform/ui/ErrorGuard.h"
#include "platform/ui/QtTranslations.h"

#include <QApplication>
#include <QRegularExpression>

namespace lumeto::cli {

namespace {

QDate routeDate(const std::string& option, const std::string& text) {
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const auto m = form.match(QString::fromStdString(text));
    const QDate date =
        m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt())
                     : QDate();
    if (!date.isValid())
        throw UsageError("data inválida para --" + option + ": '" + text +
                         "' (esperado ANO-MÊS-DIA, como 2019-3-15)");
    return date;
}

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
    choice.comparison = compare ? routeDate("compare", *compare) : choice.date.addDays(-1);
    choice.store = args.value("store");
    if (choice.store && site::storeIndex(*choice.store) < 0)
        throw UsageError("loja desconhecida: '" + *choice.store + "' (lojas: " + storeList() + ")");
    return choice;
}

BoardSession::BoardSession(const BoardChoice& choice) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to both for its whole life.
    static int argc = 1;
    static char name[] = "lumeto";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Lumeto_Win"));
    ui::installQtTranslations();
    // A handler's failure has no box to go to here.
    ui::setErrorSink([this](QWidget*, const QString& message) {
        if (handlerError_.empty())
            handlerError_ = message.toStdString();
    });

    form_ = std::make_unique<dashboard::TFormPrincipal>();
    form_->setDates(choice.date, choice.comparison, choice.compare);
    form_->getConfig();
    form_->selectStore(choice.store ? *choice.store : dashboard::currentStore());
    form_->dataUpdate();
}

BoardSession::~BoardSession() {
    form_.reset();
    ui::setErrorSink({});
}

std::string BoardSession::failure() const {
    const QString notice = form_->failureText();
    return notice.isEmpty() ? handlerError_ : notice.toStdString();
}

} // namespace lumeto::cli
