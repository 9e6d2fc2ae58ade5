/*
 * Turns a printed listing back into numbers and, separately, works out from the source text which
 * file and line a listing number belongs to, so that a test can hold one against the other. Lines
 * with bytes are matched by their columns over the whole output, while the symbol table and
 * cross-reference are taken as the last two parts between form feeds. The source side walks the
 * named files and their includes recursively and appends to one vector, whose index is the
 * listing's line number.
 */
#include "program_views.h"

#include <cctype>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "harness.h"

namespace views {

namespace {

// Page breaks in the listing cut it as well, so the number of parts varies and callers count from
// the end. The last part stops before the error count; if that text is absent, end is npos and
// substr takes the rest.
std::vector<std::string> sections(const std::string &out) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = out.find("\f\n", start)) != std::string::npos; start = at + 2)
        parts.push_back(out.substr(start, at - start));
    std::size_t end = out.find("\n\nNumber of errors", start);
    parts.push_back(out.substr(start, end - start));
    return parts;
}

// Wants a blank and two lower-case hex digits, so the padding behind a short row of bytes ends the
// caller's scan.
bool is_hex_pair(const std::string &text, std::size_t at) {
    return at + 3 <= text.size() && text[at] == ' ' && std::isxdigit(text[at + 1]) &&
           std::isxdigit(text[at + 2]) && !std::isupper(text[at + 1]) &&
           !std::isupper(text[at + 2]);
}

} // namespace

std::vector<listed_line> emitting_lines(const std::string &out) {
    // After the number: a blank, '-' for a skipped line, '+' for a line of
    // an expansion, which lists under its call's number.
    static const std::regex start(R"(^(\d{4,})[ +-]([0-9a-f]{4}) [0-9a-f]{2})");
    static const std::regex continuation(R"(^ {9}( [0-9a-f]{2})+$)");
    std::vector<listed_line> found;
    for (const std::string &text : harness::lines(out)) {
        std::smatch m;
        if (!found.empty() && std::regex_match(text, continuation)) {
            // Column 9 holds the blank before the first pair, and a pair takes three columns: ten
            // blanks and 07 are nine blanks, then one pair.
            for (std::size_t at = 9; at < text.size(); at += 3)
                found.back().bytes.push_back(std::stoi(text.substr(at + 1, 2), nullptr, 16));
            continue;
        }
        // Lines that show an address without bytes, such as those of ORG or EQU, fail the pattern
        // and are left out.
        if (!std::regex_search(text, m, start)) continue;
        listed_line line;
        line.number = std::stoi(m[1]);
        line.address = std::stoi(m[2], nullptr, 16);
        std::size_t at = m[1].length() + 5;
        for (int i = 0; i < 6 && is_hex_pair(text, at); ++i, at += 3)
            line.bytes.push_back(std::stoi(text.substr(at + 1, 2), nullptr, 16));
        // With a four-digit line number the bytes fill columns 9 to 26 and the bracket stands at
        // 29; a wider number moves both.
        std::size_t cycle_field = m[1].length() + 5 + 18 + 2;
        if (text.size() > cycle_field && text[cycle_field] == '[')
            line.cycles = std::stoi(text.substr(cycle_field + 1, 3));
        found.push_back(line);
    }
    return found;
}

std::map<std::string, int> symbol_table(const std::string &out) {
    std::vector<std::string> parts = sections(out);
    EXPECT_GE(parts.size(), 3u) << "no symbol table and cross-reference";
    std::map<std::string, int> table;
    // EXPECT_GE doesn't leave the function, and size() - 2 would wrap round for a single part.
    if (parts.size() < 3) return table;
    for (const std::string &row : harness::lines(parts[parts.size() - 2])) {
        std::istringstream fields(row);
        std::string name, value;
        if (fields >> name >> value) table[name] = std::stoi(value, nullptr, 16);
    }
    return table;
}

std::map<std::string, std::vector<int>> cross_reference(const std::string &out) {
    std::map<std::string, std::vector<int>> xref;
    std::string last;
    for (const std::string &row : harness::lines(sections(out).back())) {
        if (row.empty()) continue;
        std::istringstream fields(row);
        // A row that starts with a blank goes on with the numbers of the name before it. The row
        // "lab 0000 *0001 0003" gives lab the numbers 1 and 3, the star marking the definition.
        if (row[0] != ' ') {
            std::string value;
            fields >> last >> value;
        }
        std::string number;
        while (fields >> number)
            xref[last].push_back(std::stoi(number[0] == '*' ? number.substr(1) : number));
    }
    return xref;
}

