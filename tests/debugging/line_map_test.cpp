// map=FILE, read as JSON: every byte the listing shows at its address and
// line (and beyond the 64 it shows), target A's cycles as the listing counts
// them, every symbol with the lines of the cross-reference, and the
// warnings and notes of the run.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e.h"
#include "expect.h"
#include "program_views.h"

using namespace expect;
using json = nlohmann::json;

namespace {

// Lines, symbols and references in the map name their file by an index into its "files" array, so
// the number means nothing without that array. A null file gives an empty name and keeps the line,
// the shape the symbol check below expects for a name no source line defines. Each at() throws on
// a missing key or an index out of range, so a malformed entry fails the test.
views::place place_in(const json &entry, const json &files) {
    if (entry.at("file").is_null()) return {"", entry.at("line").get<int>()};
    return {files.at(entry.at("file").get<std::size_t>()).get<std::string>(),
            entry.at("line").get<int>()};
}

// The listing and the map come from one run, so they describe the same assembly. The listing's
// line numbers count through included files, and `places` turns such a number into the file and
// line that the map gives directly.
TEST(LineMap, AgreesWithTheListingOfEveryExample) {
    for (const views::example &example : views::examples()) {
        SCOPED_TRACE(example.name);
        const bool target_a = example.program == "asm-a";
        std::vector<std::string> words = example.options;
        words.insert(words.end(), {"s", "map=prog.map"});
        // Only asm-a gets this word, as only its cycles are compared below.
        if (target_a) words.push_back("c");
        e2e::outcome run = e2e::run({.program = example.program,
                                     .sources = example.sources,
                                     .options = words,
                                     .extra = example.extra});
        ASSERT_EQ(run.status, 0) << run.out;
        const json map = json::parse(run.file("prog.map"));
        EXPECT_EQ(map.at("version"), 1);
        EXPECT_EQ(map.at("target"), target_a ? "a" : "b");

        // Indexed by listing line number. Slot 0 belongs to no line, which is why the loop below
        // starts at 1.
        std::vector<views::place> places = views::line_places(example.sources, example.extra);
        // Files in order of first appearance, each once: a source that includes b.inc and then
        // goes on is still p.asm, b.inc. The order matters because the map's indexes point into
        // it, so a sorted set would not do here.
        std::vector<std::string> files;
        for (std::size_t i = 1; i < places.size(); ++i)
            if (std::find(files.begin(), files.end(), places[i].file) == files.end())
                files.push_back(places[i].file);
        const json &map_files = map.at("files");
        EXPECT_EQ(map_files, json(files));

        const std::vector<views::listed_line> listed = views::emitting_lines(run.out);
        const json &lines = map.at("lines");
        // Fatal on a mismatch, because the loop indexes both sequences with the same i and [] on a
        // const json array does not check its bound.
        ASSERT_EQ(lines.size(), listed.size());
        // Counts the comparisons really made, since the cycle check is skipped for lines where the
        // listing shows none.
        int cycles_compared = 0;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const views::listed_line &expected = listed[i];
            const json &line = lines[i];
            SCOPED_TRACE("listing line " + std::to_string(expected.number));
            EXPECT_EQ(place_in(line, map_files),
                      places.at(static_cast<std::size_t>(expected.number)));
            EXPECT_EQ(line.at("address"), expected.address);
            std::vector<int> bytes = line.at("bytes").get<std::vector<int>>();
            // Only the part the listing can show is compared: 70 bytes are cut to 64, 10 stay 10.
            // The full length of such long lines is checked in the Document test.
            if (bytes.size() > 64) bytes.resize(64);
            EXPECT_EQ(bytes, expected.bytes);
            // The listing shows the cycles where OPT leaves counting on; the
            // map has them everywhere.
            if (!target_a) {
                // For the other target the key must be absent altogether; a zero would fail.
                EXPECT_FALSE(line.contains("cycles"));
            } else if (expected.cycles != 0) {
                EXPECT_EQ(line.at("cycles"), expected.cycles);
                ++cycles_compared;
            }
        }
        // Without this floor the cycle check could pass by never running. At least 21 lines of
        // this example must have had their cycles compared.
        if (example.name == std::string("arith16")) {
            EXPECT_GT(cycles_compared, 20);
        }

        std::map<std::string, int> table = views::symbol_table(run.out);
        std::map<std::string, std::vector<int>> xref = views::cross_reference(run.out);
        // Taken from a std::map, so the names come in byte order, capitals before small letters.
        // The map's symbols must stand in that same order, as they are compared by position.
        std::vector<std::string> names;
        for (const auto &[name, value] : table)
            if (!views::predefined(example.program, name)) names.push_back(name);
        const json &symbols = map.at("symbols");
        ASSERT_EQ(symbols.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            const json &symbol = symbols[i];
            SCOPED_TRACE(names[i]);
            EXPECT_EQ(symbol.at("name"), names[i]);
            EXPECT_EQ(symbol.at("value"), table[names[i]]);
            // The first number is the defining line and the rest are the references. A name the
            // cross-reference lacks gets an empty vector from [], which the next check stops
            // before used[0] is read.
            const std::vector<int> &used = xref[names[i]];
            ASSERT_FALSE(used.empty());
            views::place defined =
                used[0] == 0 ? views::place{"", 0} : places.at(static_cast<std::size_t>(used[0]));
            EXPECT_EQ(place_in(symbol, map_files), defined);
            const json &references = symbol.at("references");
            // One less than `used`, whose first entry is the definition. The loop below therefore
            // pairs used[r] with references[r - 1], and the references must keep the listing's
            // order.
            ASSERT_EQ(references.size(), used.size() - 1);
            for (std::size_t r = 1; r < used.size(); ++r)
                EXPECT_EQ(place_in(references[r - 1], map_files),
                          places.at(static_cast<std::size_t>(used[r])));
        }
        // The examples must assemble without a single warning or note; entries with content are
        // covered by the next test.
        EXPECT_EQ(map.at("diagnostics"), json::array());
    }
}

