#include "core_e2e.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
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

void make_parents(const harness::scratch_dir &dir, const std::string &path) {
    for (std::size_t p = path.find('/'); p != std::string::npos; p = path.find('/', p + 1))
        mkdir(dir.file(path.substr(0, p)).c_str(), 0755);
}

std::string replace_all(std::string text, const std::string &from, const std::string &to) {
    for (std::size_t p = text.find(from); p != std::string::npos;
         p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

std::string hex2(int v) {
    char b[3];
    std::snprintf(b, sizeof b, "%02X", v & 0xFF);
    return b;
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

std::string srec(std::uint16_t address, const std::vector<int> &bytes) {
    int count = static_cast<int>(bytes.size()) + 3;
    int sum = count + (address >> 8) + (address & 0xFF);
    std::string line = "S1" + hex2(count) + hex2(address >> 8) + hex2(address);
    for (int b : bytes) {
        line += hex2(b);
        sum += b & 0xFF;
    }
    return line + hex2(255 - (sum & 0xFF)) + "\r\n";
}

std::string srec_run(std::uint16_t address, const std::vector<int> &bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 32) {
        std::size_t end = i + 32 < bytes.size() ? i + 32 : bytes.size();
        text += srec(static_cast<std::uint16_t>(address + i),
                     std::vector<int>(bytes.begin() + static_cast<long>(i),
                                      bytes.begin() + static_cast<long>(end)));
    }
    return text;
}

std::string s9(std::uint16_t entry) {
    int sum = 3 + (entry >> 8) + (entry & 0xFF);
    return "S903" + hex2(entry >> 8) + hex2(entry) + hex2(255 - (sum & 0xFF)) + "\r\n";
}

std::string counts(int errors, int warnings) {
    return "\n\nNumber of errors " + std::to_string(errors) + "\nNumber of warnings " +
           std::to_string(warnings) + "\n";
}

std::string assembling(const std::string &name) {
    return "\n  Assembling " + name + "\n";
}

std::string error_at(const std::string &file, int line, const std::string &message) {
    return "  " + file + "," + std::to_string(line) + ":  Error -> " + message + "\n";
}

std::string warning_at(const std::string &file, int line, const std::string &message) {
    return "  " + file + "," + std::to_string(line) + ":  Warning --- " + message + "\n";
}

std::string listed(int line, int address, const std::vector<int> &bytes, const std::string &text) {
    char head[16];
    std::snprintf(head, sizeof head, "%04d ", line);
    std::string s = head;
    if (address < 0) {
        s += "    ";
    } else {
        std::snprintf(head, sizeof head, "%04x", address);
        s += head;
    }
    std::size_t area = s.size() + 18;
    for (std::size_t i = 0; i < bytes.size() && i < 6; ++i) {
        std::snprintf(head, sizeof head, " %02x", bytes[i] & 0xFF);
        s += head;
    }
    s.resize(area, ' ');
    return s + "  " + "       " + text + "\n";
}

std::string symbol_row(const std::string &name, std::uint16_t value) {
    char v[8];
    std::snprintf(v, sizeof v, " %04x", value);
    std::string s = name;
    if (s.size() < 16) s.resize(16, ' ');
    return s + v;
}

} // namespace core_e2e
