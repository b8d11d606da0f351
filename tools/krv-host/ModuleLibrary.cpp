/*
 * Loads a plug-in's shared object and gives the host plain C++ calls into it. The constructor
 * opens the file and resolves the entry points through symbol(), so a constructed object holds no
 * null function pointer and the calls need no checks. The destructor unloads the code, so nothing
 * that lives in the module may be used after that.
 */
#include "tools/krv-host/ModuleLibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>

namespace krv {

ModuleLibrary::ModuleLibrary(const std::string& path) : path_(path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        throw std::runtime_error("Não foi possível carregar o módulo " + path + ": " +
                                 (why ? why : "motivo desconhecido"));
    }
    // The destructor does not run for an object whose constructor throws, so a missing entry point
    // must close the handle here.
    try {
        callProc_ = reinterpret_cast<CallProcFn>(symbol("CallProc"));
        description_ = reinterpret_cast<TextFn>(symbol("Description"));
        category_ = reinterpret_cast<TextFn>(symbol("Category"));
        selectIcon_ = reinterpret_cast<IconFn>(symbol("SelectIcon"));
        categoryIcon_ = reinterpret_cast<IconFn>(symbol("CategoryIcon"));
        newPosition_ = reinterpret_cast<VoidFn>(symbol("NewPosition"));
    } catch (...) {
        dlclose(handle_);
        throw;
    }
}

ModuleLibrary::~ModuleLibrary() {
    dlclose(handle_);
}

void* ModuleLibrary::symbol(const char* name) const {
    dlerror();
    void* s = dlsym(handle_, name);
    if (!s)
        throw std::runtime_error("O módulo " + path_ + " não exporta " + name +
                                 ": não é um módulo do KRV");
    return s;
}

void ModuleLibrary::callProc(const std::u16string& caption, std::uintptr_t parentWindow,
                             std::int32_t token) const {
    // Arguments 4 to 8 carry nothing this host needs to pass.
    callProc_(caption.c_str(), parentWindow, token, 0, nullptr, nullptr, nullptr, nullptr);
}

// The module hands over a buffer that must come from malloc, as it is released here with free()
// after the copy. A null pointer gives an empty string.
std::u16string ModuleLibrary::takeText(TextFn fn) {
    char16_t* text = nullptr;
    fn(&text);
    std::u16string result = text ? std::u16string(text) : std::u16string();
    std::free(text);
    return result;
}

std::u16string ModuleLibrary::description() const {
    return takeText(description_);
}

std::u16string ModuleLibrary::category() const {
    return takeText(category_);
}

} // namespace krv