// A small program worked out by hand: an included file, a d= symbol, a line
// of more bytes than a listing shows, a warning in the included file and a
// note, with the listing off (the map has them all the same). The cycles
// are the table's: staa 3 and one more for the direct form, bra 4.
TEST(LineMap, Document) {
    // Six more than the 64 bytes a listing shows; the zmb 65 in the source goes over by just one.
    std::string many(70, 'a');
    e2e::outcome run = e2e::run(
        {.sources = {{"p.asm", " org $e000\nstart ldaa #$1ff\n include lib/io.inc\n fcc /" + many +
                                   "/\n zmb 65\n end start\n"}},
         .options = {"nol", "nocre", "d=FAST=2", "map=p.map"},
         .extra = {{"lib/io.inc", "* output\nputc staa FAST\n bra start\n"}}});
    ASSERT_EQ(run.status, 0) << run.out;
    // The raw text is kept because parsing loses what the next two checks look at: a json object
    // sorts its keys, and white space at the end is dropped.
    const std::string text = run.file("p.map");
    // The keys stand in the documented order.
    EXPECT_EQ(text.rfind(R"({"version":1,"target":"a","files":["p.asm","lib/io.inc"],"lines":)", 0),
              0u)
        << text;
    EXPECT_EQ(text.back(), '\n');
    // Addresses add up from $e000: three instructions of two bytes reach $e006, and 70 characters
    // more give the zmb line its address. The bra at $e004 counts from $e006, so reaching $e000
    // takes -6, or $fa. $1ff keeps its low byte $ff, hence the warning. Lines that emit nothing,
    // such as org and include, have no entry, yet the end line still counts as a reference to
    // start. An empty list has to be written json::array(), as bare braces would make a null.
    const json expected = {
        {"version", 1},
        {"target", "a"},
        {"files", {"p.asm", "lib/io.inc"}},
        {"lines",
         {
             {{"file", 0},
              {"line", 2},
              {"address", 0xe000},
              {"bytes", {0x86, 0xff}},
              {"cycles", 2}},
             {{"file", 1},
              {"line", 2},
              {"address", 0xe002},
              {"bytes", {0x97, 0x02}},
              {"cycles", 4}},
             {{"file", 1},
              {"line", 3},
              {"address", 0xe004},
              {"bytes", {0x20, 0xfa}},
              {"cycles", 4}},
             {{"file", 0},
              {"line", 4},
              {"address", 0xe006},
              {"bytes", std::vector<int>(70, 'a')},
              {"cycles", 0}},
             {{"file", 0},
              {"line", 5},
              {"address", 0xe006 + 70},
              {"bytes", std::vector<int>(65, 0)},
              {"cycles", 0}},
         }},
        {"symbols",
         {
             {{"name", "FAST"},
              {"value", 2},
              {"file", nullptr},
              {"line", 0},
              {"references", {{{"file", 1}, {"line", 2}}}}},
             {{"name", "putc"},
              {"value", 0xe002},
              {"file", 1},
              {"line", 2},
              {"references", json::array()}},
             {{"name", "start"},
              {"value", 0xe000},
              {"file", 0},
              {"line", 2},
              {"references", {{{"file", 1}, {"line", 3}}, {{"file", 0}, {"line", 6}}}}},
         }},
        {"diagnostics",
         {
             {{"file", 0}, {"line", 2}, {"kind", "warning"}, {"message", "Value truncated"}},
             {{"file", 0},
              {"line", 5},
              {"kind", "note"},
              {"message", "Many bytes; listing abbreviated"}},
         }},
    };
    // Compared as values, so the order of keys does not count here, but the order of array
    // elements does.
    EXPECT_EQ(json::parse(text), expected);
}

} // namespace
