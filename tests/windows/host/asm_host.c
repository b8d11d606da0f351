/* A host whose calls into the module are made in assembly (KrvCall.S), as the
   chain's host compiler makes them. Against probe_win.dll it checks that
   every argument arrives where the module expects it; against Lumeto_Win.dll
   that the six exports keep the stack and the callee-saved registers, return
   their results, and call SetLibOpen/ResetLibOpen with the token in EAX.

   asm_host [Lumeto_Win.dll]     (probe_win.dll is looked for beside it) */
#include <windows.h>
#include <oleauto.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* The three regs words are loaded into EAX, EDX and ECX in that order, and problems receives a bit
   mask that problemText spells out. */
uint32_t krv_call(void* fn, const uint32_t regs[3], const uint32_t* stack, int count,
                  uint32_t* problems);

static int failures;
/* Counted as well as stored, so that a callback made twice fails the == 1 checks in module(). */
static volatile int32_t setCount, resetCount, setToken, resetToken;

/* The host's callbacks: the token arrives in EAX. */
__declspec(dllexport) __attribute__((regparm(3))) void SetLibOpen(int32_t token) {
    ++setCount;
    setToken = token;
}

__declspec(dllexport) __attribute__((regparm(3))) void ResetLibOpen(int32_t token) {
    ++resetCount;
    resetToken = token;
}

/* A failed check is only counted and the run goes on, so one run reports every failure it reaches;
   main turns the count into the exit status. */
static void check(int ok, const char* what) {
    printf("%s: %s\n", ok ? "ok" : "FALHOU", what);
    if (!ok)
        ++failures;
}

/* Each bit names one register, so p = 5 gives "ESP ESI alterados". The text lives in a static
   buffer that the next call overwrites, so it must be used at once, as call() does. */
static const char* problemText(uint32_t p) {
    static char text[80];
    if (!p)
        return "pilha e registradores intactos";
    snprintf(text, sizeof text, "%s%s%s%s%s", p & 1 ? "ESP " : "", p & 2 ? "EBX " : "",
             p & 4 ? "ESI " : "", p & 8 ? "EDI " : "", p & 16 ? "EBP " : "");
    strcat(text, "alterados");
    return text;
}

/* Adds two checks of its own to each call: that the export exists and that the stack and
   callee-saved registers came back unchanged. A missing export returns 0, which looks like a real
   result of 0, but it has already been counted as a failure. */
static uint32_t call(HMODULE lib, const char* name, const uint32_t regs[3], const uint32_t* stack,
                     int count) {
    void* fn = (void*)GetProcAddress(lib, name);
    char what[160];
    snprintf(what, sizeof what, "%s exportada pelo nome", name);
    check(fn != NULL, what);
    if (!fn)
        return 0;
    uint32_t problems = 0;
    const uint32_t result = krv_call(fn, regs, stack, count, &problems);
    snprintf(what, sizeof what, "%s: %s", name, problemText(problems));
    check(problems == 0, what);
    return result;
}

/* Runs the message loop for about ms milliseconds, so that windows on this thread get their
   messages while the test waits. The signed difference survives the tick counter's wrap: starting
   at 0xFFFFFFF0 with ms = 1000, stop becomes 984 and the difference still starts at -1000. */
static void pump(DWORD ms) {
    const DWORD stop = GetTickCount() + ms;
    MSG msg;
    do {
        while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    } while ((int32_t)(GetTickCount() - stop) < 0);
}

/* Run against both libraries, so the recorders in probe_win.dll and the real module must give the
   same texts and icon numbers. */
static void textCalls(HMODULE lib) {
    /* The result variable already holds a string, which the module frees. */
    BSTR result = SysAllocString(L"antigo");
    uint32_t regs[3] = {(uint32_t)(uintptr_t)&result, 0x5555, 0x6666};
    call(lib, "Description", regs, NULL, 0);
    check(result && wcscmp(result, L"Clientes") == 0, "Description devolveu \"Clientes\" como BSTR");
    /* SysStringLen reads the length stored in front of the text, so this fails for a string that
       has the right characters but was not allocated as a BSTR. */
    check(result && SysStringLen(result) == 8, "o BSTR de Description tem o tamanho certo");
    /* The variable still holds the text from Description, so Category too has an old string to
       replace. The host owns the last one and frees it below. */
    call(lib, "Category", regs, NULL, 0);
    check(result && wcscmp(result, L"Cadastros") == 0, "Category devolveu \"Cadastros\"");
    SysFreeString(result);
    uint32_t none[3] = {0x7777, 0x8888, 0x9999};
    check(call(lib, "SelectIcon", none, NULL, 0) == 18, "SelectIcon = 18 em EAX");
    check(call(lib, "CategoryIcon", none, NULL, 0) == 0, "CategoryIcon = 0 em EAX");
}

