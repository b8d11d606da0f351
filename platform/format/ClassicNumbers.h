#pragma once

namespace lumeto {

// While it lives, the C library formats and reads numbers the "C" way (a
// decimal point, no grouping) on this thread, whatever locale the process
// is in: Qt sets LC_NUMERIC from the environment on Linux and a host may on
// Windows, and a library that prints numbers with printf (libxlsxwriter)
// would write "1205,14" into a file. Other threads keep their locale.
class ClassicNumbers {
public:
    ClassicNumbers();
    ~ClassicNumbers();
    ClassicNumbers(const ClassicNumbers&) = delete;
    ClassicNumbers& operator=(const ClassicNumbers&) = delete;

private:
#ifdef _WIN32
    int perThread_ = 0;
    char* saved_ = nullptr;
#else
    void* previous_ = nullptr;
#endif
};

} // namespace lumeto
