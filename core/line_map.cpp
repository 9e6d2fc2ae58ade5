// The map of map=FILE: one JSON document for tools (editors, emulators, a
// language server), version 1 of its layout. It names the files the run
// read, every line that emitted bytes with all of its bytes (and its cycles
// where the target counts them), every symbol with the line of its
// definition and of each use, and the warnings and notes of the run. Each
// entry is made and written out in turn, so that a long program's map needs
// no more memory than its text.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "assembler.h"

namespace {

// Keys in the order they are set, as the layout is documented.
using json = nlohmann::ordered_json;

// File names need not be UTF-8; what is not becomes U+FFFD rather than
// stopping the run.
std::string text_of(const json &value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The text after the program's last '-': "a" for asm-a.
std::string target_name() {
    std::string program = state.program_name;
    return program.substr(program.rfind('-') + 1);
}

bool target_counts_cycles() {
    for (std::size_t i = 0; i < target_opcode_count; ++i)
        if (target_opcodes[i].cycles != 0) return true;
    return false;
}

// The file and the line of a line number over all files; none and 0 for the
// command line.
void put_place(json &entry, std::uint32_t global_line, const file_list &files) {
    const std::vector<line_place> &places = state.lines.places;
    if (global_line == 0 || global_line >= places.size()) {
        entry["file"] = nullptr;
        entry["line"] = 0;
        return;
    }
    const line_place &place = places[global_line];
    entry["file"] = files.of_record[place.record];
    entry["line"] = place.line;
}

// Appends each entry that make gives, separated by commas, as a JSON array.
template <typename Make> void put_array(std::string &text, std::size_t count, Make make) {
    text += '[';
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) text += ',';
        text += text_of(make(i));
    }
    text += ']';
}

} // namespace

std::string line_map_text() {
    const file_list files = distinct_files();
    const line_records &lines = state.lines;
    std::string text = "{\"version\":1,\"target\":" + text_of(target_name()) +
                       ",\"files\":" + text_of(files.names) + ",\"lines\":";

    const bool with_cycles = target_counts_cycles();
    put_array(text, lines.emitting.size(), [&](std::size_t i) {
        const emitting_line &line = lines.emitting[i];
        std::size_t end = i + 1 < lines.emitting.size() ? lines.emitting[i + 1].first_byte
                                                        : lines.emitted_bytes.size();
        json entry;
        entry["file"] = files.of_record[line.record];
        entry["line"] = line.line;
        entry["address"] = line.address;
        entry["bytes"] = std::vector<std::uint8_t>(
            lines.emitted_bytes.begin() + static_cast<std::ptrdiff_t>(line.first_byte),
            lines.emitted_bytes.begin() + static_cast<std::ptrdiff_t>(end));
        if (with_cycles) entry["cycles"] = line.cycles;
        return entry;
    });

    text += ",\"symbols\":";
    std::vector<std::uint32_t> program_symbols;
    for (std::uint32_t node : symbols_by_name())
        if (node >= state.predefined_symbols) program_symbols.push_back(node);
    const std::vector<std::vector<std::uint32_t>> symbol_places = symbol_lines();
    put_array(text, program_symbols.size(), [&](std::size_t i) {
        std::uint32_t node = program_symbols[i];
        const std::vector<std::uint32_t> &used = symbol_places[node];
        json entry;
        entry["name"] = symbol_name(state.symbols[node]);
        entry["value"] = state.symbols[node].value;
        put_place(entry, used.empty() ? 0 : used[0], files);
        json references = json::array();
        for (std::size_t use = 1; use < used.size(); ++use) {
            json reference;
            put_place(reference, used[use], files);
            references.push_back(std::move(reference));
        }
        entry["references"] = std::move(references);
        return entry;
    });

    text += ",\"diagnostics\":";
    put_array(text, lines.diagnostics.size(), [&](std::size_t i) {
        const kept_diagnostic &kept = lines.diagnostics[i];
        json entry;
        if (kept.in_file)
            entry["file"] = files.of_record[kept.record];
        else
            entry["file"] = nullptr;
        entry["line"] = kept.line;
        entry["kind"] = kept.warning ? "warning" : "note";
        entry["message"] = kept.message;
        return entry;
    });
    text += "}\n";
    return text;
}
