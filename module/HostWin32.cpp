// The host's surroundings on Windows: its exports from the executable's own
// module, a foreign parent's client rectangle, Qt's plug-ins beside the DLL,
// and the dashboard's end when the host destroys its window.
#include "module/HostPlatform.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

// windows.h first: the other Windows headers need its types.
#include <windows.h>

#include <commctrl.h>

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

LRESULT CALLBACK parentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                            DWORD_PTR data) {
    if (msg == WM_DESTROY || msg == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, parentProc, id);
        auto* form = reinterpret_cast<QPointer<QWidget>*>(data);
        // Closing tells the host (ResetLibOpen) while its window still exists;
        // the form goes now, before Windows takes its native window away.
        if (QWidget* w = form->data()) {
            w->close();
            delete form->data();
        }
        delete form;
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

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

void followForeignParent(QWidget* form, WId parent) {
    // One subclass per opening, told apart by its guard.
    auto* guard = new QPointer<QWidget>(form);
    if (!SetWindowSubclass(reinterpret_cast<HWND>(parent), parentProc,
                           reinterpret_cast<UINT_PTR>(guard), reinterpret_cast<DWORD_PTR>(guard)))
        delete guard;
}

} // namespace lumeto::module
