// krv-host: a small host program for the module. It exports SetLibOpen and
// ResetLibOpen, lists the module in its "Módulos" menu and opens it inside its
// main window.

#include "tools/krv-host/HostWindow.h"
#include "tools/krv-host/ModuleLibrary.h"
#include "tools/krv-host/WidgetDump.h"

#include "platform/ui/QtMessages.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/Screenshot.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#ifndef KRV_DEFAULT_MODULE
#define KRV_DEFAULT_MODULE ""
#endif

namespace {

constexpr const char* kUsage =
    "Uso: krv-host [opções]\n"
    "  --module ARQUIVO     o módulo a carregar (padrão: Lumeto_Win.so ao lado do\n"
    "                       krv-host, senão o da compilação)\n"
    "  --open               abre o módulo ao iniciar\n"
    "  --screenshot ARQUIVO abre o módulo, grava a janela em PNG e sai\n"
    "  --help               mostra esta ajuda\n"
    "O módulo lê KRV_INI (padrão /opt/KRV/Bin/KRV.ini) e as variáveis LUMETO_*.\n"
    "Com KRV_HOST_DUMP=ARQUIVO, o sinal USR1 grava nele o que as janelas mostram (JSON).\n";

struct Options {
    std::string module;
    bool open = false;
    std::string screenshot;
};

// parse() calls this before QApplication exists, so the directory comes from argv[0]; a relative
// argv[0] is resolved against the current directory.
std::string defaultModule(const char* argv0) {
    const QFileInfo beside(QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath() +
                           QStringLiteral("/Lumeto_Win.so"));
    if (beside.exists())
        return beside.absoluteFilePath().toStdString();
    return KRV_DEFAULT_MODULE;
}

// Returns false (after printing why) on a usage error.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            // Help ends the process here, before the module is loaded or a window is built.
            std::exit(0);
        } else if (arg == "--open") {
            o.open = true;
        } else if ((arg == "--module" || arg == "--screenshot") && i + 1 < argc) {
            (arg == "--module" ? o.module : o.screenshot) = argv[++i];
        } else {
            // An option that needs a value but comes last also lands here, because the branch
            // above requires a following word: a bare --module at the end is reported this way.
            std::cerr << "krv-host: opção desconhecida ou sem valor: " << arg << "\n\n" << kUsage;
            return false;
        }
    }
    if (o.module.empty())
        o.module = defaultModule(argv[0]);
    return true;
}

// The host window as it is on the screen, native children included.
// Empty when the picture was written, else why not.
std::string saveScreenshot(QWidget& window, const std::string& file) {
    QPixmap shot;
    if (QScreen* screen = window.screen())
        shot = screen->grabWindow(window.winId());
    // grabWindow copies pixels from the screen and can give a null pixmap where the platform does
    // not allow it; grab() then renders the widgets instead.
    if (shot.isNull())
        shot = window.grab();
    try {
        lumeto::ui::savePng(shot, file);
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

} // namespace

// Exit status: 2 for wrong usage, 1 when the module does not load or the screenshot cannot be
// written, otherwise the event loop's result.
int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o))
        return 2;

    lumeto::ui::quietQtMessages();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KRV"));
    QApplication::setApplicationDisplayName(QStringLiteral("KRV"));
    lumeto::ui::installQtTranslations();
    krv::installWidgetDumpSignal();

    std::unique_ptr<krv::ModuleLibrary> module;
    try {
        module = std::make_unique<krv::ModuleLibrary>(o.module);
    } catch (const std::exception& e) {
        std::cerr << "krv-host: " << e.what() << std::endl;
        // A message box waits for a click, which would hang an unattended screenshot run; stderr
        // has the reason either way.
        if (o.screenshot.empty())
            QMessageBox::critical(nullptr, QStringLiteral("KRV"), QString::fromUtf8(e.what()));
        return 1;
    }

    int status = 0;
    {
        // The window holds a reference to the module, so this inner block ends the window's life
        // first; the library is unloaded only after it is gone.
        krv::HostWindow window(*module);
        const QSize room = window.screen()->availableGeometry().size();
        // Each side is capped on its own: 1280 by 1000 of free desktop gives a window of 1280 by
        // 900.
        window.resize(room.boundedTo(QSize(1400, 900)));
        window.show();

        const QString shot = QString::fromLocal8Bit(o.screenshot.c_str());
        auto grabAndQuit = [&window, &status, file = o.screenshot] {
            if (const std::string why = saveScreenshot(window, file); why.empty()) {
                std::cerr << "krv-host: janela gravada em " << file << std::endl;
            } else {
                std::cerr << "krv-host: " << why << std::endl;
                status = 1;
            }
            // No quit() call is needed: by Qt's default, exec() returns when the last window
            // closes.
            window.close();
        };
        // A zero timer fires once exec() is running, so the module opens with a live event loop. A
        // screenshot implies opening, with or without --open.
        if (o.open || !shot.isEmpty())
            QTimer::singleShot(0, &window, [&window, shot, grabAndQuit] {
                window.openModule();
                // The opening has loaded the board; give the window a moment to paint.
                if (!shot.isEmpty())
                    QTimer::singleShot(500, &window, grabAndQuit);
            });
        const int rc = app.exec();
        // A failed screenshot has already set status to 1, and the loop's 0 must not hide it.
        if (status == 0)
            status = rc;
    }
    return status;
}
