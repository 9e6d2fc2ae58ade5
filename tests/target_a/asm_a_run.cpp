#include "asm_a_run.h"

#include "expect.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace asm_a {

namespace {

std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1; // the object file uses upper case only
}

} // namespace

raw_run run_program(const std::string &path, const std::vector<std::string> &args,
                    const std::string &cwd, const std::string &capture_dir, int timeout_s) {
    static std::atomic<int> serial{0};
    std::string tag = std::to_string(getpid()) + "." + std::to_string(serial++);
    std::string out_path = capture_dir + "/out." + tag, err_path = capture_dir + "/err." + tag;
    // Everything the child needs is prepared before the fork: other threads
    // may be running.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(path.c_str()));
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    raw_run r;
    if (out < 0 || err < 0 || in < 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // A hang ends as SIGALRM instead of stalling the suite.
        alarm(static_cast<unsigned>(timeout_s));
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    close(out);
    close(err);
    close(in);
    if (pid < 0) return r;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 256 + WTERMSIG(status);
    r.out = slurp(out_path);
    r.err = slurp(err_path);
    std::remove(out_path.c_str());
    std::remove(err_path.c_str());
    return r;
}

outcome assemble(const std::string &source, const std::vector<std::string> &options) {
    harness::scratch_dir dir;
    dir.write("p.asm", source);
    std::vector<std::string> args{"p.asm"};
    if (!options.empty()) {
        args.push_back("-");
        args.insert(args.end(), options.begin(), options.end());
    }
    raw_run r = run_program(harness::program("asm-a"), args, dir.path(), dir.path() + "/..");
    outcome o;
    o.status = r.status;
    o.out = r.out;
    o.err = r.err;
    o.object_exists = dir.exists("p.s19");
    if (o.object_exists) o.object = dir.read("p.s19");
    return o;
}

std::vector<std::string> listing_lines(const std::string &out) {
    std::vector<std::string> all = harness::lines(out), result;
    std::size_t i = 0;
    while (i < all.size() && all[i].rfind("  Assembling ", 0) != 0)
        ++i;
    for (++i; i < all.size(); ++i) {
        if (all[i].empty() || all[i][0] == '\f') break;
        result.push_back(all[i]);
    }
    return result;
}

std::vector<std::string> diagnostics(const std::string &out) {
    std::vector<std::string> result;
    for (const std::string &line : harness::lines(out))
        if (line.rfind("  p.asm,", 0) == 0 || line.rfind("  NOTE (line ", 0) == 0)
            result.push_back(line);
    return result;
}

std::string listing_line(int number, int address, const std::vector<std::uint8_t> &bytes,
                         int cycles, const std::string &text) {
    std::string line =
        expect::list(number, address, expect::bytes(bytes.begin(), bytes.end()), text, cycles);
    line.pop_back(); // the listing's own line end
    return line;
}

std::string srec(char type, std::uint16_t address, const std::vector<std::uint8_t> &data) {
    std::vector<unsigned> fields{static_cast<unsigned>(data.size() + 3), address / 256u,
                                 address % 256u};
    fields.insert(fields.end(), data.begin(), data.end());
    unsigned sum = 0;
    std::string line{'S', type};
    char cell[3];
    for (unsigned f : fields) {
        sum += f;
        std::snprintf(cell, sizeof cell, "%02X", f);
        line += cell;
    }
    std::snprintf(cell, sizeof cell, "%02X", ~sum & 0xFFu);
    return line + cell + "\r\n";
}

loaded_image load_srec(const std::string &text) {
    loaded_image image;
    std::size_t pos = 0;
    int number = 0;
    while (pos < text.size()) {
        ++number;
        std::string where = "record " + std::to_string(number) + ": ";
        std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            image.problems.push_back(where + "no CR LF at the end");
            break;
        }
        std::string rec = text.substr(pos, end - pos);
        pos = end + 2;
        if (image.has_end) image.problems.push_back(where + "after the S9 record");
        if (rec.size() < 10 || rec.size() % 2 != 0 || rec[0] != 'S' ||
            (rec[1] != '1' && rec[1] != '9')) {
            image.problems.push_back(where + "malformed: " + rec);
            continue;
        }
        std::vector<unsigned> fields;
        bool digits_ok = true;
        for (std::size_t i = 2; i < rec.size(); i += 2) {
            int hi = hex_digit(rec[i]), lo = hex_digit(rec[i + 1]);
            if (hi < 0 || lo < 0) digits_ok = false;
            fields.push_back(static_cast<unsigned>(hi * 16 + lo));
        }
        if (!digits_ok) {
            image.problems.push_back(where + "not upper-case hex: " + rec);
            continue;
        }
        if (fields[0] != fields.size() - 1) {
            image.problems.push_back(where + "count does not match: " + rec);
            continue;
        }
        unsigned sum = 0;
        for (std::size_t i = 0; i + 1 < fields.size(); ++i)
            sum += fields[i];
        if (((~sum) & 0xFFu) != fields.back()) image.problems.push_back(where + "bad checksum");
        std::uint16_t address = static_cast<std::uint16_t>(fields[1] << 8 | fields[2]);
        std::size_t n = fields.size() - 4;
        if (rec[1] == '9') {
            if (n != 0) image.problems.push_back(where + "S9 with data");
            image.has_end = true;
            image.entry = address;
            continue;
        }
        if (n == 0 || n > 32) image.problems.push_back(where + "S1 of " + std::to_string(n));
        image.record_addresses.push_back(address);
        image.record_sizes.push_back(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t at = address + static_cast<std::uint32_t>(i);
            if (at > 0xFFFF) image.problems.push_back(where + "runs past FFFF");
            if (!image.bytes.emplace(at, static_cast<std::uint8_t>(fields[3 + i])).second)
                image.problems.push_back(where + "loads over an earlier byte at " +
                                         std::to_string(at));
        }
    }
    if (!image.has_end) image.problems.push_back("no S9 record");
    return image;
}

std::vector<std::uint8_t> object_bytes(const std::string &text) {
    std::vector<std::uint8_t> bytes;
    std::istringstream in(text);
    for (std::string rec; std::getline(in, rec);) {
        if (!rec.empty() && rec.back() == '\r') rec.pop_back();
        if (rec.size() < 10 || rec.compare(0, 2, "S1") != 0) continue;
        // Data runs from after the address to before the checksum.
        for (std::size_t i = 8; i + 2 < rec.size(); i += 2)
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(rec.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::vector<std::uint8_t> hex_bytes(const std::string &text) {
    std::vector<std::uint8_t> bytes;
    std::istringstream in(text);
    for (std::string cell; in >> cell;)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(cell, nullptr, 16)));
    return bytes;
}

} // namespace asm_a
