/*
 * Turns the visible windows of the running application into one JSON file. writeWidgetDump walks
 * the top-level windows; windowJson describes each and calls widgetJson for the widgets inside it,
 * and both rely on the geometry and naming helpers. On Windows the thread's native dialogs join
 * the same list. Elsewhere a signal can ask for a dump: the handler only writes a byte to a socket
 * and the Qt event loop does the rest, so signalled dumps need the loop running.
 */
#include "tools/krv-host/WidgetDump.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSaveFile>
#include <QScreen>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QWindow>

#include <algorithm>
#include <cwchar>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace krv {

namespace {

QJsonArray rectJson(const QRect& r) {
    return QJsonArray{r.x(), r.y(), r.width(), r.height()};
}

QRect globalRect(const QWidget* w) {
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// The part of the widget that can be seen: inside every ancestor and the screen.
QRect visibleRect(const QWidget* w) {
    // Each ancestor can cut the rectangle further. A widget at global x 90 and 40 wide, in a
    // parent spanning x 0 to 99, keeps a width of 10. Without any overlap the result is an empty
    // rectangle at 0,0, not at the widget's position.
    QRect r = globalRect(w);
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        r &= globalRect(p);
    if (const QScreen* screen = w->screen())
        r &= screen->geometry();
    return r;
}

// The rectangle a one-line label's text takes, by its alignment.
QRect textRect(const QLabel* label, const QString& text) {
    const QRect inside = label->contentsRect();
    const int width = label->fontMetrics().horizontalAdvance(text);
    const int height = label->fontMetrics().height();
    // QRect::right() is left + width - 1, hence the + 1 below. In a contents area 100 wide from x
    // 0, a text 30 wide starts at 70 when right-aligned (99 + 1 - 30) and at 35 when centred.
    int x = inside.left();
    const Qt::Alignment a = label->alignment();
    if (a & Qt::AlignRight)
        x = inside.right() + 1 - width;
    else if (a & Qt::AlignHCenter)
        x = inside.left() + (inside.width() - width) / 2;
    int y = inside.top();
    if (a & Qt::AlignVCenter)
        y = inside.top() + (inside.height() - height) / 2;
    else if (a & Qt::AlignBottom)
        y = inside.bottom() + 1 - height;
    return QRect(label->mapToGlobal(QPoint(x, y)), QSize(width, height));
}

// Where the text's glyphs are inked: what must be seen for the text to read whole.
QRect inkRect(const QLabel* label, const QString& text) {
    // tightBoundingRect measures from the baseline, with negative y above it, so the ascent moves
    // it into the line's box. With the line at y 100, an ascent of 12 and ink starting at -9, the
    // ink begins at 103.
    const QRect line = textRect(label, text);
    return label->fontMetrics().tightBoundingRect(text).translated(
        line.left(), line.top() + label->fontMetrics().ascent());
}

// A window embedded in a foreign one (the module inside a Windows host's
// window): it reads as part of that window, as the form inside krv-host's area.
bool embedded(const QWidget* window) {
    // windowHandle() is null until the native window exists; until then a widget counts as not
    // embedded.
    return window->windowHandle() && window->windowHandle()->parent();
}

// The object names from the window down, "Panel1/Dt1/dateEdit", the unnamed left out;
// an embedded window's own name leads, under krv-host's area name.
QString namePath(const QWidget* w) {
    QStringList names;
    const QWidget* p = w;
    for (; p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty())
            names.prepend(p->objectName());
    // The loop stops at the window without adding its name, so paths in an ordinary window start
    // below it. In an embedded Form1, a Dt1 inside Panel1 becomes ModuleArea/Form1/Panel1/Dt1.
    if (p && embedded(p))
        names = QStringList{QStringLiteral("ModuleArea"), p->objectName()} + names;
    return names.join(QLatin1Char('/'));
}

#ifdef _WIN32
HWND rootWindow(const QWidget* window) {
    return GetAncestor(reinterpret_cast<HWND>(window->winId()), GA_ROOT);
}
#endif

// The title a user sees: an embedded window's is its host window's.
QString windowTitle(QWidget* window) {
#ifdef _WIN32
    if (embedded(window)) {
        wchar_t title[256] = {};
        GetWindowTextW(rootWindow(window), title, 256);
        return QString::fromWCharArray(title);
    }
#endif
    return window->windowTitle();
}

// The X window an X tool acts on: Wine keeps a top-level's on a window property.
QString xWindow(QWidget* window) {
#ifdef _WIN32
    if (const HANDLE x = GetPropW(rootWindow(window), L"__wine_x11_whole_window"))
        return QString::number(reinterpret_cast<quintptr>(x));
#endif
    return QString::number(window->winId());
}

QJsonObject widgetJson(const QWidget* w) {
    QJsonObject o{
        {QStringLiteral("path"), namePath(w)},
        {QStringLiteral("class"), QString::fromLatin1(w->metaObject()->className())},
        {QStringLiteral("name"), w->objectName()},
        {QStringLiteral("enabled"), w->isEnabled()},
        {QStringLiteral("rect"), rectJson(globalRect(w))},
        {QStringLiteral("visible"), rectJson(visibleRect(w))},
        {QStringLiteral("focus"), w->hasFocus()},
        {QStringLiteral("cursor"), int(w->cursor().shape())},
        {QStringLiteral("underline"), w->font().underline()},
    };
    if (!w->toolTip().isEmpty())
        o.insert(QStringLiteral("toolTip"), w->toolTip());
    if (!w->accessibleName().isEmpty())
        o.insert(QStringLiteral("accessibleName"), w->accessibleName());
    // The first match wins, so order matters in this chain: QDateTimeEdit is also a
    // QAbstractSpinBox and QHeaderView also a QAbstractItemView. Trying the base first would lose
    // the derived class's own fields.
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        o.insert(QStringLiteral("text"), label->text());
        // The two measuring helpers treat the text as a single plain line, so rich or multi-line
        // labels get no rectangles.
        if (!label->text().isEmpty() && !label->text().contains(QLatin1Char('\n')) &&
            label->textFormat() != Qt::RichText) {
            o.insert(QStringLiteral("textRect"), rectJson(textRect(label, label->text())));
            o.insert(QStringLiteral("inkRect"), rectJson(inkRect(label, label->text())));
        }
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        o.insert(QStringLiteral("text"), button->text());
        if (button->isCheckable())
            o.insert(QStringLiteral("checked"), button->isChecked());
    } else if (const auto* date = qobject_cast<const QDateTimeEdit*>(w)) {
        o.insert(QStringLiteral("text"), date->text());
        o.insert(QStringLiteral("date"), date->date().toString(Qt::ISODate));
    } else if (const auto* bar = qobject_cast<const QStatusBar*>(w)) {
        o.insert(QStringLiteral("text"), bar->currentMessage());
    } else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) {
        o.insert(QStringLiteral("text"), spin->text());
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        o.insert(QStringLiteral("text"), edit->text());
    } else if (const auto* header = qobject_cast<const QHeaderView*>(w)) {
        QJsonArray sections;
        // i is the logical index, so the sections keep the model's order even after the user drags
        // them; the rectangles tell where each one is now. A header without a model gives an empty
        // list.
        for (int i = 0; header->model() && i < header->count(); ++i) {
            const QRect r(header->sectionViewportPosition(i), 0, header->sectionSize(i),
                          header->height());
            sections.append(QJsonObject{
                {QStringLiteral("text"),
                 header->model()->headerData(i, header->orientation()).toString()},
                {QStringLiteral("rect"),
                 rectJson(QRect(header->viewport()->mapToGlobal(r.topLeft()), r.size()))},
            });
        }
        o.insert(QStringLiteral("sections"), sections);
    } else if (const auto* view = qobject_cast<const QAbstractItemView*>(w)) {
        if (const QAbstractItemModel* model = view->model()) {
            o.insert(QStringLiteral("rows"), model->rowCount());
            // The first rows as shown: enough to see an order, small for a million rows.
            QJsonArray cells;
            // "rows" holds the full count while "cells" stops at 20, so a model of 1000 rows gives
            // 1000 and 20 lists.
            for (int r = 0; r < std::min(model->rowCount(), 20); ++r) {
                QJsonArray row;
                for (int c = 0; c < model->columnCount(); ++c)
                    row.append(model->index(r, c).data().toString());
                cells.append(row);
            }
            o.insert(QStringLiteral("cells"), cells);
        }
    }
    return o;
}

