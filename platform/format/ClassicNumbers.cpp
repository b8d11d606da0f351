#include "platform/format/ClassicNumbers.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

#ifndef _WIN32
#include <locale.h>
#endif

namespace lumeto {

#ifdef _WIN32

ClassicNumbers::ClassicNumbers() {
    // The C run time keeps one locale per process unless a thread asks for its own.
    perThread_ = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    if (const char* now = std::setlocale(LC_NUMERIC, nullptr))
        saved_ = _strdup(now);
    std::setlocale(LC_NUMERIC, "C");
}

ClassicNumbers::~ClassicNumbers() {
    if (saved_) {
        std::setlocale(LC_NUMERIC, saved_);
        std::free(saved_);
    }
    if (perThread_ > 0)
        _configthreadlocale(perThread_);
}

#else

namespace {
// Made once and never freed: uselocale needs it for as long as any scope lives.
locale_t classic() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}
} // namespace

ClassicNumbers::ClassicNumbers() {
    if (const locale_t c = classic())
        previous_ = uselocale(c);
}

ClassicNumbers::~ClassicNumbers() {
    if (previous_)
        uselocale(static_cast<locale_t>(previous_));
}

#endif

} // namespace lumeto
