// What pass 2 emitted, line by line, for the NoICE file and the map: every
// byte, and for each line that emitted any, its file, its line in that file,
// its address and its cycles. Kept only when noi= or map= asks, so that
// other runs pay nothing for it.
#include <map>

#include "assembler.h"

void keep_emitted_bytes(const std::uint8_t *bytes, int count) {
    state.lines.emitted_bytes.insert(state.lines.emitted_bytes.end(), bytes, bytes + count);
}

namespace {

// Bytes emitted so far: those written in records, and the pending ones.
std::size_t bytes_emitted() {
    return state.lines.emitted_bytes.size() + static_cast<std::size_t>(state.rec_count);
}

} // namespace

void start_line_record() {
    line_records &lines = state.lines;
    const open_source &source = current_source();
    lines.current = {static_cast<std::uint32_t>(source.record),
                     static_cast<std::uint32_t>(source.line)};
    lines.line_first_byte = bytes_emitted();
    // An expansion's lines stand at the line of their call, which has its
    // place already.
    if (lines.keep_places && !state.line_expanded) lines.places.push_back(lines.current);
}

void end_line_record() {
    line_records &lines = state.lines;
    if (bytes_emitted() == lines.line_first_byte) return;
    emitting_line &line = lines.emitting.emplace_back();
    line.record = lines.current.record;
    line.line = lines.current.line;
    line.address = state.stmt_start;
    line.cycles = state.line_cycles;
    line.first_byte = lines.line_first_byte;
}

file_list distinct_files() {
    file_list files;
    std::map<std::string, std::uint32_t> numbers;
    for (const source_record &record : state.source.records) {
        auto [place, added] =
            numbers.emplace(record.name, static_cast<std::uint32_t>(files.names.size()));
        if (added) files.names.push_back(record.name);
        files.of_record.push_back(place->second);
    }
    return files;
}