QJsonObject windowJson(QWidget* window) {
    QJsonObject o{
        {QStringLiteral("title"), windowTitle(window)},
        {QStringLiteral("class"), QString::fromLatin1(window->metaObject()->className())},
        {QStringLiteral("name"), window->objectName()},
        {QStringLiteral("active"), window->isActiveWindow()},
        {QStringLiteral("modal"), window->isModal() || window->windowModality() != Qt::NonModal},
        {QStringLiteral("rect"), rectJson(globalRect(window))},
        {QStringLiteral("winId"), xWindow(window)},
    };
    // A menu's entries are actions, not child widgets in general, so the widget walk below would
    // miss them.
    if (const auto* menu = qobject_cast<const QMenu*>(window)) {
        QJsonArray actions;
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                actions.append(QJsonObject{
                    {QStringLiteral("text"), a->text()},
                    {QStringLiteral("enabled"), a->isEnabled()},
                    {QStringLiteral("rect"),
                     rectJson(QRect(menu->mapToGlobal(menu->actionGeometry(a).topLeft()),
                                    menu->actionGeometry(a).size()))},
                });
        o.insert(QStringLiteral("actions"), actions);
    }
    QJsonArray widgets;
    // findChildren also goes down into child dialogs and popups. The window() test leaves their
    // widgets out here, since a visible one is listed as a top-level window of its own.
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisible() && w->window() == window)
            widgets.append(widgetJson(w));
    o.insert(QStringLiteral("widgets"), widgets);
    return o;
}

