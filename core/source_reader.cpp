// The source reader: each pass reads every file through it, byte for byte
// the same, so both passes see the same lines. Pass 1 notes each file as it
// found it (its identity, its lines and a hash of its bytes); pass 2 must
// read the same files, unchanged, or its bytes would not match the sizes
// pass 1 gave the labels.
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "assembler.h"
#include "system.h"

static_assert(src_line_size - 1 == 511, "depth_reader keeps what src_line holds");

namespace {

[[noreturn]] void source_changed() {
    diag_fatal("Source file changed during assembly");
}

// A file opened, or the host's text of that name, which takes the place of
// any file of the name.
struct opening {
    sys::file_handle file = sys::no_file;
    const std::string *text = nullptr;
    bool found() const { return file != sys::no_file || text != nullptr; }
};

opening open_by_name(const std::string &name) {
    opening o;
    if (state.host != nullptr) o.text = state.host->source_text(name);
    if (o.text == nullptr) o.file = sys::open_for_reading(name.c_str());
    return o;
}

void close_opening(const opening &o) {
    if (o.file != sys::no_file) sys::close_file(o.file);
}

// A text of the host stands for a file that no disk holds, and stays as it
// is while the run lasts: the same name gives the same identity in both
// passes, and another name another one.
bool identify_opening(const opening &o, const std::string &name, sys::file_identity &identity) {
    if (o.text == nullptr) return sys::identify_open_file(o.file, identity);
    identity = {};
    identity.volume = ~std::uint64_t{0};
    identity.index = std::hash<std::string>{}(name);
    identity.size = o.text->size();
    return true;
}

// Opens name and puts it on the stack. Pass 1 records it; pass 2 takes the
// next record, which must be this file as pass 1 found it.
bool push_source(const std::string &name, bool included, const opening &file) {
    source_reader &r = state.source;
    sys::file_identity identity;
    const std::string &known_as = state.pass_number == 1 ? name : r.records[r.next_record].name;
    if (!identify_opening(file, known_as, identity)) {
        int error = errno;
        close_opening(file);
        errno = error;
        return false;
    }
    std::size_t record;
    if (state.pass_number == 1) {
        record = r.records.size();
        source_record &noted = r.records.emplace_back();
        noted.name = name;
        noted.included = included;
        noted.identity = identity;
    } else {
        record = r.next_record++;
        if (!sys::same_file_state(identity, r.records[record].identity)) {
            close_opening(file);
            source_changed();
        }
    }
    std::size_t depth = r.open.size();
    if (r.readers.size() == depth) r.readers.emplace_back(new depth_reader);
    open_source &opened = r.open.emplace_back();
    opened.file = file.file;
    opened.text = file.text;
    opened.record = record;
    depth_reader &reader = *r.readers[depth];
    r.innermost = &reader;
    reader.bytes_read = sys::content_hash();
    if (file.text != nullptr)
        reader.lines.start_text(*file.text, &reader.bytes_read);
    else
        reader.lines.start(file.file, &reader.bytes_read);
    r.line_too_long = false;
    return true;
}

// The open file of a record pass 2 takes next, as pass 1 named it.
opening reopen_next_record() {
    source_reader &r = state.source;
    if (r.next_record == r.records.size()) source_changed();
    opening file = open_by_name(r.records[r.next_record].name);
    if (!file.found()) source_changed();
    return file;
}

// The places an include's name is looked for, in order: beside the file
// that includes it, then in each folder of the i= words.
std::vector<std::string> include_candidates(const std::string &name) {
    if (sys::is_absolute(name)) return {name};
    const std::string &including = current_source_name();
    std::vector<std::string> places = {including.substr(0, sys::folder_length(including)) + name};
    for (const std::string &folder : state.source.include_folders) {
        bool ends_in_separator = sys::folder_length(folder) == folder.size();
        places.push_back(folder + (folder.empty() || ends_in_separator ? "" : "/") + name);
    }
    return places;
}

bool is_open_above(const sys::file_identity &identity) {
    for (const open_source &source : state.source.open)
        if (sys::same_file(record_of(source).identity, identity)) return true;
    return false;
}

} // namespace

void start_source_pass() {
    state.source.next_record = 0;
}

bool open_named_source(const char *name) {
    if (state.pass_number == 2) return push_source(name, false, reopen_next_record());
    opening file = open_by_name(name);
    return file.found() && push_source(name, false, file);
}

include_outcome open_included_source(const std::string &name) {
    source_reader &r = state.source;
    if (r.open.size() == max_open_sources) return include_outcome::too_deep;
    if (state.pass_number == 2) {
        if (!push_source({}, true, reopen_next_record())) source_changed();
        return include_outcome::opened;
    }
    for (const std::string &place : include_candidates(name)) {
        opening file = open_by_name(place);
        if (!file.found()) continue;
        sys::file_identity identity;
        if (identify_opening(file, place, identity) && is_open_above(identity)) {
            close_opening(file);
            return include_outcome::loop;
        }
        return push_source(place, true, file) ? include_outcome::opened
                                              : include_outcome::not_found;
    }
    return include_outcome::not_found;
}

const open_source &current_source() {
    return state.source.open.back();
}

const source_record &record_of(const open_source &source) {
    return state.source.records[source.record];
}

const std::string &current_source_name() {
    return record_of(current_source()).name;
}

void close_source() {
    source_reader &r = state.source;
    open_source &source = r.open.back();
    depth_reader &reader = *r.innermost;
    if (!reader.lines.read_rest()) diag_fatal("Error reading source file", errno);
    source_record &noted = r.records[source.record];
    sys::file_identity closing;
    const opening file{source.file, source.text};
    bool identified = identify_opening(file, noted.name, closing);
    close_opening(file);
    std::uint64_t hash = reader.bytes_read.value(), size = reader.bytes_read.size();
    std::int64_t lines = source.line;
    r.open.pop_back();
    r.innermost = r.open.empty() ? nullptr : r.readers[r.open.size() - 1].get();
    if (state.pass_number == 1) {
        noted.lines = lines;
        noted.hash = hash;
        noted.size = size;
        return;
    }
    if (!identified || !sys::same_file_state(closing, noted.identity) || lines != noted.lines ||
        hash != noted.hash || size != noted.size)
        source_changed();
}

void close_all_sources() {
    for (open_source &source : state.source.open)
        close_opening({source.file, source.text});
    state.source.open.clear();
    state.source.innermost = nullptr;
}

bool read_source_line() {
    source_reader &r = state.source;
    sys::dos_text_reader &lines = r.innermost->lines;
    sys::dos_text_reader::outcome got = lines.next_line();
    // A source cut short would assemble into a short object.
    if (got == sys::dos_text_reader::outcome::read_error)
        diag_fatal("Error reading source file", errno);
    std::string_view text =
        got == sys::dos_text_reader::outcome::line ? lines.text() : std::string_view();
    // Copied in pieces of 32 bytes, which the reader's slack allows and
    // src_line holds whole; most lines take one.
    static_assert(src_line_size % 32 == 0 && sys::dos_text_reader::slack >= 32,
                  "src_line takes whole pieces of 32 bytes");
    for (std::size_t i = 0; i < text.size(); i += 32)
        std::memcpy(state.src_line + i, text.data() + i, 32);
    state.src_line[text.size()] = '\0';
    state.src_length = text.size();
    r.line_too_long = lines.cut_short();
    if (got != sys::dos_text_reader::outcome::line) return false;
    ++r.open.back().line;
    return true;
}
