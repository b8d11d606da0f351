// The six exports of Lumeto_Win.dll in the host's register convention, each a
// thin wrapper of the portable entry point in Lumeto_Win.cpp.
//
// The host passes the first three arguments in EAX, EDX and ECX and pushes the
// rest in declaration order, so its last argument lies at the lowest address;
// the callee removes them. GCC's regparm(3) with stdcall is that convention
// once the stack arguments are declared in reverse. Lumeto_Win.def exports the
// decorated names (KrvCallProc@32...) under the host's names.
#include "module/Lumeto_Win.h"

// windows.h first: the other Windows headers need its types.
#include <windows.h>

#include <oleauto.h>

#include <cfloat>
#include <cstdint>
#include <cstdlib>

#define KRV_EXPORT extern "C" __attribute__((regparm(3), stdcall, force_align_arg_pointer, used))

namespace {

// The host may run with floating-point exceptions unmasked, as Delphi and Free
// Pascal programs do; the module's code and Qt expect them masked. The host's
// setting comes back on return.
class FloatingPointDefaults {
public:
    FloatingPointDefaults() : saved_(_control87(0, 0)) {
        _clearfp();
        _control87(_MCW_EM, _MCW_EM);
    }
    ~FloatingPointDefaults() {
        _clearfp();
        _control87(saved_, _MCW_EM);
    }
    FloatingPointDefaults(const FloatingPointDefaults&) = delete;
    FloatingPointDefaults& operator=(const FloatingPointDefaults&) = delete;

private:
    unsigned int saved_;
};

// The host's WideString result: free what it held, store a fresh BSTR.
void storeResult(BSTR* result, void (*entry)(char16_t**)) {
    if (!result)
        return;
    char16_t* text = nullptr;
    entry(&text);
    BSTR fresh = text ? SysAllocString(reinterpret_cast<const OLECHAR*>(text)) : nullptr;
    std::free(text);
    SysFreeString(*result);
    *result = fresh;
}

} // namespace

// No C++ exception may reach the host: its frames know nothing of them.
KRV_EXPORT void KrvCallProc(const char16_t* Caption, HWND ParentWindow, int32_t LibToken,
                            const char16_t* Arg8, const char16_t* Arg7, const char16_t* Arg6,
                            const char16_t* Arg5, int32_t Arg4) {
    FloatingPointDefaults fp;
    try {
        CallProc(Caption, reinterpret_cast<uintptr_t>(ParentWindow), LibToken, Arg4, Arg5, Arg6,
                 Arg7, Arg8);
    } catch (...) {
    }
}

KRV_EXPORT void KrvDescription(BSTR* Result) {
    FloatingPointDefaults fp;
    try {
        storeResult(Result, Description);
    } catch (...) {
    }
}

KRV_EXPORT void KrvCategory(BSTR* Result) {
    FloatingPointDefaults fp;
    try {
        storeResult(Result, Category);
    } catch (...) {
    }
}

KRV_EXPORT int32_t KrvSelectIcon() {
    return SelectIcon();
}

KRV_EXPORT int32_t KrvCategoryIcon() {
    return CategoryIcon();
}

KRV_EXPORT void KrvNewPosition() {
    FloatingPointDefaults fp;
    try {
        NewPosition();
    } catch (...) {
    }
}