// Rises with each dump, starting at 1, so a reader can tell a fresh file from the one before.
int dumpCount = 0;

#ifdef _WIN32
// Windows' own dialogs (file, message) of this thread: no widget shows them.
BOOL CALLBACK addNativeDialog(HWND hwnd, LPARAM list) {
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    if (IsWindowVisible(hwnd) && std::wcscmp(cls, L"#32770") == 0) {
        wchar_t title[256] = {};
        GetWindowTextW(hwnd, title, 256);
        RECT r{};
        GetWindowRect(hwnd, &r);
        const HANDLE x = GetPropW(hwnd, L"__wine_x11_whole_window");
        reinterpret_cast<QJsonArray*>(list)->append(QJsonObject{
            {QStringLiteral("title"), QString::fromWCharArray(title)},
            {QStringLiteral("class"), QStringLiteral("#32770")},
            {QStringLiteral("name"), QString()},
            {QStringLiteral("rect"),
             QJsonArray{int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)}},
            {QStringLiteral("winId"),
             QString::number(x ? reinterpret_cast<quintptr>(x) : reinterpret_cast<quintptr>(hwnd))},
            {QStringLiteral("native"), QString::number(reinterpret_cast<quintptr>(hwnd))},
            {QStringLiteral("widgets"), QJsonArray()},
        });
    }
    // Returning FALSE would end the enumeration and drop the remaining dialogs.
    return TRUE;
}
#endif

#ifndef _WIN32
// onSignal writes to [1] and the notifier reads from [0]; both stay -1 until
// installWidgetDumpSignal opens them.
int signalPipe[2] = {-1, -1};

// A signal can interrupt code at almost any point, so only async-signal-safe calls are allowed
// here. write() is one; building JSON or touching widgets is not, which is why the byte merely
// wakes the event loop.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}
#endif

} // namespace

bool writeWidgetDump(const QString& path) {
    QJsonArray windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            windows.append(windowJson(w));
#ifdef _WIN32
    // The enumeration is synchronous, so the native dialogs are in the array before it is copied
    // into dump below.
    EnumThreadWindows(GetCurrentThreadId(), addNativeDialog, reinterpret_cast<LPARAM>(&windows));
#endif
    QWidget* focus = QApplication::focusWidget();
    QWidget* active = QApplication::activeWindow();
    QJsonObject dump{
        {QStringLiteral("count"), ++dumpCount},
        {QStringLiteral("active"), active ? windowTitle(active) : QString()},
        {QStringLiteral("focus"), focus ? focus->objectName() : QString()},
        {QStringLiteral("focusClass"),
         focus ? QString::fromLatin1(focus->metaObject()->className()) : QString()},
        {QStringLiteral("windows"), windows},
    };
#ifdef _WIN32
    // Where Windows sends the keys: Qt's focus is of no use if this is elsewhere.
    wchar_t name[128] = {};
    if (HWND native = GetFocus())
        GetClassNameW(native, name, 128);
    dump.insert(QStringLiteral("nativeFocus"), QString::fromWCharArray(name));
#endif
    // QSaveFile writes to a temporary file that commit() renames over path, so a reader sees
    // either the old dump or the new one. commit() also fails when the write before it did, so its
    // result covers both steps.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(dump).toJson(QJsonDocument::Compact));
    return file.commit();
}

#ifndef _WIN32
void installWidgetDumpSignal() {
    const QString path = qEnvironmentVariable("KRV_HOST_DUMP");
    if (path.isEmpty() || ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    // The notifier belongs to qApp, so QApplication must exist before this function is called.
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [path] {
        char c = 0;
        // The byte must be taken out, or the notifier would fire again for the same signal.
        [[maybe_unused]] const auto n = ::read(signalPipe[0], &c, 1);
        writeWidgetDump(path);
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // SIGUSR1 ends a process by default. The handler goes in last, once the socket pair and the
    // notifier are ready for its byte.
    sigaction(SIGUSR1, &action, nullptr);
    // The first dump tells whoever waits that the signal is now safe to send.
    writeWidgetDump(path);
}

#endif

} // namespace krv
