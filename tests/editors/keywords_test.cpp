// The editor files name every mnemonic of the linked target's opcode table
// and every directive of the directive table, and no other word, each among
// the words that read an operand or among those that read none. One program
// per target; the Vim syntax and the VS Code grammar are read as text.
#include "assembler.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace {

using words = std::set<std::string>;

#ifdef KEYWORDS_TARGET_B
const std::string language = "asm-b";
// Inherent, accumulator, clear X and clear Y: these classes read no operand.
const std::set<int> no_operand_classes = {0, 25, 27, 28};
#else
const std::string language = "asm-a";
const std::set<int> no_operand_classes = {0};
#endif

// The table's mnemonics, parted into those that read an operand and those
// that read none.
std::pair<words, words> table_mnemonics() {
    std::pair<words, words> out;
    for (std::size_t i = 0; i < target_opcode_count; ++i) {
        const opcode_entry &row = target_opcodes[i];
        (no_operand_classes.count(row.op_class) ? out.second : out.first).insert(row.mnemonic);
    }
    return out;
}

enum directive_kind { with_operand, without_operand, string_operand, file_operand };

// The directive table's names of one kind: FCC takes a string, INCLUDE a file
// name, the title and page directives, ELSE, ENDC, MACRO and ENDM (codes 9,
// 10 and 21 to 24) ignore their operand.
words table_directives(directive_kind kind) {
    const std::set<int> ignoring_operand = {9, 10, 21, 22, 23, 24};
    words out;
    for (std::size_t i = 0; i < directive_count; ++i) {
        const opcode_entry &row = directive_table[i];
        directive_kind k = row.opcode == 3                          ? string_operand
                           : row.opcode == 12                       ? file_operand
                           : ignoring_operand.count(row.opcode) > 0 ? without_operand
                                                                    : with_operand;
        if (k == kind) out.insert(row.mnemonic);
    }
    return out;
}

std::string contrib(const std::string &file) {
    return harness::read_file(std::string(SOURCE_DIR) + "/contrib/" + file);
}

// The words of every ":syntax keyword GROUP" command in a Vim script, with
// their continuation lines, less the command's options.
words vim_keywords(const std::string &script, const std::string &group) {
    words out;
    bool inside = false;
    for (const std::string &line : harness::lines(script)) {
        std::istringstream in(line);
        std::string first, second, third;
        in >> first;
        if (first == "syntax" && (in >> second >> third) && second == "keyword") {
            inside = third == group;
        } else if (first != "\\") {
            inside = false;
            continue;
        }
        if (!inside) continue;
        const words options = {"contained", "skipwhite", "skipnl", "skipempty", "transparent"};
        for (std::string w; in >> w;)
            if (w.find('=') == std::string::npos && !options.count(w)) out.insert(w);
    }
    return out;
}

// The alternatives of the "(?i:...)" group in the match of a grammar's
// repository rule.
words grammar_alternatives(const std::string &grammar, const std::string &rule) {
    std::size_t at = grammar.find("\"" + rule + "\": {");
    if (at == std::string::npos) ADD_FAILURE() << "the grammar has no rule " << rule;
    at = grammar.find("\"match\": \"", at);
    std::size_t open = grammar.find("(?i:", at);
    std::size_t close = grammar.find(')', open);
    if (at == std::string::npos || open == std::string::npos || close == std::string::npos) {
        ADD_FAILURE() << "rule " << rule << " has no (?i:...) group";
        return {};
    }
    words out;
    std::istringstream in(grammar.substr(open + 4, close - open - 4));
    for (std::string w; std::getline(in, w, '|');)
        out.insert(w);
    return out;
}

TEST(KEYWORDS_SUITE, VimSyntaxNamesTheTable) {
    std::string syntax = contrib("vim/syntax/" + language + ".vim");
    std::string shared = contrib("vim/autoload/crossasm.vim");
    auto [with, without] = table_mnemonics();
    EXPECT_EQ(vim_keywords(syntax, "crossasmMnemonic"), with);
    EXPECT_EQ(vim_keywords(syntax, "crossasmInherent"), without);
    EXPECT_EQ(vim_keywords(shared, "crossasmDirective"), table_directives(with_operand));
    EXPECT_EQ(vim_keywords(shared, "crossasmTextDirective"), table_directives(without_operand));
    EXPECT_EQ(vim_keywords(shared, "crossasmFccDirective"), table_directives(string_operand));
    EXPECT_EQ(vim_keywords(shared, "crossasmIncludeDirective"), table_directives(file_operand));
}

TEST(KEYWORDS_SUITE, VsCodeGrammarNamesTheTable) {
    std::string grammar = contrib("vscode/syntaxes/" + language + ".tmLanguage.json");
    auto [with, without] = table_mnemonics();
    EXPECT_EQ(grammar_alternatives(grammar, "instruction"), with);
    EXPECT_EQ(grammar_alternatives(grammar, "instruction-without-operand"), without);
    EXPECT_EQ(grammar_alternatives(grammar, "directive"), table_directives(with_operand));
    EXPECT_EQ(grammar_alternatives(grammar, "directive-without-operand"),
              table_directives(without_operand));
    EXPECT_EQ(grammar_alternatives(grammar, "fcc"), table_directives(string_operand));
    EXPECT_EQ(grammar_alternatives(grammar, "include-directive"), table_directives(file_operand));
}

} // namespace
