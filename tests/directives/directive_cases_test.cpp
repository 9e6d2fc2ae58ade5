// The directives end to end: one table of cases per family, each row the
// source, the whole standard output, the object file and the exit status.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e.h"
#include "expect.h"

namespace {

using namespace expect;
using e2e::e2e_case;

const std::string F = "p.asm";

std::string text_of(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

// A run on p.asm made of these lines, with these option words; the rows
// leave out the cross-reference unless they are about it.
e2e::job t(const std::vector<std::string> &lines,
           const std::vector<std::string> &options = {"nocre"}) {
    return {.sources = {{F, text_of(lines)}}, .options = options};
}

// A run on several sources, each given as its name and lines.
e2e::job several(const std::vector<std::pair<std::string, std::vector<std::string>>> &files,
                 const std::vector<std::string> &options = {"nocre"}) {
    e2e::job j{.options = options};
    // The order counts: line numbers run on from one source to the next, and the object is named
    // after the first.
    for (const auto &[name, lines] : files)
        j.sources.push_back({name, text_of(lines)});
    return j;
}

// The output of a run whose pass 1 found no error.
std::string passed(const std::string &pass1, const std::string &pass2, int errors, int warnings) {
    // A warning found in both passes stands in pass1 and in pass2 but counts once in the totals.
    // Inside pass2 a message or note comes before the listed line it is about.
    return pass1 + assembling(F) + pass2 + counts(errors, warnings);
}

// The output of a run that stopped after pass 1.
std::string stopped(const std::string &pass1, int errors, int warnings) {
    // There is no heading and no listing, because errors in pass 1 keep pass 2 from running. The
    // rows that use this give the number of errors as the status, warnings not included, and name
    // no object.
    return pass1 + counts(errors, warnings);
}

// One fixture serves all the tables below; the INSTANTIATE lines at the end give it its rows.
class DirectiveFamily : public testing::TestWithParam<e2e_case> {};

TEST_P(DirectiveFamily, Assembles) {
    e2e::check(GetParam());
}

// GoogleTest wants these names unique within a table and free of blanks and punctuation, hence the
// run-together row names.
std::string case_name(const testing::TestParamInfo<e2e_case> &info) {
    return info.param.name;
}

// Both ends are included: counting(0, 69) gives 70 bytes, six more than a listing shows.
bytes counting(int from, int to) {
    bytes b;
    for (int v = from; v <= to; ++v)
        b.push_back(v);
    return b;
}

std::string fcb_of(const bytes &values) {
    std::string text = " fcb ";
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + std::to_string(values[i]);
    return text;
}

// fcb keeps the low byte of a value: in the truncation row 256 and <256 both leave 0, -32768 is
// $8000 and leaves 0, and $ff80 leaves 80, with one warning for the line in each pass. In fdb a <
// changes nothing, as <300 is still 01 2C. With nol the warning appears ahead of the heading alone
// and the total stays 0.
std::vector<e2e_case> data_cases() {
    const bytes seventy = counting(0, 69);
    // An fcc string ends at the next copy of its first character, digits, periods and letters
    // included: 9x9 gives 78, .A.B gives 41 and drops the B, and abc stays open for want of a
    // second a. A semicolon inside a string is text, but in first place it starts a comment. In
    // the C++ literals a \x escape swallows any hex digits behind it, so another character has to
    // follow. The seven-byte record sums to 0A plus 1 to 7, 26 in hex, with the complement D9.
    return {
        {.name = "FcbList",
         .run = t({" fcb 1,2,3"}),
         .out = passed("", list(1, 0, {1, 2, 3}, " fcb 1,2,3"), 0, 0),
         .files = {{"p.s19", s1(0, {1, 2, 3}) + s9(0)}}},
        {.name = "FcbBlankEndsTheList",
         .run = t({" fcb 1 ,2"}),
         .out = passed("", list(1, 0, {1}, " fcb 1 ,2"), 0, 0),
         .files = {{"p.s19", s1(0, {1}) + s9(0)}}},
        {.name = "FcbLabelNamesFirstByte",
         .run = t({" org $20", "tab fcb 1, 2", " fdb tab"}),
         .out = passed("",
                       list(1, 0x20, {}, " org $20") + list(2, 0x20, {1, 2}, "tab fcb 1, 2") +
                           list(3, 0x22, {0, 0x20}, " fdb tab"),
                       0, 0),
         .files = {{"p.s19", s1(0x20, {1, 2, 0, 0x20}) + s9(0)}}},
        {.name = "FcbTruncationWarnsWithoutLessThan",
         .run = t({" fcb 256,<256,-1,255,-32768,$ff80"}),
         .out = passed(warning(F, 1, "Value truncated"),
                       warning(F, 1, "Value truncated") + list(1, 0, {0, 0, 0xff, 0xff, 0, 0x80},
                                                               " fcb 256,<256,-1,255,-32768,$ff80"),
                       0, 1),
         .files = {{"p.s19", s1(0, {0, 0, 0xff, 0xff, 0, 0x80}) + s9(0)}}},
        {.name = "FcbTruncationWithListingOff",
         .run = t({" fcb $1ff"}, {"nol", "nocre"}),
         .out = warning(F, 1, "Value truncated") + assembling(F) + counts(0, 0),
         .files = {{"p.s19", s1(0, {0xff}) + s9(0)}}},
        // Columns written out by hand: six bytes, then a continuation line.
        {.name = "FcbSevenBytesContinue",
         .run = t({" fcb 1,2,3,4,5,6,7"}),
         .out = passed("",
                       "0001 0000 01 02 03 04 05 06          fcb 1,2,3,4,5,6,7\n"
                       "          07\n",
                       0, 0),
         .files = {{"p.s19", "S10A000001020304050607D9\r\nS9030000FC\r\n"}}},
        {.name = "FcbOf70BytesLists64WithoutNote",
         .run = t({fcb_of(seventy)}),
         .out = passed("", list(1, 0, seventy, fcb_of(seventy)), 0, 0),
         .files = {{"p.s19", run_of(0, seventy) + s9(0)}}},
        {.name = "FdbWordsHighByteFirst",
         .run = t({" fdb $1234,5,-1,<300"}),
         .out = passed(
             "", list(1, 0, {0x12, 0x34, 0, 5, 0xff, 0xff, 1, 0x2c}, " fdb $1234,5,-1,<300"), 0, 0),
         .files = {{"p.s19", s1(0, {0x12, 0x34, 0, 5, 0xff, 0xff, 1, 0x2c}) + s9(0)}}},
        {.name = "FccKeepsCase",
         .run = t({" fcc /AbC/"}),
         .out = passed("", list(1, 0, {0x41, 0x62, 0x43}, " fcc /AbC/"), 0, 0),
         .files = {{"p.s19", s1(0, {0x41, 0x62, 0x43}) + s9(0)}}},
        {.name = "FccEmptyStringShowsAddress",
         .run = t({" fcb 7", " fcc //"}),
         .out = passed("", list(1, 0, {7}, " fcb 7") + list(2, 1, {}, " fcc //"), 0, 0),
         .files = {{"p.s19", s1(0, {7}) + s9(0)}}},
        {.name = "FccAnyCharacterDelimits",
         .run = t({" fcc \"a;b c\" tail", " fcc 9x9", " fcc .A.B"}),
         .out = passed("",
                       list(1, 0, {0x61, 0x3b, 0x62, 0x20, 0x63}, " fcc \"a;b c\" tail") +
                           list(2, 5, {0x78}, " fcc 9x9") + list(3, 6, {0x41}, " fcc .A.B"),
                       0, 0),
         .files = {{"p.s19", s1(0, {0x61, 0x3b, 0x62, 0x20, 0x63, 0x78, 0x41}) + s9(0)}}},
        {.name = "FccEightBitCharacters",
         .run = t({" fcc /\xe9\xff/"}),
         .out = passed("", list(1, 0, {0xe9, 0xff}, " fcc /\xe9\xff/"), 0, 0),
         .files = {{"p.s19", s1(0, {0xe9, 0xff}) + s9(0)}}},
        {.name = "FccLetterDelimiterLeftOpen",
         .run = t({" fcc abc"}),
         .out = stopped(error(F, 1, "Missing Delimiter"), 1, 0),
         .status = 1},
        {.name = "FccStringNotClosed",
         .run = t({" fcc /abc"}),
         .out = stopped(error(F, 1, "Missing Delimiter"), 1, 0),
         .status = 1},
        {.name = "FccWithoutCharacters",
         .run = t({" fcc", " fcc ; comment"}),
         .out = stopped(
             error(F, 1, "No characters specified") + error(F, 2, "No characters specified"), 2, 0),
         .status = 2},
        {.name = "DirectiveNamesInAnyCase",
         .run = t({" FCB 1", " Fcb 2", " fCc /x/", " FDB 3"}),
         .out = passed("",
                       list(1, 0, {1}, " FCB 1") + list(2, 1, {2}, " Fcb 2") +
                           list(3, 2, {0x78}, " fCc /x/") + list(4, 3, {0, 3}, " FDB 3"),
                       0, 0),
         .files = {{"p.s19", s1(0, {1, 2, 0x78, 0, 3}) + s9(0)}}},
    };
}

// Expected when zmb, bsz or fill puts out 65 or 100 bytes with the listing on; 64 bytes give none.
// fcb has no such note, as its row of 70 bytes shows.
const std::string many = "Many bytes; listing abbreviated";

// rmb moves the location without writing, so the bytes behind it start a new record: in the first
// row buf is 1 and the next byte lands at 3. The count may be negative and the location has 16
// bits: $10 with -8 gives 8, and $fff1 + $20 is $10011, which leaves $0011. The line lists the
// address before the move.
std::vector<e2e_case> space_cases() {
    return {
        {.name = "RmbGapEndsTheRecord",
         .run = t({" fcb 1", "buf rmb 2", " fcb 2", " fdb buf"}),
         .out = passed("",
                       list(1, 0, {1}, " fcb 1") + list(2, 1, {}, "buf rmb 2") +
                           list(3, 3, {2}, " fcb 2") + list(4, 4, {0, 1}, " fdb buf"),
                       0, 0),
         .files = {{"p.s19", s1(0, {1}) + s1(3, {2, 0, 1}) + s9(0)}}},
        {.name = "RmbNegativeMovesBack",
         .run = t({" org $10", " rmb -8", " fcb 7"}),
         .out = passed("",
                       list(1, 0x10, {}, " org $10") + list(2, 0x10, {}, " rmb -8") +
                           list(3, 8, {7}, " fcb 7"),
                       0, 0),
         .files = {{"p.s19", s1(8, {7}) + s9(0)}}},
        {.name = "RmbWrapsTheLocation",
         .run = t({" org $fff0", " fcb 1", " rmb $20", " fcb 5"}),
         .out = passed("",
                       list(1, 0xfff0, {}, " org $fff0") + list(2, 0xfff0, {1}, " fcb 1") +
                           list(3, 0xfff1, {}, " rmb $20") + list(4, 0x11, {5}, " fcb 5"),
                       0, 0),
         .files = {{"p.s19", s1(0xfff0, {1}) + s1(0x11, {5}) + s9(0)}}},
        {.name = "ZmbAndBsz",
         .run = t({" zmb 0", " zmb 3", " bsz 2"}),
         .out = passed("",
                       list(1, 0, {}, " zmb 0") + list(2, 0, {0, 0, 0}, " zmb 3") +
                           list(3, 3, {0, 0}, " bsz 2"),
                       0, 0),
         .files = {{"p.s19", s1(0, {0, 0, 0, 0, 0}) + s9(0)}}},
        {.name = "Zmb64WithoutNote",
         .run = t({" zmb 64"}),
         .out = passed("", list(1, 0, repeat(0, 64), " zmb 64"), 0, 0),
         .files = {{"p.s19", run_of(0, repeat(0, 64)) + s9(0)}}},
        {.name = "Zmb100NoteAndListingCap",
         .run = t({" zmb 100"}),
         .out = passed("", note(1, many) + list(1, 0, repeat(0, 100), " zmb 100"), 0, 0),
         .files = {{"p.s19", run_of(0, repeat(0, 100)) + s9(0)}}},
        {.name = "BszNoteOnlyWithListingOn",
         .run = t({" opt nol", " bsz 65", " opt l"}),
         .out = passed("", list(3, no_address, {}, " opt l"), 0, 0),
         .files = {{"p.s19", run_of(0, repeat(0, 65)) + s9(0)}}},
        {.name = "FillValueAndCount",
         .run = t({" fill $ff,3", " fill $1234, 2", " fill 'A,1", " fill 7,0"}),
         .out = passed(warning(F, 2, "Value truncated"),
                       list(1, 0, {0xff, 0xff, 0xff}, " fill $ff,3") +
                           warning(F, 2, "Value truncated") +
                           list(2, 3, {0x34, 0x34}, " fill $1234, 2") +
                           list(3, 5, {0x41}, " fill 'A,1") + list(4, 6, {}, " fill 7,0"),
                       0, 1),
         .files = {{"p.s19", s1(0, {0xff, 0xff, 0xff, 0x34, 0x34, 0x41}) + s9(0)}}},
        {.name = "FillOver64GivesTheNote",
         .run = t({" fill $e5,65"}),
         .out = passed("", note(1, many) + list(1, 0, repeat(0xe5, 65), " fill $e5,65"), 0, 0),
         .files = {{"p.s19", run_of(0, repeat(0xe5, 65)) + s9(0)}}},
        {.name = "NoteCitesTheLineOverAllFiles",
         .run = several({{"a.asm", {" nop"}}, {"b.asm", {" zmb 65"}}}),
         .out = assembling("a.asm") + list(1, 0, {1}, " nop") + assembling("b.asm") +
                note(2, many) + list(2, 1, repeat(0, 65), " zmb 65") + counts(0, 0),
         .files = {{"a.s19", s1(0, {1}) + run_of(1, repeat(0, 65)) + s9(0)}}},
        {.name = "FillWithoutComma",
         .run = t({" fill $ff 3"}),
         .out = stopped(error(F, 1, "Missing comma in fill statement"), 1, 0),
         .status = 1},
    };
}

// A label on org gets the location before the move, though the line lists the one after it: behind
// one byte old is 1, so fdb old puts 00 01 at $1000. equ lists its value where other lines have an
// address, and * in it is the current location.
std::vector<e2e_case> origin_cases() {
    // Records follow the source, not the addresses, and two orgs in a row leave no empty record.
    // $10005 is cut to 16 bits and gives 5. In "a equ b" the symbol b is still unknown in pass 1
    // and is 5 in pass 2, and the change is a Phasing Error; b-b comes to 0 both times and passes.
    return {
        {.name = "OrgLabelNamesOldLocation",
         .run = t({" fcb 1", "old org $1000", " fdb old"}),
         .out = passed("",
                       list(1, 0, {1}, " fcb 1") + list(2, 0x1000, {}, "old org $1000") +
                           list(3, 0x1000, {0, 1}, " fdb old"),
                       0, 0),
         .files = {{"p.s19", s1(0, {1}) + s1(0x1000, {0, 1}) + s9(0)}}},
        {.name = "OrgTwiceWritesNoEmptyRecord",
         .run = t({" org $100", " org $200", " fcb 2"}),
         .out = passed("",
                       list(1, 0x100, {}, " org $100") + list(2, 0x200, {}, " org $200") +
                           list(3, 0x200, {2}, " fcb 2"),
                       0, 0),
         .files = {{"p.s19", s1(0x200, {2}) + s9(0)}}},
        {.name = "OrgBackwardsKeepsSourceOrder",
         .run = t({" org $200", " fcb 1", " org $100", " fcb 2"}),
         .out = passed("",
                       list(1, 0x200, {}, " org $200") + list(2, 0x200, {1}, " fcb 1") +
                           list(3, 0x100, {}, " org $100") + list(4, 0x100, {2}, " fcb 2"),
                       0, 0),
         .files = {{"p.s19", s1(0x200, {1}) + s1(0x100, {2}) + s9(0)}}},
        {.name = "OrgValueWraps",
         .run = t({" org $10005", " fcb 1"}),
         .out = passed("", list(1, 5, {}, " org $10005") + list(2, 5, {1}, " fcb 1"), 0, 0),
         .files = {{"p.s19", s1(5, {1}) + s9(0)}}},
        {.name = "EquShowsItsValue",
         .run = t({"port equ $8000", " org $10", "here equ *", " fdb port,here"}),
         .out = passed("",
                       list(1, 0x8000, {}, "port equ $8000") + list(2, 0x10, {}, " org $10") +
                           list(3, 0x10, {}, "here equ *") +
                           list(4, 0x10, {0x80, 0, 0, 0x10}, " fdb port,here"),
                       0, 0),
         .files = {{"p.s19", s1(0x10, {0x80, 0, 0, 0x10}) + s9(0)}}},
        {.name = "EquRequiresLabel",
         .run = t({" equ 5"}),
         .out = stopped(error(F, 1, "EQU requires label"), 1, 0),
         .status = 1},
        {.name = "EquOnLaterSymbolIsAPhasingError",
         .run = t({"a equ b", "b equ 5"}),
         .out = assembling(F) + error(F, 1, "Phasing Error") + list(1, 5, {}, "a equ b") +
                list(2, 5, {}, "b equ 5") + counts(1, 0),
         .status = 1},
        {.name = "EquOnLaterSymbolThatAgrees",
         .run = t({"a equ b-b", "b equ 5", " fdb a"}),
         .out = passed("",
                       list(1, 0, {}, "a equ b-b") + list(2, 5, {}, "b equ 5") +
                           list(3, 0, {0, 0}, " fdb a"),
                       0, 0),
         .files = {{"p.s19", s1(0, {0, 0}) + s9(0)}}},
    };
}

// The same text stands for an unknown item and an empty one. " opt l," gets it for the nothing
// after its comma, and " opt x,nocre,s,y" gets it three times, s being a known item.
const std::string opt_error = "Unrecognized or missing OPT";
// A row of the symbol table: the name filled up to 17 columns, then the value, 0 because lab
// stands on the first nop.
const std::string lab_symbol = "lab" + std::string(14, ' ') + "0000";

// The last l or nol that pass 1 reads sets how pass 2 begins. So in the NOL,S row even the first
// line is missing, and in the row that ends with nol nothing shows before opt l. The item s prints
// the symbol table; cre prints it with line numbers, those of uses above the OPT line included. A
// blank ends the list, which makes ",s" behind it a comment.
std::vector<e2e_case> option_cases() {
    // c starts a cycle sum at 0, noc prints and stops it, and contc goes on from the old sum. In
    // the long row nop 2 and ldaa 3 make 5, the nop under noc is not counted, contc and a nop make
    // 7, and a new c leaves 2 for ldaa #1. "noc,nol" still prints its total, as the listing was on
    // when noc was met. noc prints nothing for a sum of 0 or with the listing off, but the total
    // at the end of the run comes even then.
    return {
        {.name = "OptUpperCaseKeywords",
         .run = t({"lab nop", " OPT NOL,S"}),
         .out = passed("", "\f\n" + lab_symbol + "\n", 0, 0),
         .files = {{"p.s19", s1(0, {1}) + s9(0)}}},
        {.name = "OptListOfTwo",
         .run = t({"lab nop", " opt l,s"}),
         .out = passed("",
                       list(1, 0, {1}, "lab nop") + list(2, no_address, {}, " opt l,s") + "\f\n" +
                           lab_symbol + "\n",
                       0, 0),
         .files = {{"p.s19", s1(0, {1}) + s9(0)}}},
        {.name = "OptBlankEndsTheList",
         .run = t({"lab nop", " opt l ,s"}),
         .out = passed("", list(1, 0, {1}, "lab nop") + list(2, no_address, {}, " opt l ,s"), 0, 0),
         .files = {{"p.s19", s1(0, {1}) + s9(0)}}},
        {.name = "OptCreTurnsTheCrossReferenceOn",
         .run = t({"lab nop", " opt cre", " fdb lab"}),
         .out = passed("",
                       list(1, 0, {1}, "lab nop") + list(2, no_address, {}, " opt cre") +
                           list(3, 1, {0, 0}, " fdb lab") + "\f\n" + lab_symbol + " *0001 0003 \n",
                       0, 0),
         .files = {{"p.s19", s1(0, {1, 0, 0}) + s9(0)}}},
        {.name = "OptCreLateStillShowsTheUsesBeforeIt",
         .run = t({"lab nop", " fdb lab", " opt cre"}),
         .out = passed("",
                       list(1, 0, {1}, "lab nop") + list(2, 1, {0, 0}, " fdb lab") +
                           list(3, no_address, {}, " opt cre") + "\f\n" + lab_symbol +
                           " *0001 0002 \n",
                       0, 0),
         .files = {{"p.s19", s1(0, {1, 0, 0}) + s9(0)}}},
        {.name = "OptErrorsOnePerItem",
         .run = t({" opt l2", " opt", " opt l,", " opt x,nocre,s,y"}),
         .out =
             stopped(error(F, 1, opt_error) + error(F, 2, opt_error) + error(F, 3, opt_error) +
                         error(F, 4, opt_error) + error(F, 4, opt_error) + error(F, 4, opt_error),
                     6, 0),
         .status = 6},
        {.name = "OptLastOneDecidesHowPass2Starts",
         .run = t({" nop", " opt nol", " nop", " opt l", " nop", " opt nol"}),
         .out = passed("", list(4, no_address, {}, " opt l") + list(5, 2, {1}, " nop"), 0, 0),
         .files = {{"p.s19", s1(0, {1, 1, 1}) + s9(0)}}},
        {.name = "OptCycleTotalsMidListing",
         .run = t({" opt c", " nop", " ldaa $10", " opt noc", " nop", " opt contc", " nop",
                   " opt noc,nol", " nop", " opt l", " opt c", " ldaa #1"}),
         .out = passed("",
                       list(1, no_address, {}, " opt c") + list(2, 0, {1}, " nop", 2) +
                           list(3, 1, {0x96, 0x10}, " ldaa $10", 3) +
                           list(4, no_address, {}, " opt noc") + cycles_counted(5) +
                           list(5, 3, {1}, " nop") + list(6, no_address, {}, " opt contc") +
                           list(7, 4, {1}, " nop", 2) + cycles_counted(7) +
                           list(10, no_address, {}, " opt l") + list(11, no_address, {}, " opt c") +
                           list(12, 6, {0x86, 1}, " ldaa #1", 2) + cycles_counted(2),
                       0, 0),
         .files = {{"p.s19", s1(0, {1, 0x96, 0x10, 1, 1, 1, 0x86, 1}) + s9(0)}}},
        {.name = "OptNocWithListingOffPrintsNoTotal",
         .run = t({" opt nol", " opt c", " nop", " opt noc", " opt l", " nop"}),
         .out = passed("", list(5, no_address, {}, " opt l") + list(6, 1, {1}, " nop"), 0, 0),
         .files = {{"p.s19", s1(0, {1, 1}) + s9(0)}}},
        {.name = "OptNocPrintsNoTotalOfZero",
         .run = t({" opt c,noc"}),
         .out = passed("", list(1, no_address, {}, " opt c,noc"), 0, 0),
         .files = {{"p.s19", s9(0)}}},
        {.name = "OptCToTheEndPrintsTheTotalWithListingOff",
         .run = t({" opt c,nol", " nop", " ldx #1"}),
         .out = passed("", cycles_counted(5), 0, 0),
         .files = {{"p.s19", s1(0, {1, 0xce, 0, 1}) + s9(0)}}},
    };
}

// The first header says page 2, and the directive's own line is not listed. A page met with the
// listing off takes no number, so in that row the second page line gives page 2. A label on pag
// still gets the location: pg is 2 after two nops.
std::vector<e2e_case> page_cases() {
    // With 48 characters the name is wider than its 40 columns, so the header adds no filling and
    // the five blanks follow it directly.
    const std::string long_name = "source_file_with_a_rather_long_name_for_page.asm";
    // Numbering runs on from a.asm to b.asm, and a header names the file its page line stands in.
    // The two nops lie at 0 and 1, yet the change of file puts them in separate records. nam,
    // name, spc and ttl are listed without an address and take no bytes; their labels still get
    // the location, so nam and t are both $40.
    return {
        // The first header written out by hand: name in 40 columns, 5 blanks.
        {.name = "PageHeadersStartAtPage2",
         .run = t({" nop", " page", " nop", "pg pag", " fdb pg"}),
         .out = passed("",
                       list(1, 0, {1}, " nop") + "\f\np.asm" + std::string(35, ' ') +
                           "     page   2\n" + list(3, 1, {1}, " nop") + page_header(F, 3) +
                           list(5, 2, {0, 2}, " fdb pg"),
                       0, 0),
         .files = {{"p.s19", s1(0, {1, 1, 0, 2}) + s9(0)}}},
        {.name = "PageWithListingOffPrintsNothing",
         .run = t({" opt nol", " page", " opt l", " page", " nop"}),
         .out = passed(
             "", list(3, no_address, {}, " opt l") + page_header(F, 2) + list(5, 0, {1}, " nop"), 0,
             0),
         .files = {{"p.s19", s1(0, {1}) + s9(0)}}},
        {.name = "PageNumbersRunAcrossFiles",
         .run = several({{"a.asm", {" page", " nop"}}, {"b.asm", {" pag", " nop"}}}),
         .out = assembling("a.asm") + page_header("a.asm", 2) + list(2, 0, {1}, " nop") +
                assembling("b.asm") + page_header("b.asm", 3) + list(4, 1, {1}, " nop") +
                counts(0, 0),
         .files = {{"a.s19", s1(0, {1}) + s1(1, {1}) + s9(0)}}},
        {.name = "PageHeaderKeepsALongNameWhole",
         .run = several({{long_name, {" page"}}}),
         .out = assembling(long_name) + "\f\n" + long_name + "     page   2\n" + counts(0, 0),
         .files = {{"source_file_with_a_rather_long_name_for_page.s19", s9(0)}}},
        {.name = "TitleDirectivesShowNothing",
         .run = t(
             {" org $40", "nam nam prog", " name x y z", " spc 3", "t ttl A Title", " fdb nam,t"}),
         .out =
             passed("",
                    list(1, 0x40, {}, " org $40") + list(2, no_address, {}, "nam nam prog") +
                        list(3, no_address, {}, " name x y z") + list(4, no_address, {}, " spc 3") +
                        list(5, no_address, {}, "t ttl A Title") +
                        list(6, 0x40, {0, 0x40, 0, 0x40}, " fdb nam,t"),
                    0, 0),
         .files = {{"p.s19", s1(0x40, {0, 0x40, 0, 0x40}) + s9(0)}}},
    };
}

// END stops its own file, and the lines behind it get no number: fcb 9 is not read, so the first
// line of u.asm is 3. The operand becomes the address in the S9 record; for $0100 the sum 03+01+00
// is 04, with the complement FB. Without an operand the address is 0.
std::vector<e2e_case> end_cases() {
    // The operand may name a symbol of a later file, and an unknown one is not reported until pass
    // 2. A second file may repeat the same entry at the cost of a warning, printed in both passes
    // and counted once, while start+1 against start is an error in pass 1. "[go]" is neither an
    // operand nor a proper comment, so it draws an error and a warning.
    return {
        // Records worked out by hand.
        {.name = "EndSetsTheEntryPoint",
         .run = t({" org $100", "start nop", " end start ; go"}),
         .out = passed("",
                       list(1, 0x100, {}, " org $100") + list(2, 0x100, {1}, "start nop") +
                           list(3, 0x101, {}, " end start ; go"),
                       0, 0),
         .files = {{"p.s19", "S104010001F9\r\nS9030100FB\r\n"}}},
        {.name = "EndWithCommentSetsNone",
         .run = t({" nop", " end ; done", " this line is never read"}),
         .out = passed("", list(1, 0, {1}, " nop") + list(2, 1, {}, " end ; done"), 0, 0),
         .files = {{"p.s19", "S104000001FA\r\nS9030000FC\r\n"}}},
        {.name = "EndInFirstOfTwoFiles",
         .run = several({{F, {" nop", "fin end", " fcb 9"}}, {"u.asm", {" fdb fin"}}}),
         .out = assembling(F) + list(1, 0, {1}, " nop") + list(2, 1, {}, "fin end") +
                assembling("u.asm") + list(3, 1, {0, 1}, " fdb fin") + counts(0, 0),
         .files = {{"p.s19", s1(0, {1}) + s1(1, {0, 1}) + s9(0)}}},
        {.name = "EndWithAnUnknownWord",
         .run = t({" end nosuch"}),
         .out = assembling(F) + error(F, 1, "symbol Undefined on pass 2") +
                list(1, 0, {}, " end nosuch") + counts(1, 0),
         .status = 1},
        {.name = "EndCommentWithoutSemicolon",
         .run = t({" end [go]"}),
         .out = stopped(error(F, 1, "Missing or unidentifiable operand ") +
                            warning(F, 1, "Comments following END should start with semicolon"),
                        1, 1),
         .status = 1},
        {.name = "EndEntryPointDefinedLater",
         .run = several({{"a.asm", {" end start"}}, {"b.asm", {" org $300", "start nop"}}}),
         .out = assembling("a.asm") + list(1, 0, {}, " end start") + assembling("b.asm") +
                list(2, 0x300, {}, " org $300") + list(3, 0x300, {1}, "start nop") + counts(0, 0),
         .files = {{"a.s19", "S104030001F7\r\nS9030300F9\r\n"}}},
        {.name = "EndSameEntryInTwoFiles",
         .run = several({{"a.asm", {" org $e000", "start nop", " end start"}},
                         {"b.asm", {" nop", " end start"}}}),
         .out = warning("b.asm", 2, "Entry point already specified") + assembling("a.asm") +
                list(1, 0xe000, {}, " org $e000") + list(2, 0xe000, {1}, "start nop") +
                list(3, 0xe001, {}, " end start") + assembling("b.asm") +
                list(4, 0xe001, {1}, " nop") +
                warning("b.asm", 2, "Entry point already specified") +
                list(5, 0xe002, {}, " end start") + counts(0, 1),
         .files = {{"a.s19", "S104E000011A\r\nS104E0010119\r\nS903E0001C\r\n"}}},
        {.name = "EndDifferentEntryInTwoFiles",
         .run = several({{"a.asm", {"start nop", " end start"}}, {"b.asm", {" end start+1"}}}),
         .out = stopped(error("b.asm", 1, "Entry point redefined"), 1, 0),
         .status = 1},
    };
}

// Pass 1 has to let an unknown name through, as it may be defined further down.
const std::string undefined = "symbol Undefined on pass 2";
const std::string by_zero = "Division by zero";

// Errors that only pass 2 sees: the items still take their bytes, so the
// labels behind them agree with pass 1 (no Phasing Error).
std::vector<e2e_case> pass2_error_cases() {
    // An undefined symbol and a division by zero both count as 0. So fcb 1,undef,3 still takes
    // three bytes, fdb undef,2 four and fill undef,2 two, which puts fcc at 9 and after at 10.
    // 2/0+1 is 1, so rmb moves from 2 to 3 and next is 3, while zmb 4/0 writes nothing. An
    // undefined org goes to 0, where here then stands.
    return {
        {.name = "UndefinedSymbolsInDataItems",
         .run = t({" fcb 1,undef,3", " fdb undef,2", " fill undef,2", " fcc /z/", "after nop",
                   " fdb after"}),
         .out = assembling(F) + error(F, 1, undefined) + list(1, 0, {1, 0, 3}, " fcb 1,undef,3") +
                error(F, 2, undefined) + list(2, 3, {0, 0, 0, 2}, " fdb undef,2") +
                error(F, 3, undefined) + list(3, 7, {0, 0}, " fill undef,2") +
                list(4, 9, {0x7a}, " fcc /z/") + list(5, 10, {1}, "after nop") +
                list(6, 11, {0, 10}, " fdb after") + counts(3, 0),
         .status = 3},
        {.name = "DivisionByZeroInItemsAndCounts",
         .run = t({" fcb 1/0,2", " zmb 4/0", " rmb 2/0+1", "next fcb 3", " fdb next"}),
         .out = assembling(F) + error(F, 1, by_zero) + list(1, 0, {0, 2}, " fcb 1/0,2") +
                error(F, 2, by_zero) + list(2, 2, {}, " zmb 4/0") + error(F, 3, by_zero) +
                list(3, 2, {}, " rmb 2/0+1") + list(4, 3, {3}, "next fcb 3") +
                list(5, 4, {0, 3}, " fdb next") + counts(3, 0),
         .status = 3},
        {.name = "UndefinedCountsAndOrigin",
         .run = t({" org $10", " zmb undef", " rmb undef", " org undef", "here nop", " fdb here"}),
         .out = assembling(F) + list(1, 0x10, {}, " org $10") + error(F, 2, undefined) +
                list(2, 0x10, {}, " zmb undef") + error(F, 3, undefined) +
                list(3, 0x10, {}, " rmb undef") + error(F, 4, undefined) +
                list(4, 0, {}, " org undef") + list(5, 0, {1}, "here nop") +
                list(6, 1, {0, 0}, " fdb here") + counts(3, 0),
         .status = 3},
    };
}

// The blank at the end belongs to the message.
const std::string missing = "Missing or unidentifiable operand ";
const std::string improper = "Improper character in expression";
const std::string unbalanced = "Unbalanced parentheses";
const std::string end_comment = "Comments following END should start with semicolon";

// Holds counts that run to the end of the address space, and operands that are missing or
// malformed. Pass 1 goes on after an error, so one run can gather a mistake from each of its
// lines.
std::vector<e2e_case> bad_input_cases() {
    // 65535 zeros and a 1 make 65536 bytes, the whole address space, with the 1 at $ffff.
    bytes whole = repeat(0, 65535);
    whole.push_back(1);
    // Filling 65535 bytes from 1 ends at $ffff: 65504 of them reach $ffe0, the other 31 make a
    // shorter record from $ffe1, and the next byte goes to 0. Twelve lines without operands give
    // 13 errors, since a bare fill lacks both value and comma, while "fill 1," lacks a count
    // alone. The eight malformed lines give nine, as " opt ," has an empty item on either side of
    // its comma.
    return {
        // A count of $ffff is -1 as a signed number: no note, 65535 bytes.
        {.name = "ZmbFfffFillsAllMemory",
         .run = t({" zmb $ffff", " fcb 1"}),
         .out = passed("", list(1, 0, repeat(0, 64), " zmb $ffff") + list(2, 0xffff, {1}, " fcb 1"),
                       0, 0),
         .files = {{"p.s19", run_of(0, whole) + s9(0)}}},
        // The record waiting at $ffff is written before the counter wraps.
        {.name = "Fill65535WrapsPastFfff",
         .run = t({" org 1", " fill $aa,65535", " fcb 2"}),
         .out = passed("",
                       list(1, 1, {}, " org 1") + list(2, 1, repeat(0xaa, 64), " fill $aa,65535") +
                           list(3, 0, {2}, " fcb 2"),
                       0, 0),
         .files = {{"p.s19", run_of(1, repeat(0xaa, 65504)) + s1(0xffe1, repeat(0xaa, 31)) +
                                 s1(0, {2}) + s9(0)}}},
        {.name = "MissingOperands",
         .run = t({" rmb", " org", " zmb", " bsz", " fill", " fill 1,", " fcb", " fdb", " fcc",
                   "x equ", " equ 1", " end ,"}),
         .out = stopped(error(F, 1, missing) + error(F, 2, missing) + error(F, 3, missing) +
                            error(F, 4, missing) + error(F, 5, missing) +
                            error(F, 5, "Missing comma in fill statement") + error(F, 6, missing) +
                            error(F, 7, missing) + error(F, 8, missing) +
                            error(F, 9, "No characters specified") + error(F, 10, missing) +
                            error(F, 11, "EQU requires label") + error(F, 12, missing) +
                            warning(F, 12, end_comment),
                        13, 1),
         .status = 13},
        {.name = "MalformedOperands",
         .run = t({" rmb 1x", " org $1g", " zmb 3)", " fill 1,2)", " fcb 1x,2", " fdb 'a'b",
                   " opt ,", " end 5x"}),
         .out =
             stopped(error(F, 1, improper) + error(F, 2, improper) + error(F, 3, unbalanced) +
                         error(F, 4, unbalanced) + error(F, 5, improper) + error(F, 6, improper) +
                         error(F, 7, opt_error) + error(F, 7, opt_error) + error(F, 8, improper) +
                         warning(F, 8, end_comment),
                     9, 1),
         .status = 9},
    };
}

// The first argument goes in front of the test's name, as in
// Data/DirectiveFamily.Assembles/FcbList, and keeps the tables apart. A new table needs a line of
// its own here, or its rows are not run.
INSTANTIATE_TEST_SUITE_P(Data, DirectiveFamily, testing::ValuesIn(data_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Space, DirectiveFamily, testing::ValuesIn(space_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(OriginAndEquates, DirectiveFamily, testing::ValuesIn(origin_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(Options, DirectiveFamily, testing::ValuesIn(option_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Pages, DirectiveFamily, testing::ValuesIn(page_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(End, DirectiveFamily, testing::ValuesIn(end_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(PassTwoErrors, DirectiveFamily, testing::ValuesIn(pass2_error_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(BadInput, DirectiveFamily, testing::ValuesIn(bad_input_cases()),
                         case_name);

} // namespace
