/*
 * Lumeto_Win: the plug-in module's entry points, as a host includes them.
 *
 * The module is the shared library Lumeto_Win.so (no "lib" prefix). It exports
 * exactly the six functions below, with C linkage; every other symbol is local
 * to it, so nothing of the module can clash with the host's own libraries.
 * Version: file 1.1.2.43, product 1.0.0.0; the record is readable with
 * `readelf -p .lumeto_version Lumeto_Win.so`.
 *
 * The host
 * --------
 * - is a Qt 6 Widgets program of the same Qt as the module and calls every
 *   entry point from its user-interface thread, where the dashboard's events
 *   then run. (A host without a QApplication gets one made by the module and
 *   must run Qt's event loop; a host with only a QCoreApplication cannot show
 *   the dashboard and CallProc does nothing.)
 * - exports from its executable, by name and with C linkage,
 *       void SetLibOpen(int32_t LibToken);
 *       void ResetLibOpen(int32_t LibToken);
 *   (link it with -Wl,--dynamic-list naming them, or -rdynamic). The module
 *   finds them in the executable of the process (/proc/self/exe) and calls
 *   SetLibOpen once per CallProc, after the dashboard is created and before it
 *   is configured or filled, and ResetLibOpen once when that dashboard closes,
 *   with the token that opening received. A missing export is skipped and a
 *   failure inside the host's function is swallowed.
 * - closes the dashboard by closing its widget (QWidget::close on the child
 *   of ParentWindow); the dashboard then frees itself. The library stays
 *   loaded and can be opened again.
 *
 * Loading the library runs nothing of the module's own: nothing talks to the
 * host or to the data service before CallProc.
 *
 * Texts
 * -----
 * Texts are NUL-terminated UTF-16. Arguments are read only during the call; a
 * null text reads as empty. Description and Category free a non-null *Result
 * with free() and store a new malloc()ed text there, which the caller owns
 * (and frees with free()); on a failed allocation *Result is left null.
 *
 * The Windows build
 * -----------------
 * There the module is the 32-bit Lumeto_Win.dll of a host that uses the
 * register calling convention: the first three arguments in EAX, EDX and ECX,
 * the others pushed in declaration order and removed by the callee. A Windows
 * build keeps these functions and wraps each one in an exported thunk of that
 * convention (module/EntryWin32.cpp holds all of them):
 * - CallProc: Caption in EAX (the host's UTF-16 string, NULL when empty),
 *   ParentWindow in EDX (an HWND), LibToken in ECX; Arg4 to Arg8 on the
 *   stack; the thunk returns with `ret 20`.
 * - Description, Category: EAX holds the hidden pointer to the caller's BSTR
 *   result; the thunk calls SysFreeString on the old value and stores a
 *   SysAllocString copy in place of the free()/malloc() pair.
 * - SelectIcon, CategoryIcon: the result in EAX. NewPosition: no arguments.
 * - SetLibOpen, ResetLibOpen: found with GetProcAddress(GetModuleHandle(NULL))
 *   (module/HostWin32.cpp), and called with the token in EAX.
 * - ParentWindow is embedded with QWindow::fromWinId, as here; when the host
 *   destroys that window the dashboard closes (ResetLibOpen) and goes with it.
 * - A host without Qt, as the real one: the module makes its QApplication,
 *   whose windows the host's own message loop serves; Qt's plug-ins are
 *   looked for beside the DLL.
 * - No C++ exception leaves a thunk; each takes a stack aligned to 4 bytes
 *   and masks floating-point exceptions for the call.
 * The version record becomes a VERSIONINFO resource (FileDescription and
 * ProductName "Lumeto_Win"), and the .def file names the library
 * "Lumeto_Win.dll".
 */
#ifndef LUMETO_WIN_H
#define LUMETO_WIN_H

#include <stdint.h>

/* On Windows the .def file alone decides the exports (the thunks). */
#if defined(_WIN32)
#define LUMETO_WIN_VISIBLE
#else
#define LUMETO_WIN_VISIBLE __attribute__((visibility("default")))
#endif
#ifdef __cplusplus
#define LUMETO_WIN_API extern "C" LUMETO_WIN_VISIBLE
#else
#include <uchar.h>
#define LUMETO_WIN_API LUMETO_WIN_VISIBLE
#endif

/*
 * Opens the trial-balance dashboard as a borderless child filling the window
 * ParentWindow (a window id; 0 opens it as a maximised window of its own),
 * titled Caption. LibToken is passed to SetLibOpen and, when this dashboard
 * closes, to ResetLibOpen. Arg4 to Arg8 are accepted and not used. An error
 * while opening (a std::exception) is shown in an information box and the
 * dashboard stays open in the state it reached; anything else thrown passes
 * on to the host.
 */
LUMETO_WIN_API void CallProc(const char16_t* Caption, uintptr_t ParentWindow, int32_t LibToken,
                             int32_t Arg4, const char16_t* Arg5, const char16_t* Arg6,
                             const char16_t* Arg7, const char16_t* Arg8);

/* The module's description for the host: "Clientes". */
LUMETO_WIN_API void Description(char16_t** Result);

/* The module's category for the host: "Cadastros". */
LUMETO_WIN_API void Category(char16_t** Result);

/* The module's icon number: 18. */
LUMETO_WIN_API int32_t SelectIcon(void);

/* The category's icon number: 0. */
LUMETO_WIN_API int32_t CategoryIcon(void);

/*
 * Hides the last opened dashboard and shows it again filling its parent, so
 * that it takes the parent's current size. Does nothing when none is open.
 */
LUMETO_WIN_API void NewPosition(void);

#endif
