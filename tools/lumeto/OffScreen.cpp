/*
 * Creates the Qt applications that the commands draw with, on the "offscreen" platform unless
 * QT_QPA_PLATFORM already names another.
 */
#include "tools/lumeto/OffScreen.h"

#include "platform/ui/ErrorGuard.h"
#include "platform/ui/QtMessages.h"
#include "platform/ui/QtTranslations.h"

#include <QApplication>
#include <QGuiApplication>

#include <iostream>

namespace lumeto::cli {

namespace {

// The application keeps references to both for its whole life.
int argc = 1;
char name[] = "lumeto";
char* argv[] = {name, nullptr};

// Has to run before an application is constructed, because Qt picks its platform at that moment.
void offScreenUnlessChosen() {
    ui::quietQtMessages();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

WidgetApplication::WidgetApplication() {
    offScreenUnlessChosen();
    app_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Lumeto_Win"));
    ui::installQtTranslations();
    ui::setErrorSink([](QWidget*, const QString& message) {
        std::cerr << "lumeto: " << message.toStdString() << std::endl;
    });
}

WidgetApplication::~WidgetApplication() {
    // Runs before app_ is destroyed, so the sink is gone by the time the application goes down.
    ui::setErrorSink({});
}

std::unique_ptr<QGuiApplication> paintApplication() {
    offScreenUnlessChosen();
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace lumeto::cli