static void probe(const char* path) {
    HMODULE lib = LoadLibraryA(path);
    check(lib != NULL, "probe_win.dll carregou");
    if (!lib)
        return;
    const wchar_t* caption = L"Balancete";
    const wchar_t* args[4] = {L"cinco", L"seis", L"sete", L"oito"};
    /* Pointers pass through 32-bit words, which keeps them whole only in a 32-bit build. */
    uint32_t regs[3] = {(uint32_t)(uintptr_t)caption, 0x00010203, 4711};
    /* Pushed in declaration order: Arg4 first, Arg8 last (lowest address). */
    uint32_t stack[5] = {0xA4A4A4A4, (uint32_t)(uintptr_t)args[0], (uint32_t)(uintptr_t)args[1],
                         (uint32_t)(uintptr_t)args[2], (uint32_t)(uintptr_t)args[3]};
    call(lib, "CallProc", regs, stack, 5);
    uintptr_t got[9] = {0};
    /* ProbeLast is a plain C function outside the register convention, so it is called directly
       and not through krv_call. */
    void (*last)(uintptr_t*) = (void (*)(uintptr_t*))(void*)GetProcAddress(lib, "ProbeLast");
    last(got);
    /* Compares addresses, not text: the wrapper has to hand on the host's own pointer, and a copy
       of the string would fail. */
    check(got[0] == (uintptr_t)caption, "CallProc: Caption chegou (EAX)");
    check(got[1] == 0x00010203, "CallProc: ParentWindow chegou (EDX)");
    check(got[2] == 4711, "CallProc: LibToken chegou (ECX)");
    check(got[3] == 0xA4A4A4A4, "CallProc: Arg4 chegou (pilha, o mais alto)");
    check(got[4] == (uintptr_t)args[0] && got[5] == (uintptr_t)args[1] &&
              got[6] == (uintptr_t)args[2] && got[7] == (uintptr_t)args[3],
          "CallProc: Arg5 a Arg8 chegaram na ordem (Arg8 no endereço mais baixo)");
    /* An exception inside the module stays there. */
    regs[2] = (uint32_t)-1;
    call(lib, "CallProc", regs, stack, 5);
    last(got);
    /* The recorder counts the call before it throws on token -1, so the two CallProc calls make 2.
       NewPosition raises the same counter and therefore has to come after this check. */
    check(got[8] == 2, "uma exceção no módulo não chega ao hospedeiro");
    uint32_t none[3] = {1, 2, 3};
    call(lib, "NewPosition", none, NULL, 0);
    textCalls(lib);
    FreeLibrary(lib);
}

static LRESULT CALLBACK hostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(w, m, wp, lp);
}

static void module(const char* path) {
    HMODULE lib = LoadLibraryA(path);
    check(lib != NULL, "Lumeto_Win.dll carregou");
    if (!lib)
        return;
    textCalls(lib);
    uint32_t none[3] = {0x7777, 0x8888, 0x9999};
    call(lib, "NewPosition", none, NULL, 0); /* nothing open yet */

    WNDCLASSW cls = {0};
    cls.lpfnWndProc = hostProc;
    cls.hInstance = GetModuleHandleW(NULL);
    cls.lpszClassName = L"AsmHost";
    RegisterClassW(&cls);
    HWND host = CreateWindowExW(0, L"AsmHost", L"asm_host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                0, 0, 1100, 760, NULL, NULL, cls.hInstance, NULL);
    ShowWindow(host, SW_SHOW);
    uint32_t regs[3] = {(uint32_t)(uintptr_t)L"Balancete", (uint32_t)(uintptr_t)host, 5150};
    uint32_t stack[5] = {7, 0, 0, 0, 0}; /* empty host strings are nil */
    call(lib, "CallProc", regs, stack, 5);
    /* Checked before any message is pumped, so SetLibOpen has to be called before CallProc
       returns. */
    check(setCount == 1 && setToken == 5150, "SetLibOpen recebeu o token em EAX");
    pump(1000);
    call(lib, "NewPosition", none, NULL, 0);
    pump(300);
    /* Destroying the host also destroys its child windows; the pump after it leaves time for
       messages still queued before ResetLibOpen is checked. */
    DestroyWindow(host);
    pump(500);
    check(resetCount == 1 && resetToken == 5150, "ResetLibOpen recebeu o token em EAX");
}

int main(int argc, char** argv) {
    const char* dll = argc > 1 ? argv[1] : "Lumeto_Win.dll";
    char probePath[MAX_PATH];
    snprintf(probePath, sizeof probePath, "%s", dll);
    char* slash = strrchr(probePath, '\\');
    if (!slash)
        slash = strrchr(probePath, '/');
    /* Puts the probe's name after the last separator: "build/Lumeto_Win.dll" becomes
       "build/probe_win.dll", with the size reduced by the 6 characters kept. Without a separator
       the whole buffer is replaced. */
    snprintf(slash ? slash + 1 : probePath, sizeof probePath - (slash ? (size_t)(slash + 1 - probePath) : 0),
             "probe_win.dll");
    printf("-- probe_win.dll\n");
    probe(probePath);
    printf("-- %s\n", dll);
    module(dll);
    printf("asm_host: %s\n", failures ? "falhou" : "tudo certo");
    return failures ? 1 : 0;
}
