#pragma once

#include <cstdint>
#include <string>

namespace krv {

// A plug-in module opened with dlopen, with its six entry points resolved.
// Throws std::runtime_error (in Portuguese, with the loader's reason) when the
// file cannot be opened or lacks an entry point.
class ModuleLibrary {
public:
    explicit ModuleLibrary(const std::string& path);
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    const std::string& path() const { return path_; }

    void callProc(const std::u16string& caption, std::uintptr_t parentWindow,
                  std::int32_t token) const;
    std::u16string description() const;
    std::u16string category() const;
    std::int32_t selectIcon() const { return selectIcon_(); }
    std::int32_t categoryIcon() const { return categoryIcon_(); }
    void newPosition() const { newPosition_(); }

private:
    using CallProcFn = void (*)(const char16_t*, std::uintptr_t, std::int32_t, std::int32_t,
                                const char16_t*, const char16_t*, const char16_t*, const char16_t*);
    using TextFn = void (*)(char16_t**);
    using IconFn = std::int32_t (*)();
    using VoidFn = void (*)();

    void* symbol(const char* name) const;
    static std::u16string takeText(TextFn fn);

    std::string path_;
    void* handle_ = nullptr;
    CallProcFn callProc_ = nullptr;
    TextFn description_ = nullptr;
    TextFn category_ = nullptr;
    IconFn selectIcon_ = nullptr;
    IconFn categoryIcon_ = nullptr;
    VoidFn newPosition_ = nullptr;
};

} // namespace krv
