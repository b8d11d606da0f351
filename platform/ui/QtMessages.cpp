/*
 * Puts a handler in front of Qt's own that discards every message except the fatal ones.
 */
#include "platform/ui/QtMessages.h"

#include <QtGlobal>

namespace lumeto::ui {

namespace {

QtMessageHandler previous = nullptr;

void dropUnlessFatal(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg && previous)
        previous(type, context, text);
}

} // namespace

void quietQtMessages() {
    if (qEnvironmentVariableIntValue("LUMETO_QT_MESSAGES") == 1)
        return;
    QtMessageHandler old = qInstallMessageHandler(dropUnlessFatal);
    // A second call gets dropUnlessFatal back; storing it would make a fatal message call itself
    // without end.
    if (old != dropUnlessFatal)
        previous = old;
}

} // namespace lumeto::ui
