// Every form this work added was an error before it, so no source or command
// line that assembled then changes its meaning. The table names each form
// with the message the earlier programs gave for it (checked once by hand
// against the programs of the revision before them); this test checks that
// today's programs take each form without a diagnostic.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "expect.h"

namespace {

// form only labels a failure; source is what gets assembled and may hold more than the form, as
// the " else" row needs its ifeq and endc. Rows name their members, and those have to come in the
// order declared here.
struct new_form {
    const char *form;
    const char *earlier_message;
    std::string source; // a program that uses it
    // Empty by default, so that a row gives options or extra files only where its form needs them.
    std::vector<std::string> options = {};
    std::vector<e2e::file> extra = {};
};

// The messages that several rows share. They are searched for word for word, so a change in
// spelling would make that search pass without testing anything.
const char *const unknown_mnemonic = "Unrecognized Mnemonic";
const char *const unknown_option = "Unrecognized option on command line";

// Uses e2e::run and not e2e::check, because only acceptance matters here: code bytes and files
// left behind, such as the one dep= asks for, are not compared.
TEST(NewForms, WereErrorsBeforeAndAssembleNow) {
    // Some rows use a form with nothing behind it: i=lib names a directory that is not created,
    // and ifdef x tests a name that is not defined. Both must still pass without a message.
    const std::vector<new_form> forms = {
        {.form = " include x.inc",
         .earlier_message = unknown_mnemonic,
         .source = " include x.inc\n",
         .extra = {{"x.inc", " nop\n"}}},
        {.form = " include \"x y.inc\"",
         .earlier_message = unknown_mnemonic,
         .source = " include \"x y.inc\"\n",
         .extra = {{"x y.inc", " nop\n"}}},
        {.form = " ifeq 0", .earlier_message = unknown_mnemonic, .source = " ifeq 0\n endc\n"},
        {.form = " ifne 0", .earlier_message = unknown_mnemonic, .source = " ifne 0\n endc\n"},
        {.form = " iflt 0", .earlier_message = unknown_mnemonic, .source = " iflt 0\n endc\n"},
        {.form = " ifle 0", .earlier_message = unknown_mnemonic, .source = " ifle 0\n endc\n"},
        {.form = " ifgt 0", .earlier_message = unknown_mnemonic, .source = " ifgt 0\n endc\n"},
        {.form = " ifge 0", .earlier_message = unknown_mnemonic, .source = " ifge 0\n endc\n"},
        {.form = " ifdef x", .earlier_message = unknown_mnemonic, .source = " ifdef x\n endc\n"},
        {.form = " ifndef x", .earlier_message = unknown_mnemonic, .source = " ifndef x\n endc\n"},
        {.form = " else", .earlier_message = unknown_mnemonic, .source = " ifeq 0\n else\n endc\n"},
        {.form = " endc", .earlier_message = unknown_mnemonic, .source = " ifeq 0\n endc\n"},
        {.form = "i=DIR",
         .earlier_message = unknown_option,
         .source = " nop\n",
         .options = {"i=lib"}},
        {.form = "d=NAME",
         .earlier_message = unknown_option,
         .source = " nop\n",
         .options = {"d=N"}},
        {.form = "d=NAME=VALUE",
         .earlier_message = unknown_option,
         .source = " nop\n",
         .options = {"d=N=5"}},
        {.form = "dep=FILE",
         .earlier_message = unknown_option,
         .source = " nop\n",
         .options = {"dep=p.d"}},
        {.form = "noskip",
         .earlier_message = unknown_option,
         .source = " nop\n",
         .options = {"noskip"}},
        {.form = "1$ nop", .earlier_message = "Illegal Symbol Name", .source = "1$ nop\n"},
        {.form = " fdb 1$",
         .earlier_message = "Improper character in expression",
         .source = "1$ nop\n fdb 1$\n"},
        {.form = "NAME macro ... endm, then NAME",
         .earlier_message = unknown_mnemonic,
         .source = "m macro\n nop\n endm\n m\n"},
        {.form = " opt long",
         .earlier_message = "Unrecognized or missing OPT",
         .source = " opt long\n"},
        {.form = "long",
         .earlier_message = unknown_option,
         .source = " nop\n",
         .options = {"long"}},
        {.form = "noexp",
         .earlier_message = unknown_option,
         .source = " nop\n",
         .options = {"noexp"}},
    };
    for (const new_form &f : forms) {
        // Both programs have to accept each form, so every row is run twice, each time in a fresh
        // directory.
        for (const char *program : {"asm-a", "asm-b"}) {
            std::vector<std::string> options = f.options;
            // Keeps the listing, and with it the source text, out of the output searched below.
            options.push_back("nol");
            e2e::outcome r = e2e::run({.program = program,
                                       .sources = {{"p.asm", f.source}},
                                       .options = options,
                                       .extra = f.extra});
            EXPECT_EQ(r.status, 0) << program << ": " << f.form << "\n" << r.out;
            // A warning can leave the status at 0, so the status check alone would miss it.
            EXPECT_EQ(r.diagnostics, std::vector<std::string>{}) << program << ": " << f.form;
            // Searches the whole output, which also catches the old message on a line that
            // diagnostics does not recognise.
            EXPECT_EQ(r.out.find(f.earlier_message), std::string::npos) << f.form;
        }
    }
}

} // namespace
