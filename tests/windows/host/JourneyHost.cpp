// journey_host.exe: the module opened as the chain's host opens it (a plain
// Win32 window, the entry points called with the host's register convention)
// and held open for the window journeys, which drive it with X input under
// Wine and read what the windows show from a dump file.
//
//   journey_host DUMP.json
//
// The dump is written once the module is open, then again each time
// DUMP.json.pedido appears (the file is removed when answered): Wine has no
// signals to ask with. Closing the window ends the program.

#include "tools/krv-host/WidgetDump.h"

#include <QString>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" std::uint32_t krv_call(void* fn, const std::uint32_t regs[3], const std::uint32_t* stack,
                                  int count, std::uint32_t* problems);

namespace {

HMODULE g_module = nullptr;
std::wstring g_dump;
std::wstring g_request;
bool g_open = false;

std::uint32_t callExport(const char* name, const std::uint32_t regs[3],
                         const std::uint32_t* stack = nullptr, int count = 0) {
    void* fn = reinterpret_cast<void*>(GetProcAddress(g_module, name));
    if (!fn) {
        std::fprintf(stderr, "journey_host: %s não é exportada\n", name);
        return 0;
    }
    std::uint32_t problems = 0;
    const std::uint32_t result = krv_call(fn, regs, stack, count, &problems);
    if (problems)
        std::fprintf(stderr, "journey_host: %s alterou registradores (%u)\n", name, problems);
    return result;
}

void newPosition() {
    const std::uint32_t none[3] = {0, 0, 0};
    callExport("NewPosition", none);
}

void answerRequest() {
    if (GetFileAttributesW(g_request.c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    DeleteFileW(g_request.c_str());
    krv::writeWidgetDump(QString::fromStdWString(g_dump));
}

LRESULT CALLBACK hostProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SIZE:
        if (g_open)
            newPosition();
        break;
    case WM_TIMER:
        // Timers are dispatched by every loop of this thread, the module's
        // modal ones too: a request is answered whatever is open.
        if (g_open)
            answerRequest();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(wnd, msg, wp, lp);
}

} // namespace

extern "C" __declspec(dllexport) __attribute__((regparm(3))) void SetLibOpen(std::int32_t token) {
    std::printf("SetLibOpen %d\n", token);
    std::fflush(stdout);
}

extern "C" __declspec(dllexport) __attribute__((regparm(3))) void ResetLibOpen(std::int32_t token) {
    std::printf("ResetLibOpen %d\n", token);
    std::fflush(stdout);
}

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("Uso: journey_host DUMP.json\n", stderr);
        return 2;
    }
    g_dump = argv[1];
    g_request = g_dump + L".pedido";
    DeleteFileW(g_request.c_str());
    g_module = LoadLibraryW(L"Lumeto_Win.dll");
    if (!g_module) {
        std::fprintf(stderr, "journey_host: Lumeto_Win.dll não carregou (erro %lu)\n",
                     GetLastError());
        return 1;
    }

    WNDCLASSW cls{};
    cls.lpfnWndProc = hostProc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    cls.lpszClassName = L"KRVJourneyHost";
    RegisterClassW(&cls);
    // As krv-host: the screen's room, 1400x900 at most.
    RECT room{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &room, 0);
    const int width = std::min<int>(1400, room.right - room.left);
    const int height = std::min<int>(900, room.bottom - room.top);
    HWND host = CreateWindowExW(0, cls.lpszClassName, L"KRV", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                room.left, room.top, width, height, nullptr, nullptr, cls.hInstance,
                                nullptr);
    ShowWindow(host, SW_SHOW);
    UpdateWindow(host);
    SetTimer(host, 1, 50, nullptr);

    const std::uint32_t regs[3] = {std::uint32_t(std::uintptr_t(L"Balancete")),
                                   std::uint32_t(std::uintptr_t(host)), 1};
    const std::uint32_t stack[5] = {0, 0, 0, 0, 0};
    callExport("CallProc", regs, stack, 5);
    g_open = true;
    // The first dump says the module is open and requests may come.
    krv::writeWidgetDump(QString::fromStdWString(g_dump));

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
