#include "tools/lumeto/Cli.h"
#include "tools/lumeto/Commands.h"

#include "dashboard/BoardJson.h"
#include "dashboard/UPrincipal.h"
#include "module/site/Stores.h"
#include "platform/ui/ErrorGuard.h"

#include <QApplication>
#include <QDate>
#include <QRegularExpression>

#include <cstdlib>
#include <iostream>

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

int runBoard(const std::vector<std::string>& words) {
    const Args args(words,
                    {{"date", true}, {"compare", true}, {"store", true}, {"screenshot", true}});
    if (!args.positional().empty())
        throw UsageError("argumento a mais: " + args.positional()[0]);
    const QDate date = routeDate("date", args.required("date"));
    const auto compare = args.value("compare");
    const QDate comparison = compare ? routeDate("compare", *compare) : date.addDays(-1);
    const auto store = args.value("store");
    if (store && site::storeIndex(*store) < 0)
        throw UsageError("loja desconhecida: '" + *store + "' (lojas: " + storeList() + ")");

    // Off screen unless the caller picked a display (a screenshot under Xvfb).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "lumeto";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Lumeto_Win"));
    // A handler's failure has no box to go to here.
    bool handlerFailed = false;
    ui::setErrorSink([&](QWidget*, const QString& message) {
        handlerFailed = true;
        std::cerr << "lumeto: " << message.toStdString() << std::endl;
    });

    dashboard::TFormPrincipal form;
    form.setDates(date, comparison, compare.has_value());
    form.getConfig();
    form.selectStore(store ? *store : dashboard::currentStore());
    form.dataUpdate();

    std::cout << dashboard::boardJson(form) << std::endl;
    if (const auto shot = args.value("screenshot")) {
        form.resize(dashboard::TFormPrincipal::kDesignWidth,
                    dashboard::TFormPrincipal::kDesignHeight);
        form.show();
        QApplication::processEvents();
        if (!form.grab().save(QString::fromStdString(*shot), "PNG"))
            throw std::runtime_error("não foi possível gravar a imagem em " + *shot);
    }
    ui::setErrorSink({});
    if (!form.failureText().isEmpty()) {
        std::cerr << "lumeto: " << form.failureText().toStdString() << std::endl;
        return 1;
    }
    return handlerFailed ? 1 : 0;
}

} // namespace lumeto::cli
