// The language server spoken to as an editor speaks to it: initialize, open,
// change, each request, malformed input, shutdown and exit. The expected
// answers are worked out by hand from the sources (addresses counted from
// each ORG, bytes and cycles from the instruction set's tables), and from
// the shipped program of two sources, romsum.asm with hexout.asm.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "e2e.h"
#include "harness.h"
#include "protocol_client.h"

namespace {

using lsp_test::json;
using lsp_test::uri_of;

json position(int line, int character) {
    return {{"line", line}, {"character", character}};
}

// A range within one line, its end exclusive: range(6, 0, 7) covers the seven characters of
// put_hex.
json range(int line, int start, int end) {
    return {{"start", position(line, start)}, {"end", position(line, end)}};
}

// The parameters that hover, definition and completion share. A references request adds its
// context member to the same object.
json at(const std::string &uri, int line, int character) {
    return {{"textDocument", {{"uri", uri}}}, {"position", position(line, character)}};
}

// The version is fixed at 1, so the first change after it is sent as version 2.
json opened(const std::string &uri, const std::string &text) {
    return {
        {"textDocument", {{"uri", uri}, {"languageId", "asm-a"}, {"version", 1}, {"text", text}}}};
}

// The change carries no range, which in the protocol means that the text replaces the whole
// document. A test must therefore send the full source each time, not just the edited line.
json changed(const std::string &uri, int version, const std::string &text) {
    return {{"textDocument", {{"uri", uri}, {"version", version}}},
            {"contentChanges", json::array({{{"text", text}}})}};
}

// Severity 1 is an error and 2 a warning. Tests compare the whole object, so a member the server
// adds or leaves out fails them as much as a wrong value.
json diagnostic(int line, int start, int end, int severity, const std::string &message,
                const std::string &source = "asm-a") {
    return {{"range", range(line, start, end)},
            {"severity", severity},
            {"source", source},
            {"message", message}};
}

// The file a URI names, in one spelling: the client's URIs and those the
// server makes for files it found itself may write a Windows drive
// differently ("file:///C:/" and "file:///c%3A/").
std::string file_of(const std::string &uri) {
    std::string path;
    for (std::size_t i = std::string("file://").size(); i < uri.size(); ++i) {
        // The bound makes sure that two characters follow the percent sign; one nearer the end is
        // kept as it is. "%3A" gives 0x3A, a colon, and i moves past both digits. std::stoi throws
        // if the two characters do not start with a hex digit.
        if (uri[i] == '%' && i + 2 < uri.size()) {
            path += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    // "/C:/p.asm" becomes "C:/p.asm". A path without a drive keeps its leading slash.
    if (path.size() > 2 && path[2] == ':') path.erase(0, 1);
    // The normal form is worked out from the text alone, so the file need not exist:
    // "/a/./b/../p.asm" becomes "/a/p.asm".
    std::string key = std::filesystem::path(path).lexically_normal().generic_string();
    // The drive letter alone is put in lower case; the rest of the path is still compared with its
    // case.
    if (key.size() > 1 && key[1] == ':') key[0] = static_cast<char>(std::tolower(key[0]));
    return key;
}

// The diagnostics published next for the document.
json diagnostics_for(lsp_test::client &c, const std::string &uri) {
    // Publications for other files are read and dropped on the way. A test that wants those of two
    // files must therefore ask in the order the server sends them. A null message ends the loop
    // and is handed back, so that the caller's comparison with an array fails.
    for (;;) {
        json note = c.next_notification("textDocument/publishDiagnostics");
        if (note.is_null()) return note;
        if (file_of(note["params"]["uri"]) == file_of(uri)) return note["params"]["diagnostics"];
    }
}

// The order of the members matters: client is built from dir.path(), so dir must come first, and
// on destruction the client goes before the directory it was started in.
struct session {
    harness::scratch_dir dir;
    lsp_test::client client;
    explicit session(const std::string &program = "asm-a")
        : client(harness::program(program), dir.path()) {}
    // The file need not exist. Most tests never write p.asm, and its text reaches the server just
    // through didOpen.
    std::string uri(const std::string &name) const { return uri_of(dir.file(name)); }
};

// The tests below hold line numbers and columns of these shipped sources, so moving a line or a
// field in them changes the expected answers.
std::string example(const std::string &name) {
    return harness::read_file(std::string(EXAMPLES_DIR) + "/" + name);
}

TEST(LanguageServer, AnswersInitializeWithItsCapabilitiesInUtf16UnlessUtf8IsOffered) {
    session s;
    // Empty parameters offer no encodings, and UTF-16 is the protocol's default for such a client.
    json answer = s.client.initialize(json::object());
    const json &caps = answer["result"]["capabilities"];
    EXPECT_EQ(caps["positionEncoding"], "utf-16");
    // Change kind 1 is full synchronization: the client sends the complete text with each change,
    // as changed() does.
    EXPECT_EQ(caps["textDocumentSync"], (json{{"openClose", true}, {"change", 1}}));
    for (const char *feature :
         {"definitionProvider", "referencesProvider", "hoverProvider", "documentSymbolProvider"})
        EXPECT_EQ(caps[feature], true) << feature;
    // The protocol makes this capability an object of options, not a flag, so its presence is
    // tested and not its value.
    EXPECT_TRUE(caps.contains("completionProvider"));
    EXPECT_EQ(answer["result"]["serverInfo"]["name"], "asm-a");

    // The second offer needs a new process, because a server that is already initialized refuses
    // another initialize.
    session utf8;
    json offered = {
        {"capabilities", {{"general", {{"positionEncodings", json::array({"utf-8", "utf-16"})}}}}}};
    EXPECT_EQ(utf8.client.initialize(offered)["result"]["capabilities"]["positionEncoding"],
              "utf-8");
}

// Pass 1's error alone while pass 1 fails; once it passes, pass 2's error;
// then a warning. Each range is the field the message is about.
TEST(LanguageServer, PublishesDiagnosticsOnOpenAndAfterEachChange) {
    session s;
    s.client.initialize(json::object());
    const std::string uri = s.uri("p.asm");
    // The text has two faults, but the undefined symbol is found in pass 2, which is not reached
    // while bogus stands in the program.
    s.client.notify("textDocument/didOpen", opened(uri, "start   ldaa    #1\n"
                                                        "        bogus   2\n"
                                                        "        ldab    missing\n"));
    EXPECT_EQ(diagnostics_for(s.client, uri),
              json::array({diagnostic(1, 8, 13, 1, "Unrecognized Mnemonic")}));

    // With nop in place of bogus pass 1 succeeds, and the error moves to the operand: eight
    // blanks, ldab and four blanks put missing at column 16, its end at 23.
    s.client.notify("textDocument/didChange", changed(uri, 2,
                                                      "start   ldaa    #1\n"
                                                      "        nop\n"
                                                      "        ldab    missing\n"));
    EXPECT_EQ(diagnostics_for(s.client, uri),
              json::array({diagnostic(2, 16, 23, 1, "symbol Undefined on pass 2")}));

    // 300 does not fit a byte, which is a warning and so severity 2. The range takes in the # as
    // well: columns 16 to 20.
    s.client.notify("textDocument/didChange", changed(uri, 3,
                                                      "start   ldaa    #1\n"
                                                      "        ldab    #300\n"));
    EXPECT_EQ(diagnostics_for(s.client, uri),
              json::array({diagnostic(1, 16, 20, 2, "Value truncated")}));

    // The empty list has to be published too: a publication replaces the file's earlier
    // diagnostics, and without one the editor would keep showing the old warning.
    s.client.notify("textDocument/didChange", changed(uri, 4, "start   ldaa    #1\n"));
    EXPECT_EQ(diagnostics_for(s.client, uri), json::array());
}

// A request right after a change is answered from the changed text, without
// waiting for the diagnostics.
TEST(LanguageServer, AnswersFromTheLatestText) {
    session s;
    s.client.initialize(json::object());
    const std::string uri = s.uri("p.asm");
    s.client.notify("textDocument/didOpen", opened(uri, "        org     $10\n"
                                                        "here    nop\n"));
    // No diagnostics are read between the change and the request. An answer from the old text
    // would show $0010 instead of $0020.
    s.client.notify("textDocument/didChange", changed(uri, 2,
                                                      "        org     $20\n"
                                                      "here    nop\n"));
    json hover = s.client.request("textDocument/hover", at(uri, 1, 1));
    EXPECT_EQ(hover["result"]["contents"]["value"],
              "**here** = $0020 (32)\n\nDefined in p.asm, line 2:\n\n```\nhere    nop\n```");
    // The request points at column 1, inside the word; the answer covers the whole label, columns
    // 0 to 4.
    EXPECT_EQ(hover["result"]["range"], range(1, 0, 4));
}

// The positions of a line with a character of two UTF-8 bytes and one
// UTF-16 unit before the field.
TEST(LanguageServer, CountsColumnsInTheEncodingAgreed) {
    // The bytes C3 A9 are one character that UTF-16 holds in one unit, so everything after it
    // stands one column further right in UTF-8.
    const std::string text = "\xC3\xA9       nop\n";
    for (bool utf8 : {false, true}) {
        session s;
        json params = json::object();
        // In the other round the parameters stay an empty object, which tests UTF-16 as the
        // default and not as an offer.
        if (utf8)
            params["capabilities"] = {{"general", {{"positionEncodings", json::array({"utf-8"})}}}};
        s.client.initialize(params);
        const std::string uri = s.uri("p.asm");
        s.client.notify("textDocument/didOpen", opened(uri, text));
        EXPECT_EQ(diagnostics_for(s.client, uri),
                  json::array({diagnostic(0, 0, utf8 ? 2 : 1, 1, "Illegal Symbol Name")}))
            << (utf8 ? "utf-8" : "utf-16");
        // Both columns fall on the o of nop, which starts at column 9 in bytes and at 8 in units.
        // A server that mixed up the encodings would still find the word here, so the end of the
        // range is what tells them apart.
        json hover = s.client.request("textDocument/hover", at(uri, 0, utf8 ? 10 : 9));
        // Two bytes or one unit, seven blanks, nop.
        EXPECT_EQ(hover["result"]["range"], range(0, 0, utf8 ? 12 : 11));
    }
}

// romsum.asm and hexout.asm as one program of the settings; the addresses
// counted by hand from ORG $E000: lds #stack 3 bytes, clr sum 3, ldx #rom_lo
// 3, so loop is $E009; ldaa 0,x 2, adda sum 2 ... done is $E01A.
struct two_sources : session {
    // The order is fixed: the files must be on disk before the server starts on the program, and
    // initialize must come before didOpen.
    two_sources() {
        e2e::set_up(dir, {.extra = {{"romsum.asm", example("romsum.asm")},
                                    {"hexout.asm", example("hexout.asm")}}});
        // The settings name the sources relative to rootUri. They make the two files one program,
        // which is how a symbol of hexout.asm can be found from romsum.asm. Just romsum.asm is
        // opened below; the other is read from disk.
        client.initialize(
            {{"rootUri", uri_of(dir.path())},
             {"initializationOptions",
              {{"programs",
                json::array({{{"sources", json::array({"romsum.asm", "hexout.asm"})}}})}}}});
        client.notify("textDocument/didOpen", opened(uri("romsum.asm"), example("romsum.asm")));
        // Each publication gives the files in the order the run opened them.
        romsum_diagnostics = diagnostics_for(client, uri("romsum.asm"));
        // Asking for hexout.asm first would drop the publication for romsum.asm, and the wait for
        // that one would then find nothing.
        hexout_diagnostics = diagnostics_for(client, uri("hexout.asm"));
    }
    // Reading both here also clears them out of the way, so that a later diagnostics_for in a test
    // gets the result of that test's own change.
    json romsum_diagnostics, hexout_diagnostics;
};

TEST(LanguageServer, ProgramOfTwoSourcesHasNoDiagnostics) {
    two_sources s;
    // An empty array, not null: a file without messages must still have been published.
    EXPECT_EQ(s.romsum_diagnostics, json::array());
    EXPECT_EQ(s.hexout_diagnostics, json::array());
}

TEST(LanguageServer, FindsDefinitionsAcrossTheSourcesOfAProgram) {
    two_sources s;
    // "        jsr     put_hex" on line 32 of romsum.asm; put_hex starts line 7 of hexout.asm.
    json found = s.client.request("textDocument/definition", at(s.uri("romsum.asm"), 31, 18));
    // The server found this file itself and may spell its URI in its own way, so both sides go
    // through file_of. URIs of files the client has opened are compared as they are.
    EXPECT_EQ(file_of(found["result"]["uri"]), file_of(s.uri("hexout.asm")));
    EXPECT_EQ(found["result"]["range"], range(6, 0, 7));
    // The same from hexout.asm, not open: acia_ctl in "pc_wait ldab    acia_ctl".
    json back = s.client.request("textDocument/definition", at(s.uri("romsum.asm"), 9, 3));
    // The request stands on the definition itself, at column 3 of acia_ctl, and gets that same
    // line back.
    EXPECT_EQ(back["result"]["uri"], s.uri("romsum.asm"));
    EXPECT_EQ(back["result"]["range"], range(9, 0, 8));
    EXPECT_EQ(s.client.request("textDocument/definition", at(s.uri("romsum.asm"), 2, 3))["result"],
              nullptr);
}

TEST(LanguageServer, FindsReferencesInEveryFileWithOrWithoutTheDeclaration) {
    two_sources s;
    json params = at(s.uri("romsum.asm"), 9, 0);
    params["context"] = {{"includeDeclaration", true}};
    json found = s.client.request("textDocument/references", params)["result"];
    // This must stop the test on a wrong count, since both elements are indexed below. They come
    // in the order of the program's sources, the declaration in romsum.asm first.
    ASSERT_EQ(found.size(), 2u) << found.dump();
    EXPECT_EQ(found[0]["uri"], s.uri("romsum.asm"));
    EXPECT_EQ(found[0]["range"], range(9, 0, 8));
    EXPECT_EQ(file_of(found[1]["uri"]), file_of(s.uri("hexout.asm")));
    // In "pc_wait ldab    acia_ctl" the operand follows 7 + 1 + 4 + 4 characters, so it starts at
    // column 16 and ends at 24.
    EXPECT_EQ(found[1]["range"], range(21, 16, 24));

    // sum: used by clr, adda, staa and ldaa on lines 24, 27, 28 and 31.
    params = at(s.uri("romsum.asm"), 26, 17);
    params["context"] = {{"includeDeclaration", false}};
    json uses = s.client.request("textDocument/references", params)["result"];
    json expected = json::array();
    // The array comparison checks the order as well: uses are expected from the top of the file
    // down.
    for (int line : {23, 26, 27, 30})
        expected.push_back({{"uri", s.uri("romsum.asm")}, {"range", range(line, 16, 19)}});
    EXPECT_EQ(uses, expected);
}

TEST(LanguageServer, HoversWithASymbolsValueAndAnInstructionsFormBytesAndCycles) {
    two_sources s;
    // Column 17 is inside the operand and gives the symbol; column 9 of the same line, used
    // further down, is inside the mnemonic and gives the instruction.
    json on_symbol = s.client.request("textDocument/hover", at(s.uri("romsum.asm"), 26, 17));
    // The source line is quoted with its comment and spacing unchanged, so a change of that line
    // in romsum.asm must be repeated here.
    EXPECT_EQ(on_symbol["result"]["contents"]["value"],
              "**sum** = $0000 (0)\n\nDefined in romsum.asm, line 17:\n\n```\n"
              "sum     rmb     1               sum of the bytes so far\n```");
    EXPECT_EQ(on_symbol["result"]["range"], range(26, 16, 19));

    // adda sum: direct ($0000 fits a byte), 9B 00, 2 + 1 cycles, at $E00B.
    json on_line = s.client.request("textDocument/hover", at(s.uri("romsum.asm"), 26, 9));
    // The address is loop's $E009 plus the 2 bytes of ldaa 0,x.
    EXPECT_EQ(on_line["result"]["contents"]["value"],
              "**adda**, direct addressing\n\nAddress $E00B, bytes `9B 00`, 3 cycles\n");
    // clr has no direct form: extended, 7F 00 00, 6 cycles, at $E003.
    json clr = s.client.request("textDocument/hover", at(s.uri("romsum.asm"), 23, 9));
    EXPECT_EQ(clr["result"]["contents"]["value"],
              "**clr**, extended addressing\n\nAddress $E003, bytes `7F 00 00`, 6 cycles\n");
    // A comment line has nothing to tell.
    EXPECT_EQ(s.client.request("textDocument/hover", at(s.uri("romsum.asm"), 2, 0))["result"],
              nullptr);
}

TEST(LanguageServer, ListsTheDocumentsSymbols) {
    two_sources s;
    json found = s.client.request("textDocument/documentSymbol",
                                  {{"textDocument", {{"uri", s.uri("romsum.asm")}}}})["result"];
    struct row {
        const char *name;
        const char *value;
        int kind; // 12 a label of code, 13 of data, 14 an equate
        int line;
    };
    // The rows follow the source, and the loop pairs them by index. rom_lo and start have the same
    // value, $E000, but one is an equate and the other a label of code, so the kind cannot come
    // from the value.
    const row expected[] = {{.name = "acia_ctl", .value = "$8000", .kind = 14, .line = 9},
                            {.name = "acia_dat", .value = "$8001", .kind = 14, .line = 10},
                            {.name = "tdre", .value = "$0002", .kind = 14, .line = 11},
                            {.name = "rom_lo", .value = "$E000", .kind = 14, .line = 12},
                            {.name = "stack", .value = "$03FF", .kind = 14, .line = 13},
                            {.name = "sum", .value = "$0000", .kind = 13, .line = 16},
                            {.name = "start", .value = "$E000", .kind = 12, .line = 22},
                            {.name = "loop", .value = "$E009", .kind = 12, .line = 25},
                            {.name = "done", .value = "$E01A", .kind = 12, .line = 33}};
    // A wrong count has to end the test before the loop indexes found.
    ASSERT_EQ(found.size(), std::size(expected)) << found.dump();
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(found[i]["name"], expected[i].name);
        EXPECT_EQ(found[i]["detail"], expected[i].value) << expected[i].name;
        EXPECT_EQ(found[i]["kind"], expected[i].kind) << expected[i].name;
        // The selection range is just the name, so its end is the name's length: 8 for acia_ctl.
        EXPECT_EQ(found[i]["selectionRange"],
                  range(expected[i].line, 0, static_cast<int>(std::strlen(expected[i].name))));
        // The end of the full range is left open here; its start has to be that of the name.
        EXPECT_EQ(found[i]["range"]["start"], position(expected[i].line, 0));
    }
}

// An edited buffer counts, not the file on disk: two lines more above
// put_hex move its definition.
TEST(LanguageServer, PrefersUnsavedBuffersToFilesOnDisk) {
    two_sources s;
    s.client.notify("textDocument/didOpen",
                    opened(s.uri("hexout.asm"), "* new\n* lines\n" + example("hexout.asm")));
    EXPECT_EQ(diagnostics_for(s.client, s.uri("hexout.asm")), json::array());
    json found = s.client.request("textDocument/definition", at(s.uri("romsum.asm"), 31, 18));
    // The client has opened the file by now, so the answer must carry the client's own URI,
    // compared here without file_of.
    EXPECT_EQ(found["result"]["uri"], s.uri("hexout.asm"));
    EXPECT_EQ(found["result"]["range"], range(8, 0, 7));

    // The whole buffer is now this one line. "put_hex " takes 8 columns, so bogus covers 8 to 13,
    // and the error belongs to hexout.asm although romsum.asm is the first source.
    s.client.notify("textDocument/didChange", changed(s.uri("hexout.asm"), 2, "put_hex bogus\n"));
    EXPECT_EQ(diagnostics_for(s.client, s.uri("hexout.asm")),
              json::array({diagnostic(0, 8, 13, 1, "Unrecognized Mnemonic")}));
}

// A document and the file it includes are one program: the included file's
// symbols are found from the document, its errors land in it, and its
// unsaved text counts once it is open.
TEST(LanguageServer, FollowsIncludedFiles) {
    session s;
    // The included file has to be on disk at first, because the client opens just main.asm.
    e2e::set_up(s.dir, {.extra = {{"inc/ports.inc", "port    equ     $8000\n"}}});
    s.client.initialize(json::object());
    const std::string main_uri = s.uri("main.asm");
    s.client.notify("textDocument/didOpen", opened(main_uri, "        include inc/ports.inc\n"
                                                             "start   ldaa    port\n"));
    // The including document is published before the file it includes, so the two waits stand in
    // that order.
    EXPECT_EQ(diagnostics_for(s.client, main_uri), json::array());
    EXPECT_EQ(diagnostics_for(s.client, s.uri("inc/ports.inc")), json::array());
    json found = s.client.request("textDocument/definition", at(main_uri, 1, 17));
    EXPECT_EQ(file_of(found["result"]["uri"]), file_of(s.uri("inc/ports.inc")));
    EXPECT_EQ(found["result"]["range"], range(0, 0, 4));
    // port = $8000 needs the extended form: B6 80 00 at $0000.
    EXPECT_EQ(
        s.client.request("textDocument/hover", at(main_uri, 1, 9))["result"]["contents"]["value"],
        "**ldaa**, extended addressing\n\nAddress $0000, bytes `B6 80 00`, 4 cycles\n");

    const std::string inc_uri = s.uri("inc/ports.inc");
    // The buffer differs from the disk in two ways: port fits a byte now, and a second line brings
    // an error. The error shows that the open text is the one assembled.
    s.client.notify("textDocument/didOpen", opened(inc_uri, "port    equ     $80\n"
                                                            "        bogus\n"));
    EXPECT_EQ(diagnostics_for(s.client, inc_uri),
              json::array({diagnostic(1, 8, 13, 1, "Unrecognized Mnemonic")}));
    // The bad line goes but the new value stays, so the program assembles again with port at $80
    // while the disk still says $8000.
    s.client.notify("textDocument/didChange", changed(inc_uri, 2, "port    equ     $80\n"));
    EXPECT_EQ(diagnostics_for(s.client, inc_uri), json::array());
    // $80 fits a byte now: direct, 96 80.
    EXPECT_EQ(
        s.client.request("textDocument/hover", at(main_uri, 1, 9))["result"]["contents"]["value"],
        "**ldaa**, direct addressing\n\nAddress $0000, bytes `96 80`, 3 cycles\n");
    // Asked from the include file, the answer reaches back into the document that includes it. The
    // request has no context member, and the declaration is not listed.
    json uses = s.client.request("textDocument/references", at(inc_uri, 0, 1))["result"];
    EXPECT_EQ(uses, json::array({{{"uri", main_uri}, {"range", range(1, 16, 20)}}}));
}

// pass 1 meets "later" before its definition and must keep room for a
// 16-bit address: extended B6 00 13 although $13 fits the direct form.
TEST(LanguageServer, HoverTellsWhyAForwardReferenceForcedTheLongForm) {
    session s;
    s.client.initialize(json::object());
    const std::string uri = s.uri("p.asm");
    // The long form decides the addresses: 3 bytes from $10 put later at $13, and its one byte
    // puts the last line at $14.
    s.client.notify("textDocument/didOpen", opened(uri, "        org     $10\n"
                                                        "        ldaa    later\n"
                                                        "later   fcb     1\n"
                                                        "        ldaa    later\n"));
    json forward = s.client.request("textDocument/hover", at(uri, 1, 9));
    EXPECT_EQ(forward["result"]["contents"]["value"],
              "**ldaa**, extended addressing\n\nAddress $0010, bytes `B6 00 13`, 4 cycles\n"
              "\nThe long form: `later` (line 3) is defined after this line, so pass 1 had to "
              "leave room for any value; $13 would have fit the shorter form.\n");
    // The same instruction after the definition: pass 1 knows $13 by now and can take the direct
    // form with its 2 bytes, so no reason is added to the text.
    json backward = s.client.request("textDocument/hover", at(uri, 3, 9));
    EXPECT_EQ(backward["result"]["contents"]["value"],
              "**ldaa**, direct addressing\n\nAddress $0014, bytes `96 13`, 3 cycles\n");
}

// Keeps the server's order, which the test of the option words compares.
std::vector<std::string> labels_of(const json &items) {
    std::vector<std::string> labels;
    for (const json &item : items)
        labels.push_back(item["label"]);
    return labels;
}

bool has(const std::vector<std::string> &labels, const std::string &label) {
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

TEST(LanguageServer, CompletesMnemonicsOptionWordsAndSymbols) {
    session s;
    s.client.initialize(json::object());
    const std::string uri = s.uri("p.asm");
    // The words are left as they stand while someone types, so completion has to work on a source
    // with errors. Each request below points just behind the last character of its line, or into a
    // label.
    s.client.notify("textDocument/didOpen", opened(uri, "count   equ     5\n"
                                                        "start   ld\n"
                                                        "        opt     n\n"
                                                        "        ldaa    c\n"));
    // The result is not needed, but the publication must be taken out of the way: the loop at the
    // end would otherwise read this one as the answer to its first change.
    diagnostics_for(s.client, uri);
    std::vector<std::string> mnemonics =
        labels_of(s.client.request("textDocument/completion", at(uri, 1, 10))["result"]);
    // fcb and opt are offered although ld has been typed: the server does not narrow the list, and
    // directives stand among the mnemonics.
    EXPECT_TRUE(has(mnemonics, "ldaa") && has(mnemonics, "fcb") && has(mnemonics, "opt"));
    EXPECT_FALSE(has(mnemonics, "count"));

    json words = s.client.request("textDocument/completion", at(uri, 2, 17))["result"];
    // The full list in its order is expected, including words that do not begin with the n already
    // typed.
    EXPECT_EQ(labels_of(words),
              (std::vector<std::string>{"l", "nol", "c", "noc", "contc", "s", "cre"}));

    json symbols = s.client.request("textDocument/completion", at(uri, 3, 17))["result"];
    // Both symbols come, start as well as count, although c is typed. The count is asserted
    // because the elements are indexed next.
    ASSERT_EQ(symbols.size(), 2u) << symbols.dump();
    EXPECT_EQ(symbols[0]["label"], "count");
    EXPECT_EQ(symbols[0]["detail"], "$0005");
    EXPECT_EQ(symbols[1]["label"], "start");

    // No completion in a label or a comment.
    EXPECT_EQ(s.client.request("textDocument/completion", at(uri, 0, 3))["result"], json::array());

    // Every option word offered is one that OPT takes.
    for (const json &word : words) {
        // Each word becomes the operand of a one-line program, so a word that OPT refused would
        // show up as a diagnostic. The result is read before the next change, which ties each
        // answer to its word.
        s.client.notify(
            "textDocument/didChange",
            changed(uri, 2, "        opt     " + word["label"].get<std::string>() + "\n"));
        EXPECT_EQ(diagnostics_for(s.client, uri), json::array()) << word["label"];
    }
}

TEST(LanguageServer, AsmBHoversOnItsPredefinedNames) {
    session s("asm-b");
    s.client.initialize(json::object());
    const std::string uri = s.uri("p.asm");
    // The x is at column 17, behind the bracket at 16. The source does not define it, and yet the
    // program must assemble without a message.
    s.client.notify("textDocument/didOpen", opened(uri, "        lda     [x]\n"));
    EXPECT_EQ(diagnostics_for(s.client, uri), json::array());
    json hover = s.client.request("textDocument/hover", at(uri, 0, 17));
    EXPECT_EQ(hover["result"]["contents"]["value"],
              "**x** = $0080 (128)\n\nPredefined by the assembler.");
    // A predefined name has no source line to go to, so the result is null although hover knows
    // its value.
    EXPECT_EQ(s.client.request("textDocument/definition", at(uri, 0, 17))["result"], nullptr);
}

// Leaves out the message, so the wording of an error may change without breaking the tests. The
// reply must hold both id and error, since a const json object may not be indexed with a missing
// key.
json error_of(const json &reply) {
    return {{"id", reply["id"]}, {"code", reply["error"]["code"]}};
}

TEST(LanguageServer, AnswersMalformedAndUnknownRequestsWithProtocolErrors) {
    session s;
    // Before initialize.
    EXPECT_EQ(error_of(s.client.request("textDocument/hover", at(s.uri("p.asm"), 0, 0))),
              (json{{"id", 1}, {"code", -32002}}));
    // The refusal above, -32002 for a server not yet initialized, must not spoil the session:
    // initialize still has to work after it.
    s.client.initialize(json::object());

    // The length is right, 8 bytes for "not json", so the fault is in the body alone and the
    // server can find the start of the next message. No id could be read, so the error carries
    // null.
    s.client.send_bytes("Content-Length: 8\r\n\r\nnot json");
    EXPECT_EQ(error_of(s.client.read_message()), (json{{"id", nullptr}, {"code", -32700}}));
    // A header block without Content-Length gives no body to read. The server has to report it and
    // go on with the next header.
    s.client.send_bytes("Content-Type: text\r\n\r\n");
    EXPECT_EQ(error_of(s.client.read_message()), (json{{"id", nullptr}, {"code", -32700}}));
    // The ids from 40 up are set by hand, well away from the client's own numbering, which began
    // at 1. This message has no method and is an invalid request, -32600.
    s.client.send({{"jsonrpc", "2.0"}, {"id", 40}, {"params", json::object()}});
    EXPECT_EQ(error_of(s.client.response(40)), (json{{"id", 40}, {"code", -32600}}));
    s.client.send({{"jsonrpc", "2.0"}, {"id", 41}, {"method", "no/such/method"}});
    EXPECT_EQ(error_of(s.client.response(41)), (json{{"id", 41}, {"code", -32601}}));
    // The method is known but the URI is a number, which makes it a fault of the parameters,
    // -32602.
    s.client.send({{"jsonrpc", "2.0"},
                   {"id", 42},
                   {"method", "textDocument/hover"},
                   {"params", {{"textDocument", {{"uri", 5}}}}}});
    EXPECT_EQ(error_of(s.client.response(42)), (json{{"id", 42}, {"code", -32602}}));
    s.client.send(
        {{"jsonrpc", "2.0"}, {"id", 43}, {"method", "initialize"}, {"params", json::object()}});
    EXPECT_EQ(error_of(s.client.response(43)), (json{{"id", 43}, {"code", -32600}}));
    // An unknown notification gets no answer: the next answer is the next request's.
    s.client.notify("no/such/notification", json::object());
    // Bad parameters in a notification get no error reply either, since there is no id to answer
    // to. The document does not count as opened.
    s.client.notify("textDocument/didOpen", {{"textDocument", 7}});
    json symbols = s.client.request("textDocument/documentSymbol",
                                    {{"textDocument", {{"uri", s.uri("p.asm")}}}});
    // An unopened document has an empty list of symbols, not an error. That this answer comes next
    // also shows that the two notifications stayed unanswered.
    EXPECT_EQ(symbols["result"], json::array());

    // After shutdown the process must stay alive to refuse further requests; exit is what ends it.
    EXPECT_EQ(s.client.request("shutdown", nullptr)["result"], nullptr);
    EXPECT_EQ(error_of(s.client.request("textDocument/hover", at(s.uri("p.asm"), 0, 0)))["code"],
              -32600);
    s.client.notify("exit", nullptr);
    // Status 0 depends on the order shutdown, then exit. The errors earlier in the session do not
    // count against it.
    EXPECT_EQ(s.client.finish(), 0);
}

TEST(LanguageServer, ExitsWithOneWithoutShutdown) {
    session exits;
    exits.client.initialize(json::object());
    // Without a shutdown before it, exit still ends the process, but with status 1.
    exits.client.notify("exit", nullptr);
    EXPECT_EQ(exits.client.finish(), 1);

    session input_ends;
    input_ends.client.initialize(json::object());
    // Here neither shutdown nor exit has been sent when the session is finished, and that must
    // give status 1 too.
    EXPECT_EQ(input_ends.client.finish(), 1);
}

} // namespace
