#pragma once

#include <cstdio>
#include <string>

namespace lumeto::testing {

// What a shell command line prints on standard output ("unzip -p FILE PART", "pdfinfo FILE").
inline std::string commandOutput(const std::string& line) {
    std::string out;
    if (std::FILE* p = ::popen(line.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// One part of a zip file, such as a workbook's "xl/worksheets/sheet1.xml".
inline std::string zipPart(const std::string& file, const std::string& part) {
    return commandOutput("unzip -p '" + file + "' " + part);
}

} // namespace lumeto::testing
