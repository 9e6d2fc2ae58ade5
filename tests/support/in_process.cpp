#include "in_process.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

namespace in_process {

int run(entry_point entry, const harness::scratch_dir &dir, std::vector<std::string> args) {
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr || chdir(dir.path().c_str()) != 0) {
        ADD_FAILURE() << "cannot enter " << dir.path();
        return -1;
    }
    // What the test printed before must not land in the discarded output.
    std::fflush(stdout);
    int saved = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    int status = entry(static_cast<int>(args.size()), argv.data());
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    EXPECT_EQ(chdir(cwd), 0);
    return status;
}

} // namespace in_process
