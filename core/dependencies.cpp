// The dependency file of dep=FILE: a make rule naming the object's
// prerequisites, the named sources and then every included file, and an
// empty rule for each included file, so that make does not stop when one of
// them is deleted. It is written to a temporary beside its name and renamed
// into place only when the run succeeds, in the object's commit.
#include <cerrno>
#include <string>
#include <vector>

#include "assembler.h"
#include "system.h"

namespace {

// A name as make reads it in a rule: a blank, a tab or '#' escaped with a
// backslash (the backslashes just before one doubled), '$' doubled.
std::string make_escaped(const std::string &name) {
    std::string escaped;
    std::size_t backslashes = 0;
    for (char c : name) {
        if (c == ' ' || c == '\t' || c == '#') {
            escaped.append(backslashes + 1, '\\');
        } else if (c == '$') {
            escaped += '$';
        }
        backslashes = c == '\\' ? backslashes + 1 : 0;
        escaped += c;
    }
    return escaped;
}

std::string dependency_rules() {
    std::vector<std::string> named, included;
    for (const source_record &record : state.source.records) {
        std::vector<std::string> &list = record.included ? included : named;
        bool seen = false;
        for (const std::string &name : list)
            seen = seen || name == record.name;
        if (!seen) list.push_back(record.name);
    }
    std::string rules = make_escaped(state.object_name) + ':';
    for (const std::vector<std::string> *list : {&named, &included})
        for (const std::string &name : *list)
            rules += ' ' + make_escaped(name);
    rules += '\n';
    for (const std::string &name : included)
        rules += '\n' + make_escaped(name) + ":\n";
    return rules;
}

} // namespace

void prepare_dependency_file() {
    if (state.dependency_name.empty()) return;
    const std::string &name = state.dependency_name;
    sys::file_identity target;
    bool is_directory = false;
    if (sys::identify(name.c_str(), target, is_directory)) {
        if (is_directory) diag_fatal("Can't create dependency file", EISDIR);
        // Never in the place of a file the run read.
        for (const source_record &record : state.source.records)
            if (sys::same_file(record.identity, target))
                diag_fatal("Can't create dependency file", EEXIST);
    }
    sys::file_handle file = sys::create_temporary(name, sys::temporary_kind::assembler);
    if (file == sys::no_file) diag_fatal("Can't create dependency file", errno);
    std::string rules = dependency_rules();
    if (!sys::write_all(file, rules.data(), rules.size(), sys::empty_write::no_space) ||
        !sys::confirm_written(file))
        diag_fatal("Error writing dependency file", errno);
}
