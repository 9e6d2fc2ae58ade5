/*
 * Runs asm-a on a source text in a scratch folder and picks the listing and diagnostic lines out
 * of its standard output.
 */
#include "asm_a_run.h"

#include <sstream>

namespace asm_a {

outcome assemble(const std::string &source, const std::vector<std::string> &options) {
    harness::scratch_dir dir;
    dir.write("p.asm", source);
    std::vector<std::string> args{"p.asm"};
    if (!options.empty()) {
        args.push_back("-");
        args.insert(args.end(), options.begin(), options.end());
    }
    harness::run_result r = harness::run(harness::program("asm-a"), args, dir.path());
    outcome o;
    o.status = r.status;
    o.out = r.out;
    o.err = r.err;
    // The object is read only if the run left one, so object_exists tells a missing file from an
    // empty one.
    o.object_exists = dir.exists("p.s19");
    if (o.object_exists) o.object = dir.read("p.s19");
    return o;
}

std::vector<std::string> listing_lines(const std::string &out) {
    std::vector<std::string> all = harness::lines(out), result;
    std::size_t i = 0;
    while (i < all.size() && all[i].rfind("  Assembling ", 0) != 0)
        ++i;
    // The ++i steps past the Assembling line; without such a line i is already at the end and the
    // result is empty.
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

std::vector<std::uint8_t> hex_bytes(const std::string &text) {
    std::vector<std::uint8_t> bytes;
    std::istringstream in(text);
    // Cells are split at white space; std::stoi throws on one that does not start with a hex
    // number.
    for (std::string cell; in >> cell;)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(cell, nullptr, 16)));
    return bytes;
}

} // namespace asm_a