namespace {

std::string lower(std::string text) {
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The mnemonic field and the operand's first word of a source line.
void fields_of(const std::string &line, std::string &mnemonic, std::string &operand) {
    std::istringstream words(line);
    if (!line.empty() && !std::isspace(static_cast<unsigned char>(line[0]))) {
        std::string label;
        words >> label;
    }
    words >> mnemonic >> operand;
    mnemonic = lower(mnemonic);
    if (operand.size() >= 2 && operand.front() == '"') operand = operand.substr(1);
    if (!operand.empty() && operand.back() == '"') operand.pop_back();
}

// Appends the places of file's lines; true when an END stopped it.
bool add_places(const std::string &name, const std::map<std::string, std::string> &files,
                std::vector<place> &places) {
    auto it = files.find(name);
    EXPECT_NE(it, files.end()) << name << " is not among the test's files";
    if (it == files.end()) return true;
    std::vector<std::string> text = harness::lines(it->second);
    for (std::size_t i = 0; i < text.size(); ++i) {
        places.push_back({name, static_cast<int>(i + 1)});
        // The reader drops CR bytes, so a CR LF source numbers its lines alike.
        std::string content = text[i];
        if (!content.empty() && content.back() == '\r') content.pop_back();
        // Without this, "* end of table" would read as a label and the mnemonic end, and stop the
        // count.
        if (content.empty() || content[0] == '*' || content[0] == ';') continue;
        std::string mnemonic, operand;
        fields_of(content, mnemonic, operand);
        if (mnemonic == "end") return true;
        if (mnemonic == "include") {
            // With no slash in the name, npos + 1 is 0 and the folder is empty.
            std::string folder = name.substr(0, name.find_last_of('/') + 1);
            // An END in an included file ends the file that includes it as well.
            if (add_places(folder + operand, files, places)) return true;
        }
    }
    return false;
}

} // namespace

std::vector<place> line_places(const std::vector<e2e::file> &named,
                               const std::vector<e2e::file> &others) {
    std::map<std::string, std::string> files;
    for (const std::vector<e2e::file> *list : {&named, &others})
        for (const e2e::file &f : *list)
            files[f.path] = f.bytes;
    std::vector<place> places(1);
    // The result is dropped on purpose of the count: an END stops its own named source, and the
    // next one is still read.
    for (const e2e::file &source : named)
        add_places(source.path, files, places);
    return places;
}

namespace {

// The first folder is cut off, so target_a/ticker.asm becomes ticker.asm and finds acia.inc beside
// it.
e2e::file shipped(const std::string &path) {
    std::string text = harness::read_file(std::string(EXAMPLES_DIR) + "/" + path);
    EXPECT_FALSE(text.empty()) << path << " is missing";
    return {path.substr(path.find('/') + 1), text};
}

} // namespace

std::vector<example> examples() {
    return {
        {"monitor", "asm-a", {shipped("target_a/monitor.asm")}, {}, {}},
        {"tour", "asm-a", {shipped("target_a/tour.asm")}, {}, {}},
        {"arith16", "asm-a", {shipped("target_a/arith16.asm")}, {}, {"c"}},
        {"romsum and hexout",
         "asm-a",
         {shipped("target_a/romsum.asm"), shipped("target_a/hexout.asm")},
         {},
         {}},
        {"ticker", "asm-a", {shipped("target_a/ticker.asm")}, {shipped("target_a/acia.inc")}, {}},
        {"ticker_slow",
         "asm-a",
         {shipped("target_a/ticker_slow.asm")},
         {shipped("target_a/ticker.asm"), shipped("target_a/acia.inc")},
         {"d=SLOW"}},
        {"greeting", "asm-a", {shipped("target_a/greeting.asm")}, {}, {}},
        {"keypad", "asm-b", {shipped("target_b/keypad.asm")}, {}, {}},
    };
}

// Names are compared with their case, so both spellings are listed; for asm-a the answer is false.
bool predefined(const std::string &program, const std::string &name) {
    static const std::vector<std::string> names = {"x", "X", "y", "Y", "a", "A"};
    return program == "asm-b" && std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace views
