/*
 * Shows errors to the user, through an installed sink or a message box, and turns the exception
 * being handled into text. HandlerScope objects keep a count of the handlers running on their
 * thread.
 */
#include "platform/ui/ErrorGuard.h"

#include "platform/format/ServiceText.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <stdexcept>

namespace lumeto::ui {

namespace {

// Per thread, so nested scopes add up without locking.
thread_local int tRunningHandlers = 0;

// Built on first use, so a sink can be set during static initialisation.
ErrorSink& sink() {
    static ErrorSink s;
    return s;
}

void showBox(QWidget* parent, const QString& message, const QString& details) {
    QString title = QGuiApplication::applicationDisplayName();
    if (title.isEmpty())
        title = QStringLiteral("Lumeto_Win");
    // Details that add nothing would just give the box a useless button.
    if (details.isEmpty() || details == message) {
        QMessageBox::critical(parent, title, message, QMessageBox::Ok);
        return;
    }
    QMessageBox box(QMessageBox::Critical, title, message, QMessageBox::Ok, parent);
    box.setDetailedText(details);
    box.exec();
}

} // namespace

HandlerScope::HandlerScope() noexcept {
    ++tRunningHandlers;
}

HandlerScope::~HandlerScope() {
    --tRunningHandlers;
}

int runningHandlers() noexcept {
    return tRunningHandlers;
}

void setErrorSink(ErrorSink s) {
    sink() = std::move(s);
}

void showError(QWidget* parent, const QString& message, const QString& details) {
    // A sink gets no details.
    if (sink())
        sink()(parent, message);
    else
        showBox(parent, message, details);
}

// Call it inside a catch block: with no exception in flight, the rethrow ends the program.
QString currentExceptionMessage() {
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

QString currentExceptionDetails() {
    try {
        throw;
    } catch (const text::DetailedError& e) {
        return QString::fromUtf8(e.details());
    } catch (...) {
        return {};
    }
}

} // namespace lumeto::ui
