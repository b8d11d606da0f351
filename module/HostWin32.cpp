// The host's surroundings on Windows: its exports from the executable's own
// module, a foreign parent's client rectangle, Qt's plug-ins beside the DLL,
// and the dashboard's end when the host destroys its window.
#include "module/HostPlatform.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

// windows.h first: the other Windows headers need its types.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <iterator>

namespace lumeto::module {

namespace {

// The host's procedures use its register convention: the token in EAX.
using HostProc = void(__attribute__((regparm(3), stdcall)) *)(std::int32_t);

// The folder of this DLL, not of the host's executable.
QString moduleFolder() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&moduleFolder), &self))
        return {};
    wchar_t path[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(self, path, DWORD(std::size(path)));
    if (n == 0 || n >= std::size(path))
        return {};
    return QFileInfo(QString::fromWCharArray(path, int(n))).absolutePath();
}

// What runs when the host's window goes: the form's own ending.
struct Follower {
    QPointer<QWidget> form;
    std::function<void()> gone;
};

bool isModuleWindow(HWND hwnd) {
    const auto windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(), [hwnd](const QWindow* w) {
        return w->handle() && reinterpret_cast<HWND>(w->winId()) == hwnd;
    });
}

// A native dialog (file, print) of this thread owned by one of the module's
// windows: cancelled as its Cancel button would, which ends its modal loop.
BOOL CALLBACK cancelNativeDialog(HWND hwnd, LPARAM) {
    wchar_t name[16] = {};
    GetClassNameW(hwnd, name, int(std::size(name)));
    if (std::wcscmp(name, L"#32770") == 0) {
        for (HWND owner = GetWindow(hwnd, GW_OWNER); owner; owner = GetWindow(owner, GW_OWNER))
            if (isModuleWindow(owner)) {
                PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                break;
            }
    }
    return TRUE;
}

// Every window of the module but the form: native dialogs are cancelled at
// once; Qt's windows are closed once those have returned (hiding a window
// whose native dialog is still up stalls for seconds): popups closed, dialogs
// rejected (each ends its exec), the rest closed. The loops unwind as control
// comes back to them.
void closeModuleWindows(const QWidget* form) {
    EnumThreadWindows(GetCurrentThreadId(), cancelNativeDialog, 0);
    const QPointer<const QWidget> keep(form);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [keep] {
            while (QWidget* popup = QApplication::activePopupWidget())
                if (!popup->close())
                    break;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w == keep.data() || !w->isVisible())
                    continue;
                if (auto* dialog = qobject_cast<QDialog*>(w))
                    dialog->reject();
                else
                    w->close();
            }
        },
        Qt::QueuedConnection);
}

LRESULT CALLBACK parentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                            DWORD_PTR data) {
    if (msg == WM_DESTROY || msg == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, parentProc, id);
        auto* follower = reinterpret_cast<Follower*>(data);
        // Closing tells the host (ResetLibOpen) while its window still exists.
        if (follower->form) {
            try {
                closeModuleWindows(follower->form.data());
                follower->gone();
            } catch (...) {
            }
        }
        delete follower;
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

// A window of the module takes the keyboard when it opens, as a Windows
// dialog does: the host's window is active and Qt would leave it so.
class ActivateOnShow final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            const Qt::WindowType type = w->windowType();
            // Tool windows (the detail's) above all: Qt shows them inactive.
            if (w->isWindow() && (type == Qt::Dialog || type == Qt::Window || type == Qt::Tool) &&
                !(w->windowHandle() && w->windowHandle()->parent())) {
                // Again a little later: a window that loads while it shows
                // (the detail's rows) can lose the activation to its wait.
                QPointer<QWidget> shown(w);
                for (int ms : {0, 150, 500})
                    QTimer::singleShot(ms, w, [shown] {
                        if (!shown || !shown->isVisible() || !shown->windowHandle())
                            return;
                        const auto hwnd = reinterpret_cast<HWND>(shown->winId());
                        if (GetForegroundWindow() == hwnd)
                            return;
                        shown->raise();
                        shown->activateWindow();
                        SetForegroundWindow(hwnd);
                    });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// The form embedded in the host's window takes the keyboard when clicked, as a
// child control of the host does: Windows moves the focus to a child window
// only when asked, and Qt asks for its own top-level windows only.
class FocusOnClick final : public QObject {
public:
    using QObject::QObject;

    static void takeFocus(QWindow* window) {
        if (!window || !window->handle())
            return;
        const auto hwnd = reinterpret_cast<HWND>(window->winId());
        const HWND focus = GetFocus();
        if (focus != hwnd && !IsChild(hwnd, focus))
            SetFocus(hwnd);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            takeFocus(static_cast<QWindow*>(watched));
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void callHost(const char* name, std::int32_t token) noexcept {
    try {
        // The host is already loaded: its module handle is the process's own.
        HMODULE host = GetModuleHandleW(nullptr);
        if (!host)
            return;
        auto proc = reinterpret_cast<HostProc>(reinterpret_cast<void*>(GetProcAddress(host, name)));
        if (proc)
            proc(token);
    } catch (...) {
    }
}

QSize foreignClientSize(const QWindow& foreign) {
    RECT r{};
    if (GetClientRect(reinterpret_cast<HWND>(foreign.winId()), &r) && r.right > r.left &&
        r.bottom > r.top)
        return QSize(r.right - r.left, r.bottom - r.top);
    return {};
}

// Qt looks for its platform plug-in beside the executable; the module's copy
// sits beside the DLL, in the folder the host loaded it from.
void prepareApplication() {
    const QString folder = moduleFolder();
    if (!folder.isEmpty())
        QCoreApplication::addLibraryPath(folder);
}

void followForeignParent(QWidget* form, WId parent, std::function<void()> gone) {
    static ActivateOnShow* activation = nullptr;
    if (!activation) {
        activation = new ActivateOnShow(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(activation);
    }
    if (QWindow* window = form->windowHandle()) {
        window->installEventFilter(new FocusOnClick(window));
        // Opened from the host's menu, the board takes the keyboard as well.
        QTimer::singleShot(0, window, [w = QPointer<QWindow>(window)] {
            if (w && w->isVisible())
                FocusOnClick::takeFocus(w);
        });
    }
    // One subclass per opening, told apart by its follower.
    auto* follower = new Follower{form, std::move(gone)};
    if (!SetWindowSubclass(reinterpret_cast<HWND>(parent), parentProc,
                           reinterpret_cast<UINT_PTR>(follower),
                           reinterpret_cast<DWORD_PTR>(follower)))
        delete follower;
}

} // namespace lumeto::module
