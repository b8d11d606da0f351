/*
 * Shows a main window whose central area serves as parent window for a loaded module. The menu
 * takes its texts and icon numbers from the module once, at construction. Opening first closes
 * what the area holds, then passes the area's window id and a new token to callProc, and resizing
 * the area calls newPosition. Reports from the module come back through the observer and change
 * the status bar label.
 */
#include "tools/krv-host/HostWindow.h"

#include "tools/krv-host/HostExports.h"
#include "tools/krv-host/ModuleLibrary.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace krv {

namespace {
QString qs(const std::u16string& s) {
    return QString::fromStdU16String(s);
}
} // namespace

HostWindow::HostWindow(const ModuleLibrary& module, QWidget* parent)
    : QMainWindow(parent), module_(module) {
    setWindowTitle(QStringLiteral("KRV"));

    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("ModuleArea"));
    area_->setAutoFillBackground(true);
    QPalette p = area_->palette();
    p.setColor(QPalette::Window, QColor(0x3a, 0x4a, 0x5c));
    area_->setPalette(p);
    // A native window, so that its id is a real parent window for CallProc.
    area_->winId();
    area_->installEventFilter(this);
    setCentralWidget(area_);

    QMenu* modules = menuBar()->addMenu(QStringLiteral("&Módulos"));
    QMenu* category = modules->addMenu(qs(module_.category()));
    QAction* open = category->addAction(qs(module_.description()));
    open->setObjectName(QStringLiteral("openModule"));
    const QString icons = QStringLiteral("Ícone %1, ícone da categoria %2 — %3")
                              .arg(module_.selectIcon())
                              .arg(module_.categoryIcon())
                              .arg(QString::fromStdString(module_.path()));
    open->setStatusTip(icons);
    open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    connect(open, &QAction::triggered, this, &HostWindow::openModule);
    modules->addSeparator();
    QAction* close = modules->addAction(QStringLiteral("&Fechar módulo"));
    close->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
    connect(close, &QAction::triggered, this, &HostWindow::closeModule);
    QAction* quit = modules->addAction(QStringLiteral("&Sair"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    state_ = new QLabel(QStringLiteral("Nenhum módulo aberto"), this);
    statusBar()->addPermanentWidget(state_);
    // The observer captures this window, so closeEvent has to clear it before the window goes
    // away.
    setLibStateObserver([this](bool open, std::int32_t token) { showLibState(open, token); });
}

void HostWindow::openModule() {
    closeModule();
    // The token grows with each opening, so the label can tell one opening from the next.
    module_.callProc(u"Balancete", std::uintptr_t(area_->winId()), nextToken_++);
}

void HostWindow::closeModule() {
    // Only direct children are closed, since deeper widgets go with their parent. The list is a
    // separate copy, so a widget that leaves the area while closing does not disturb the loop.
    for (QWidget* w : area_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        w->close();
}

bool HostWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && event->type() == QEvent::Resize)
        module_.newPosition();
    // The resize is passed on, not consumed, so the area still handles it itself.
    return QMainWindow::eventFilter(watched, event);
}

void HostWindow::closeEvent(QCloseEvent* event) {
    // The module hears ResetLibOpen before the host goes away.
    closeModule();
    // Cleared after closeModule, so a ResetLibOpen made during the closing still reaches the
    // label.
    setLibStateObserver({});
    QMainWindow::closeEvent(event);
}

void HostWindow::showLibState(bool open, std::int32_t token) {
    state_->setText(open ? QStringLiteral("Módulo aberto (token %1)").arg(token)
                         : QStringLiteral("Módulo fechado (token %1)").arg(token));
}

} // namespace krv
