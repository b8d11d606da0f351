#include "platform/ui/ErrorGuard.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <stdexcept>

namespace lumeto::ui {

namespace {

thread_local int tRunningHandlers = 0;

ErrorSink& sink() {
    static ErrorSink s;
    return s;
}

void showBox(QWidget* parent, const QString& message) {
    QString title = QGuiApplication::applicationDisplayName();
    if (title.isEmpty())
        title = QStringLiteral("Lumeto_Win");
    QMessageBox::critical(parent, title, message, QMessageBox::Ok);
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

void showError(QWidget* parent, const QString& message) {
    if (sink())
        sink()(parent, message);
    else
        showBox(parent, message);
}

QString currentExceptionMessage() {
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

} // namespace lumeto::ui
