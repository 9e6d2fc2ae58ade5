// Locating the outside tools these tests drive (vim, groff).
#pragma once

#include <cstdlib>
#include <string>
#include <unistd.h>

// Full path of an executable found on PATH, or "" when there is none.
inline std::string find_tool(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string full = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(full.c_str(), X_OK) == 0) return full;
        start = end + 1;
    }
    return "";
}
