/*
 * Runs one table case in a scratch folder and compares the program's output, exit status and files
 * with the case. The set want grows while the case is laid out and takes in the expected files;
 * after the run it must equal the set that walk collects, so a stray file fails the case just as a
 * missing one does. Folders carry a trailing slash in both sets, which tells them from files.
 */
#include "core_e2e.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include <gtest/gtest.h>

#include "harness.h"

namespace core_e2e {

namespace {

// Every path below root: files and links as they are, folders with a '/'.
void walk(const std::string &root, const std::string &rel, std::set<std::string> &found) {
    DIR *d = opendir((root + "/" + rel).c_str());
    if (!d) return;
    while (dirent *e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        std::string path = rel.empty() ? n : rel + "/" + n;
        struct stat st;
        // lstat does not follow links, so a link to a folder is recorded as an entry and not
        // descended into.
        if (lstat((root + "/" + path).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            found.insert(path + "/");
            walk(root, path, found);
        } else {
            found.insert(path);
        }
    }
    closedir(d);
}

void add_parents(const std::string &path, std::set<std::string> &want) {
    for (std::size_t p = path.find('/'); p != std::string::npos; p = path.find('/', p + 1))
        want.insert(path.substr(0, p + 1));
}

// Makes a and a/b for a/b/c, outermost first; the last part is made only if a slash follows it,
// which is why run_case adds one to dirs.
void make_parents(const harness::scratch_dir &dir, const std::string &path) {
    for (std::size_t p = path.find('/'); p != std::string::npos; p = path.find('/', p + 1))
        mkdir(dir.file(path.substr(0, p)).c_str(), 0755);
}

std::string replace_all(std::string text, const std::string &from, const std::string &to) {
    // The search resumes behind the inserted text, so a replacement that contains from is not
    // replaced again.
    for (std::size_t p = text.find(from); p != std::string::npos;
         p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

} // namespace

void run_case(const e2e_case &c) {
    SCOPED_TRACE(c.name);
    harness::scratch_dir dir;
    std::set<std::string> want;
    for (const std::string &d : c.dirs) {
        add_parents(d + "/", want);
        make_parents(dir, d + "/");
    }
    for (const file_bytes &f : c.sources) {
        add_parents(f.path, want);
        make_parents(dir, f.path);
        want.insert(f.path);
        dir.write(f.path, f.bytes);
    }
    // Links come after sources and dirs because their parent folders are not made here.
    for (const symlink_entry &l : c.links) {
        want.insert(l.path);
        ASSERT_EQ(symlink(l.target.c_str(), dir.file(l.path).c_str()), 0);
    }
    for (const file_bytes &f : c.expect) {
        add_parents(f.path, want);
        want.insert(f.path);
    }

    const std::string exe = harness::program("asm-a");
    std::string cwd = c.cwd.empty() ? dir.path() : dir.file(c.cwd);
    harness::run_result r = harness::run(exe, c.args, cwd);

    EXPECT_EQ(r.status, c.status);
    std::string expected_out = replace_all(c.out, "@PROG@", exe);
    if (c.out_lines_only) {
        std::vector<std::string> got = harness::lines(r.out);
        // Moves through the output once: each expected line must be found behind the one before
        // it, so a line listed twice must be printed twice.
        std::size_t at = 0;
        for (const std::string &line : harness::lines(expected_out)) {
            while (at < got.size() && got[at] != line)
                ++at;
            EXPECT_LT(at, got.size()) << "missing line, in order: [" << line << "]\n" << r.out;
            if (at < got.size()) ++at;
        }
    } else {
        EXPECT_EQ(r.out, expected_out);
    }
    // A fatal stop, status 255, must leave exactly one line on the error stream; at other statuses
    // the stream must be empty.
    if (c.status == 255) {
        EXPECT_EQ(r.err.rfind("fatal:  perror: ", 0), 0u) << r.err;
        EXPECT_EQ(harness::lines(r.err).size(), 1u) << r.err;
    } else {
        EXPECT_EQ(r.err, "");
    }
    for (const file_bytes &f : c.expect) {
        EXPECT_TRUE(dir.exists(f.path)) << f.path;
        EXPECT_EQ(dir.read(f.path), f.bytes) << f.path;
    }
    std::set<std::string> found;
    walk(dir.path(), "", found);
    if (!c.cwd.empty()) // the harness keeps the captured streams beside the run folder
        for (const char *kept : {".stdout", ".stderr"})
            found.erase(kept);
    EXPECT_EQ(found, want);
}

} // namespace core_e2e
