// The dependency file of dep=FILE: a make rule naming the object's
// prerequisites, the named sources and then every included file, and an
// empty rule for each included file, so that make does not stop when one of
// them is deleted.
#include <string>
#include <vector>

#include "assembler.h"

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

} // namespace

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
