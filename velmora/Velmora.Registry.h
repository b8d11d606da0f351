#pragma once

#include "velmora/Velmora.Model.Controller.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace velmora {

// Classes by unit-qualified name ("Velmora.Clientes.Controller.TClientesController"),
// so that a reply's "datatype" can name the controller to create.
class ClassRegistry {
public:
    struct Entry {
        // Empty for a class that is no controller.
        std::function<std::unique_ptr<TController>()> makeController;
    };
    static void add(const std::string& qualifiedName, Entry entry);
    // nullptr when no class has that name.
    static const Entry* find(std::string_view qualifiedName);
};

template <class T> struct ClassRegistration {
    explicit ClassRegistration(const char* className) {
        ClassRegistry::Entry e;
        if constexpr (std::is_base_of_v<TController, T>)
            e.makeController = [] { return std::unique_ptr<TController>(std::make_unique<T>()); };
        ClassRegistry::add(std::string(T::kUnitName) + "." + className, std::move(e));
    }
};

} // namespace velmora

// Registers class T (with a static kUnitName) under its qualified name. Put it
// in the .cpp of a translation unit that the program links for sure.
#define VELMORA_REGISTER_CLASS(T)                                                                  \
    static const ::velmora::ClassRegistration<T> velmoraRegistration_##T(#T)
