// The portable entry points replaced by recorders, linked under the real
// register-convention wrappers (module/EntryWin32.cpp) into probe_win.dll, so
// that asm_host sees what each argument became on the module's side.
#include "module/Lumeto_Win.h"

#include <cstdlib>
#include <cstring>

namespace {

struct Record {
    const char16_t* caption;
    uintptr_t parent;
    int32_t token;
    int32_t arg4;
    const char16_t* args[4];
    int calls;
};

Record g_last{};

char16_t* copy(const char16_t* s) {
    std::size_t n = 0;
    while (s[n])
        ++n;
    auto* p = static_cast<char16_t*>(std::malloc((n + 1) * sizeof(char16_t)));
    std::memcpy(p, s, (n + 1) * sizeof(char16_t));
    return p;
}

} // namespace

extern "C" void CallProc(const char16_t* Caption, uintptr_t ParentWindow, int32_t LibToken,
                         int32_t Arg4, const char16_t* Arg5, const char16_t* Arg6,
                         const char16_t* Arg7, const char16_t* Arg8) {
    g_last =
        Record{Caption, ParentWindow, LibToken, Arg4, {Arg5, Arg6, Arg7, Arg8}, g_last.calls + 1};
    if (LibToken == -1)
        throw 42; // no exception may reach the host
}

extern "C" void Description(char16_t** Result) {
    std::free(*Result);
    *Result = copy(u"Clientes");
}

extern "C" void Category(char16_t** Result) {
    std::free(*Result);
    *Result = copy(u"Cadastros");
}

extern "C" int32_t SelectIcon(void) {
    return 18;
}

extern "C" int32_t CategoryIcon(void) {
    return 0;
}

extern "C" void NewPosition(void) {
    ++g_last.calls;
}

// What the last CallProc received, for the host: 9 words.
extern "C" __declspec(dllexport) void ProbeLast(uintptr_t* out) {
    out[0] = reinterpret_cast<uintptr_t>(g_last.caption);
    out[1] = g_last.parent;
    out[2] = uintptr_t(g_last.token);
    out[3] = uintptr_t(g_last.arg4);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = reinterpret_cast<uintptr_t>(g_last.args[i]);
    out[8] = uintptr_t(g_last.calls);
}
