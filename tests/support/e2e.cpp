/*
 * Runs a program on a job in a scratch directory and compares everything it leaves there with what
 * a case expects. check calls run, which has set_up lay out directories, files and links, starts
 * the program, and then has contents walk the directory into an outcome; status, output and
 * diagnostics are added last. check works out the expected end state from the job's inputs plus
 * the case's files. Paths used as keys go through entry_path, so that they match those the walk
 * records.
 */
#include "e2e.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>

#include "harness.h"
#include "host.h"

namespace fs = std::filesystem;

namespace e2e {

namespace {

// The error is dropped here because check compares the set of directories and so reports a missing
// one.
void make_dirs(const harness::scratch_dir &dir, const std::string &path) {
    std::error_code ignored;
    fs::create_directories(harness::fs_path(dir.file(path)), ignored);
}

void make_parents(const harness::scratch_dir &dir, const std::string &path) {
    std::error_code ignored;
    fs::create_directories(harness::fs_path(dir.file(path)).parent_path(), ignored);
}

// Adds each directory above path but not path itself: "a/b/c.asm" gives "a" and "a/b". Only '/'
// separates, so callers pass the result of entry_path.
void add_parents(const std::string &path, std::set<std::string> &dirs) {
    for (std::size_t p = path.find('/'); p != std::string::npos; p = path.find('/', p + 1))
        dirs.insert(path.substr(0, p));
}

// Records everything below root. Links are never followed: one may lead
// to /dev/full, whose reading never ends.
void walk(const fs::path &root, const std::string &rel, outcome &o) {
    std::error_code ignored;
    for (const fs::directory_entry &e :
         fs::directory_iterator(root / harness::fs_path(rel), ignored)) {
        std::string path = (rel.empty() ? "" : rel + "/") + harness::utf8(e.path().filename());
        // symlink_status describes the entry itself, so a dangling link, or one to a directory,
        // reaches the is_symlink branch and is recorded by its target text.
        fs::file_status st = e.symlink_status(ignored);
        if (fs::is_directory(st)) {
            o.dirs.insert(path);
            walk(root, path, o);
        } else if (fs::is_symlink(st)) {
            o.links[path] = harness::utf8(fs::read_symlink(e.path(), ignored));
        } else if (fs::exists(st)) {
            std::string full = harness::utf8(e.path());
            o.files[path] = harness::read_file(full);
            o.name_counts[path] = harness::link_count(full);
            o.permissions[path] = host::permissions(full);
        }
    }
}

// The search resumes behind the inserted text, so a replacement that contains from is not replaced
// again. from must not be empty, or the loop would not end.
std::string replace_all(std::string text, const std::string &from, const std::string &to) {
    for (std::size_t p = text.find(from); p != std::string::npos;
         p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

} // namespace

std::string entry_path(const std::string &path) {
#ifdef _WIN32
    std::string walked = path;
    std::replace(walked.begin(), walked.end(), '\\', '/');
    return walked;
#else
    return path;
#endif
}

// Gives an empty string both for a missing file and for an empty one; has tells the two apart.
std::string outcome::file(const std::string &path) const {
    auto it = files.find(entry_path(path));
    return it == files.end() ? "" : it->second;
}

bool outcome::has(const std::string &path) const {
    return files.count(entry_path(path)) != 0;
}

bool outcome::keeps_earlier(const std::string &path) const {
    return earlier_dated.count(entry_path(path)) != 0;
}

// The set puts the names in byte order whatever order the directory was read in. Directories are
// marked by a trailing slash.
std::vector<std::string> outcome::entries() const {
    std::set<std::string> all;
    for (const auto &f : files)
        all.insert(f.first);
    for (const std::string &d : dirs)
        all.insert(d + "/");
    for (const auto &l : links)
        all.insert(l.first);
    return {all.begin(), all.end()};
}

const char *cannot_set_up(const job &j) {
    if (!j.links.empty()) return host::lacks({host::need::symbolic_links});
    // Every command a run goes through is a POSIX tool.
    return j.through.empty() ? nullptr : host::lacks({host::need::posix_shell});
}

// The order matters: parents are made before each file, and links come last because a hard link
// can only be made to a file that already exists.
void set_up(const harness::scratch_dir &dir, const job &j) {
    for (const std::string &d : j.dirs)
        make_dirs(dir, d);
    if (!j.cwd.empty()) make_dirs(dir, j.cwd);
    for (const std::vector<file> *group : {&j.sources, &j.extra})
        for (const file &f : *group) {
            make_parents(dir, f.path);
            dir.write(f.path, f.bytes);
        }
    for (const file &f : j.earlier) {
        make_parents(dir, f.path);
        dir.write_earlier(f.path, f.bytes);
    }
    for (const link &l : j.links) {
        make_parents(dir, l.path);
        EXPECT_TRUE(host::make_symlink(dir.file(l.path), l.target))
            << l.path << ": no symbolic link made (a test skips where cannot_set_up says why)";
    }
    for (const link &l : j.hard_links) {
        make_parents(dir, l.path);
        std::error_code failed;
        fs::create_hard_link(harness::fs_path(dir.file(l.target)),
                             harness::fs_path(dir.file(l.path)), failed);
        EXPECT_FALSE(failed) << l.path << ": " << failed.message();
    }
}

outcome contents(const harness::scratch_dir &dir, const job &j) {
    outcome o;
    walk(harness::fs_path(dir.path()), "", o);
    for (const file &f : j.earlier)
        if (dir.keeps_earlier_date(f.path)) o.earlier_dated.insert(entry_path(f.path));
    return o;
}

// The command line is the sources, then "-" and the options if there are any, then args as given.
// Source p.asm with option nol becomes "p.asm - nol".
outcome run(const job &j) {
    harness::scratch_dir dir;
    set_up(dir, j);
    std::vector<std::string> args;
    for (const file &f : j.sources)
        args.push_back(f.path);
    if (!j.options.empty()) {
        args.push_back("-");
        args.insert(args.end(), j.options.begin(), j.options.end());
    }
    args.insert(args.end(), j.args.begin(), j.args.end());

    std::string exe = harness::program(j.program);
    // The words of through come first and the program becomes one of their arguments: with through
    // "env" the command is env, the program's path, then the job's arguments.
    if (!j.through.empty()) {
        std::error_code ignored;
        std::string full_dir = harness::utf8(fs::canonical(harness::fs_path(dir.path()), ignored));
        std::vector<std::string> command;
        for (const std::string &word : j.through)
            command.push_back(replace_all(word, "@DIR@", full_dir));
        command.push_back(exe);
        command.insert(command.end(), args.begin(), args.end());
        exe = command.front();
        args.assign(command.begin() + 1, command.end());
    }
    harness::run_result r = harness::run(exe, args, j.cwd.empty() ? dir.path() : dir.file(j.cwd));
    outcome o = contents(dir, j);
    o.status = r.status;
    o.out = r.out;
    o.err = r.err;
    o.diagnostics = diagnostics(r.out);
    return o;
}

outcome run(const std::string &program, const std::string &source,
            const std::vector<std::string> &options) {
    return run(job{.program = program, .sources = {{"p.asm", source}}, .options = options});
}

// Knows only the fixed form on standard output, where such lines begin with two blanks. Messages
// in the gnu form go to standard error and are not found here.
std::vector<std::string> diagnostics(const std::string &out) {
    std::vector<std::string> found;
    for (const std::string &line : harness::lines(out)) {
        if (line.rfind("  ", 0) != 0) continue;
        if (line.find(":  Error -> ") != std::string::npos ||
            line.find(":  Warning --- ") != std::string::npos ||
            line.rfind("  NOTE (line ", 0) == 0)
            found.push_back(line);
    }
    return found;
}

std::vector<std::string> listing_lines(const std::string &out) {
    std::vector<std::string> all = harness::lines(out), result;
    std::size_t i = 0;
    while (i < all.size() && all[i].rfind("  Assembling ", 0) != 0)
        ++i;
    // The first step skips the "Assembling" line itself. If there was none, i is already past the
    // end and the result is empty. The listing ends at an empty line or at the form feed before a
    // table.
    for (++i; i < all.size(); ++i) {
        if (all[i].empty() || all[i][0] == '\f') break;
        result.push_back(all[i]);
    }
    return result;
}

// The outcome is returned so that a test can go on to check what is not compared here, such as
// permissions and name counts.
outcome check(const e2e_case &c) {
    SCOPED_TRACE(c.name);
    outcome r = run(c.run);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, replace_all(c.out, "@PROG@", harness::program(c.run.program)));
    EXPECT_EQ(r.err, c.err);

    // The inputs may be large: a changed one is named, not printed. Paths
    // are compared as the walk writes them.
    std::map<std::string, std::string> inputs, files;
    std::set<std::string> dirs, earlier;
    std::map<std::string, std::string> links;
    auto add_dir = [&dirs](const std::string &path) {
        dirs.insert(entry_path(path));
        add_parents(entry_path(path), dirs);
    };
    // Every input is first expected to survive unchanged, and its parent directories to exist.
    for (const std::vector<file> *group : {&c.run.sources, &c.run.extra, &c.run.earlier})
        for (const file &f : *group) {
            inputs[entry_path(f.path)] = f.bytes;
            add_parents(entry_path(f.path), dirs);
        }
    for (const file &f : c.run.earlier)
        earlier.insert(entry_path(f.path));
    // A second name holds the bytes of the file it names.
    for (const link &l : c.run.hard_links) {
        // Needs the loops above to have run: operator[] would silently enter an unrecorded target
        // as an empty file.
        inputs[entry_path(l.path)] = inputs[entry_path(l.target)];
        add_parents(entry_path(l.path), dirs);
    }
    for (const link &l : c.run.links) {
        links[entry_path(l.path)] = l.target;
        add_parents(entry_path(l.path), dirs);
    }
    // A path listed in files is one the program may write, so the expectation that it stays as set
    // up, be it input, earlier-dated file or link, is withdrawn.
    for (const file &f : c.files) {
        inputs.erase(entry_path(f.path));
        earlier.erase(entry_path(f.path));
        links.erase(entry_path(f.path));
        files[entry_path(f.path)] = f.bytes;
        add_parents(entry_path(f.path), dirs);
    }
    for (const std::string &d : c.run.dirs)
        add_dir(d);
    if (!c.run.cwd.empty()) add_dir(c.run.cwd);
    std::set<std::string> left, wanted;
    for (const auto &f : r.files)
        left.insert(f.first);
    for (const auto *group : {&inputs, &files})
        for (const auto &f : *group)
            wanted.insert(f.first);
    // Comparing the names first shows a stray or missing file by name, without printing any
    // contents.
    EXPECT_EQ(left, wanted);
    for (const auto &[path, bytes] : inputs)
        EXPECT_TRUE(r.file(path) == bytes) << path << " changed";
    for (const std::string &path : earlier)
        EXPECT_TRUE(r.keeps_earlier(path)) << path << " was touched";
    for (const auto &[path, bytes] : files)
        EXPECT_EQ(r.file(path), bytes) << path;
    EXPECT_EQ(r.dirs, dirs);
    EXPECT_EQ(r.links, links);
    return r;
}

void PrintTo(const e2e_case &c, std::ostream *os) {
    *os << c.name;
}

} // namespace e2e
