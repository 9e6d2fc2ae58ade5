// The directives end to end: one table of cases per family, each row the
// source, the whole standard output, the object file and the exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expect.h"
#include "harness.h"

namespace {

using expect::assembling;
using expect::bytes;
using expect::counts;
using expect::cycles_counted;
using expect::error;
using expect::list;
using expect::no_address;
using expect::note;
using expect::page_header;
using expect::repeat;
using expect::warning;
using srecord::run_of;
using srecord::s1;
using srecord::s9;

struct source_file {
    std::string name;
    std::vector<std::string> lines;
};

struct dir_case {
    std::string name;
    std::vector<source_file> files;
    std::string out;
    std::string object; // the object file of the first source
    int status;
    std::vector<std::string> options{"-", "nocre"};
};

const std::string F = "t.asm";

std::vector<source_file> t(std::vector<std::string> lines) {
    return {{F, std::move(lines)}};
}

// The output of a run whose pass 1 found no error.
std::string passed(const std::string &pass1, const std::string &pass2, int errors, int warnings) {
    return pass1 + assembling(F) + pass2 + counts(errors, warnings);
}

// The output of a run that stopped after pass 1.
std::string stopped(const std::string &pass1, int errors, int warnings) {
    return pass1 + counts(errors, warnings);
}

std::string object_name(const std::string &source) {
    return source.substr(0, source.find('.')) + ".s19";
}

void run_case(const dir_case &c) {
    harness::scratch_dir dir;
    std::vector<std::string> args;
    for (const source_file &f : c.files) {
        std::string text;
        for (const std::string &line : f.lines)
            text += line + "\n";
        dir.write(f.name, text);
        args.push_back(f.name);
    }
    args.insert(args.end(), c.options.begin(), c.options.end());
    harness::run_result r = harness::run(harness::program("asm-a"), args, dir.path());
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(dir.read(object_name(c.files[0].name)), c.object);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, "");
}

std::string case_name(const testing::TestParamInfo<dir_case> &info) {
    return info.param.name;
}

class directive_family : public testing::TestWithParam<dir_case> {};

TEST_P(directive_family, assembles) {
    run_case(GetParam());
}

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

std::vector<dir_case> data_cases() {
    const bytes seventy = counting(0, 69);
    return {
        {"fcb_list", t({" fcb 1,2,3"}), passed("", list(1, 0, {1, 2, 3}, " fcb 1,2,3"), 0, 0),
         s1(0, {1, 2, 3}) + s9(0), 0},
        {"fcb_blank_ends_the_list", t({" fcb 1 ,2"}),
         passed("", list(1, 0, {1}, " fcb 1 ,2"), 0, 0), s1(0, {1}) + s9(0), 0},
        {"fcb_label_names_first_byte", t({" org $20", "tab fcb 1, 2", " fdb tab"}),
         passed("",
                list(1, 0x20, {}, " org $20") + list(2, 0x20, {1, 2}, "tab fcb 1, 2") +
                    list(3, 0x22, {0, 0x20}, " fdb tab"),
                0, 0),
         s1(0x20, {1, 2, 0, 0x20}) + s9(0), 0},
        {"fcb_truncation_warns_without_less_than", t({" fcb 256,<256,-1,255,-32768,$ff80"}),
         passed(warning(F, 1, "Value truncated"),
                warning(F, 1, "Value truncated") +
                    list(1, 0, {0, 0, 0xff, 0xff, 0, 0x80}, " fcb 256,<256,-1,255,-32768,$ff80"),
                0, 1),
         s1(0, {0, 0, 0xff, 0xff, 0, 0x80}) + s9(0), 0},
        {"fcb_truncation_with_listing_off",
         t({" fcb $1ff"}),
         warning(F, 1, "Value truncated") + assembling(F) + counts(0, 0),
         s1(0, {0xff}) + s9(0),
         0,
         {"-", "nol", "nocre"}},
        // Columns written out by hand: six bytes, then a continuation line.
        {"fcb_seven_bytes_continue", t({" fcb 1,2,3,4,5,6,7"}),
         passed("",
                "0001 0000 01 02 03 04 05 06          fcb 1,2,3,4,5,6,7\n"
                "          07\n",
                0, 0),
         "S10A000001020304050607D9\r\nS9030000FC\r\n", 0},
        {"fcb_of_70_bytes_lists_64_without_note", t({fcb_of(seventy)}),
         passed("", list(1, 0, seventy, fcb_of(seventy)), 0, 0), run_of(0, seventy) + s9(0), 0},
        {"fdb_words_high_byte_first", t({" fdb $1234,5,-1,<300"}),
         passed("", list(1, 0, {0x12, 0x34, 0, 5, 0xff, 0xff, 1, 0x2c}, " fdb $1234,5,-1,<300"), 0,
                0),
         s1(0, {0x12, 0x34, 0, 5, 0xff, 0xff, 1, 0x2c}) + s9(0), 0},
        {"fcc_keeps_case", t({" fcc /AbC/"}),
         passed("", list(1, 0, {0x41, 0x62, 0x43}, " fcc /AbC/"), 0, 0),
         s1(0, {0x41, 0x62, 0x43}) + s9(0), 0},
        {"fcc_empty_string_shows_address", t({" fcb 7", " fcc //"}),
         passed("", list(1, 0, {7}, " fcb 7") + list(2, 1, {}, " fcc //"), 0, 0),
         s1(0, {7}) + s9(0), 0},
        {"fcc_any_character_delimits", t({" fcc \"a;b c\" tail", " fcc 9x9", " fcc .A.B"}),
         passed("",
                list(1, 0, {0x61, 0x3b, 0x62, 0x20, 0x63}, " fcc \"a;b c\" tail") +
                    list(2, 5, {0x78}, " fcc 9x9") + list(3, 6, {0x41}, " fcc .A.B"),
                0, 0),
         s1(0, {0x61, 0x3b, 0x62, 0x20, 0x63, 0x78, 0x41}) + s9(0), 0},
        {"fcc_eight_bit_characters", t({" fcc /\xe9\xff/"}),
         passed("", list(1, 0, {0xe9, 0xff}, " fcc /\xe9\xff/"), 0, 0), s1(0, {0xe9, 0xff}) + s9(0),
         0},
        {"fcc_letter_delimiter_left_open", t({" fcc abc"}),
         stopped(error(F, 1, "Missing Delimiter"), 1, 0), "", 1},
        {"fcc_string_not_closed", t({" fcc /abc"}), stopped(error(F, 1, "Missing Delimiter"), 1, 0),
         "", 1},
        {"fcc_without_characters", t({" fcc", " fcc ; comment"}),
         stopped(error(F, 1, "No characters specified") + error(F, 2, "No characters specified"), 2,
                 0),
         "", 2},
        {"directive_names_in_any_case", t({" FCB 1", " Fcb 2", " fCc /x/", " FDB 3"}),
         passed("",
                list(1, 0, {1}, " FCB 1") + list(2, 1, {2}, " Fcb 2") +
                    list(3, 2, {0x78}, " fCc /x/") + list(4, 3, {0, 3}, " FDB 3"),
                0, 0),
         s1(0, {1, 2, 0x78, 0, 3}) + s9(0), 0},
    };
}

const std::string many = "Many bytes; listing abbreviated";

std::vector<dir_case> space_cases() {
    return {
        {"rmb_gap_ends_the_record", t({" fcb 1", "buf rmb 2", " fcb 2", " fdb buf"}),
         passed("",
                list(1, 0, {1}, " fcb 1") + list(2, 1, {}, "buf rmb 2") +
                    list(3, 3, {2}, " fcb 2") + list(4, 4, {0, 1}, " fdb buf"),
                0, 0),
         s1(0, {1}) + s1(3, {2, 0, 1}) + s9(0), 0},
        {"rmb_negative_moves_back", t({" org $10", " rmb -8", " fcb 7"}),
         passed("",
                list(1, 0x10, {}, " org $10") + list(2, 0x10, {}, " rmb -8") +
                    list(3, 8, {7}, " fcb 7"),
                0, 0),
         s1(8, {7}) + s9(0), 0},
        {"rmb_wraps_the_location", t({" org $fff0", " fcb 1", " rmb $20", " fcb 5"}),
         passed("",
                list(1, 0xfff0, {}, " org $fff0") + list(2, 0xfff0, {1}, " fcb 1") +
                    list(3, 0xfff1, {}, " rmb $20") + list(4, 0x11, {5}, " fcb 5"),
                0, 0),
         s1(0xfff0, {1}) + s1(0x11, {5}) + s9(0), 0},
        {"zmb_and_bsz", t({" zmb 0", " zmb 3", " bsz 2"}),
         passed("",
                list(1, 0, {}, " zmb 0") + list(2, 0, {0, 0, 0}, " zmb 3") +
                    list(3, 3, {0, 0}, " bsz 2"),
                0, 0),
         s1(0, {0, 0, 0, 0, 0}) + s9(0), 0},
        {"zmb_64_without_note", t({" zmb 64"}),
         passed("", list(1, 0, repeat(0, 64), " zmb 64"), 0, 0), run_of(0, repeat(0, 64)) + s9(0),
         0},
        {"zmb_100_note_and_listing_cap", t({" zmb 100"}),
         passed("", note(1, many) + list(1, 0, repeat(0, 100), " zmb 100"), 0, 0),
         run_of(0, repeat(0, 100)) + s9(0), 0},
        {"bsz_note_only_with_listing_on", t({" opt nol", " bsz 65", " opt l"}),
         passed("", list(3, no_address, {}, " opt l"), 0, 0), run_of(0, repeat(0, 65)) + s9(0), 0},
        {"fill_value_and_count", t({" fill $ff,3", " fill $1234, 2", " fill 'A,1", " fill 7,0"}),
         passed("",
                list(1, 0, {0xff, 0xff, 0xff}, " fill $ff,3") +
                    list(2, 3, {0x34, 0x34}, " fill $1234, 2") + list(3, 5, {0x41}, " fill 'A,1") +
                    list(4, 6, {}, " fill 7,0"),
                0, 0),
         s1(0, {0xff, 0xff, 0xff, 0x34, 0x34, 0x41}) + s9(0), 0},
        {"fill_over_64_gives_the_note", t({" fill $e5,65"}),
         passed("", note(1, many) + list(1, 0, repeat(0xe5, 65), " fill $e5,65"), 0, 0),
         run_of(0, repeat(0xe5, 65)) + s9(0), 0},
        {"note_cites_the_line_over_all_files",
         {{"a.asm", {" nop"}}, {"b.asm", {" zmb 65"}}},
         assembling("a.asm") + list(1, 0, {1}, " nop") + assembling("b.asm") + note(2, many) +
             list(2, 1, repeat(0, 65), " zmb 65") + counts(0, 0),
         s1(0, {1}) + run_of(1, repeat(0, 65)) + s9(0),
         0},
        {"fill_without_comma", t({" fill $ff 3"}),
         stopped(error(F, 1, "Missing comma in fill statement"), 1, 0), "", 1},
    };
}

std::vector<dir_case> origin_cases() {
    return {
        {"org_label_names_old_location", t({" fcb 1", "old org $1000", " fdb old"}),
         passed("",
                list(1, 0, {1}, " fcb 1") + list(2, 0x1000, {}, "old org $1000") +
                    list(3, 0x1000, {0, 1}, " fdb old"),
                0, 0),
         s1(0, {1}) + s1(0x1000, {0, 1}) + s9(0), 0},
        {"org_twice_writes_no_empty_record", t({" org $100", " org $200", " fcb 2"}),
         passed("",
                list(1, 0x100, {}, " org $100") + list(2, 0x200, {}, " org $200") +
                    list(3, 0x200, {2}, " fcb 2"),
                0, 0),
         s1(0x200, {2}) + s9(0), 0},
        {"org_backwards_keeps_source_order", t({" org $200", " fcb 1", " org $100", " fcb 2"}),
         passed("",
                list(1, 0x200, {}, " org $200") + list(2, 0x200, {1}, " fcb 1") +
                    list(3, 0x100, {}, " org $100") + list(4, 0x100, {2}, " fcb 2"),
                0, 0),
         s1(0x200, {1}) + s1(0x100, {2}) + s9(0), 0},
        {"org_value_wraps", t({" org $10005", " fcb 1"}),
         passed("", list(1, 5, {}, " org $10005") + list(2, 5, {1}, " fcb 1"), 0, 0),
         s1(5, {1}) + s9(0), 0},
        {"equ_shows_its_value", t({"port equ $8000", " org $10", "here equ *", " fdb port,here"}),
         passed("",
                list(1, 0x8000, {}, "port equ $8000") + list(2, 0x10, {}, " org $10") +
                    list(3, 0x10, {}, "here equ *") +
                    list(4, 0x10, {0x80, 0, 0, 0x10}, " fdb port,here"),
                0, 0),
         s1(0x10, {0x80, 0, 0, 0x10}) + s9(0), 0},
        {"equ_requires_label", t({" equ 5"}), stopped(error(F, 1, "EQU requires label"), 1, 0), "",
         1},
        {"equ_on_later_symbol_is_a_phasing_error", t({"a equ b", "b equ 5"}),
         assembling(F) + error(F, 1, "Phasing Error") + list(1, 5, {}, "a equ b") +
             list(2, 5, {}, "b equ 5") + counts(1, 0),
         s9(0), 1},
        {"equ_on_later_symbol_that_agrees", t({"a equ b-b", "b equ 5", " fdb a"}),
         passed("",
                list(1, 0, {}, "a equ b-b") + list(2, 5, {}, "b equ 5") +
                    list(3, 0, {0, 0}, " fdb a"),
                0, 0),
         s1(0, {0, 0}) + s9(0), 0},
    };
}

const std::string opt_error = "Unrecognized or missing OPT";
const std::string lab_symbol = "lab" + std::string(14, ' ') + "0000";

std::vector<dir_case> option_cases() {
    return {
        {"opt_upper_case_keywords", t({"lab nop", " OPT NOL,S"}),
         passed("", "\f\n" + lab_symbol + "\n", 0, 0), s1(0, {1}) + s9(0), 0},
        {"opt_list_of_two", t({"lab nop", " opt l,s"}),
         passed("",
                list(1, 0, {1}, "lab nop") + list(2, no_address, {}, " opt l,s") + "\f\n" +
                    lab_symbol + "\n",
                0, 0),
         s1(0, {1}) + s9(0), 0},
        {"opt_blank_ends_the_list", t({"lab nop", " opt l ,s"}),
         passed("", list(1, 0, {1}, "lab nop") + list(2, no_address, {}, " opt l ,s"), 0, 0),
         s1(0, {1}) + s9(0), 0},
        {"opt_cre_turns_the_cross_reference_on", t({"lab nop", " opt cre", " fdb lab"}),
         passed("",
                list(1, 0, {1}, "lab nop") + list(2, no_address, {}, " opt cre") +
                    list(3, 1, {0, 0}, " fdb lab") + "\f\n" + lab_symbol + " *0001 0003 \n",
                0, 0),
         s1(0, {1, 0, 0}) + s9(0), 0},
        {"opt_errors_one_per_item", t({" opt l2", " opt", " opt l,", " opt x,nocre,s,y"}),
         stopped(error(F, 1, opt_error) + error(F, 2, opt_error) + error(F, 3, opt_error) +
                     error(F, 4, opt_error) + error(F, 4, opt_error) + error(F, 4, opt_error),
                 6, 0),
         "", 6},
        {"opt_last_one_decides_how_pass_2_starts",
         t({" nop", " opt nol", " nop", " opt l", " nop", " opt nol"}),
         passed("", list(4, no_address, {}, " opt l") + list(5, 2, {1}, " nop"), 0, 0),
         s1(0, {1, 1, 1}) + s9(0), 0},
        {"opt_cycle_totals_mid_listing",
         t({" opt c", " nop", " ldaa $10", " opt noc", " nop", " opt contc", " nop", " opt noc,nol",
            " nop", " opt l", " opt c", " ldaa #1"}),
         passed("",
                list(1, no_address, {}, " opt c") + list(2, 0, {1}, " nop", 2) +
                    list(3, 1, {0x96, 0x10}, " ldaa $10", 3) + list(4, no_address, {}, " opt noc") +
                    cycles_counted(5) + list(5, 3, {1}, " nop") +
                    list(6, no_address, {}, " opt contc") + list(7, 4, {1}, " nop", 2) +
                    cycles_counted(7) + list(10, no_address, {}, " opt l") +
                    list(11, no_address, {}, " opt c") + list(12, 6, {0x86, 1}, " ldaa #1", 2) +
                    cycles_counted(2),
                0, 0),
         s1(0, {1, 0x96, 0x10, 1, 1, 1, 0x86, 1}) + s9(0), 0},
        {"opt_noc_with_listing_off_prints_no_total",
         t({" opt nol", " opt c", " nop", " opt noc", " opt l", " nop"}),
         passed("", list(5, no_address, {}, " opt l") + list(6, 1, {1}, " nop"), 0, 0),
         s1(0, {1, 1}) + s9(0), 0},
        {"opt_noc_prints_no_total_of_zero", t({" opt c,noc"}),
         passed("", list(1, no_address, {}, " opt c,noc"), 0, 0), s9(0), 0},
        {"opt_c_to_the_end_prints_the_total_with_listing_off", t({" opt c,nol", " nop", " ldx #1"}),
         passed("", cycles_counted(5), 0, 0), s1(0, {1, 0xce, 0, 1}) + s9(0), 0},
    };
}

std::vector<dir_case> page_cases() {
    const std::string long_name = "source_file_with_a_rather_long_name_for_page.asm";
    return {
        // The first header written out by hand: name in 40 columns, 5 blanks.
        {"page_headers_start_at_page_2", t({" nop", " page", " nop", "pg pag", " fdb pg"}),
         passed("",
                list(1, 0, {1}, " nop") + "\f\nt.asm" + std::string(35, ' ') + "     page   2\n" +
                    list(3, 1, {1}, " nop") + page_header(F, 3) + list(5, 2, {0, 2}, " fdb pg"),
                0, 0),
         s1(0, {1, 1, 0, 2}) + s9(0), 0},
        {"page_with_listing_off_prints_nothing",
         t({" opt nol", " page", " opt l", " page", " nop"}),
         passed("", list(3, no_address, {}, " opt l") + page_header(F, 2) + list(5, 0, {1}, " nop"),
                0, 0),
         s1(0, {1}) + s9(0), 0},
        {"page_numbers_run_across_files",
         {{"a.asm", {" page", " nop"}}, {"b.asm", {" pag", " nop"}}},
         assembling("a.asm") + page_header("a.asm", 2) + list(2, 0, {1}, " nop") +
             assembling("b.asm") + page_header("b.asm", 3) + list(4, 1, {1}, " nop") + counts(0, 0),
         s1(0, {1}) + s1(1, {1}) + s9(0),
         0},
        {"page_header_keeps_a_long_name_whole",
         {{long_name, {" page"}}},
         assembling(long_name) + "\f\n" + long_name + "     page   2\n" + counts(0, 0),
         s9(0),
         0},
        {"title_directives_show_nothing",
         t({" org $40", "nam nam prog", " name x y z", " spc 3", "t ttl A Title", " fdb nam,t"}),
         passed("",
                list(1, 0x40, {}, " org $40") + list(2, no_address, {}, "nam nam prog") +
                    list(3, no_address, {}, " name x y z") + list(4, no_address, {}, " spc 3") +
                    list(5, no_address, {}, "t ttl A Title") +
                    list(6, 0x40, {0, 0x40, 0, 0x40}, " fdb nam,t"),
                0, 0),
         s1(0x40, {0, 0x40, 0, 0x40}) + s9(0), 0},
    };
}

std::vector<dir_case> end_cases() {
    return {
        // Records worked out by hand.
        {"end_sets_the_entry_point", t({" org $100", "start nop", " end start ; go"}),
         passed("",
                list(1, 0x100, {}, " org $100") + list(2, 0x100, {1}, "start nop") +
                    list(3, 0x101, {}, " end start ; go"),
                0, 0),
         "S104010001F9\r\nS9030100FB\r\n", 0},
        {"end_with_comment_sets_none", t({" nop", " end ; done", " this line is never read"}),
         passed("", list(1, 0, {1}, " nop") + list(2, 1, {}, " end ; done"), 0, 0),
         "S104000001FA\r\nS9030000FC\r\n", 0},
        {"end_in_first_of_two_files",
         {{F, {" nop", "fin end", " fcb 9"}}, {"u.asm", {" fdb fin"}}},
         assembling(F) + list(1, 0, {1}, " nop") + list(2, 1, {}, "fin end") + assembling("u.asm") +
             list(3, 1, {0, 1}, " fdb fin") + counts(0, 0),
         s1(0, {1}) + s1(1, {0, 1}) + s9(0),
         0},
        {"end_with_an_unknown_word", t({" end nosuch"}),
         assembling(F) + error(F, 1, "symbol Undefined on pass 2") + list(1, 0, {}, " end nosuch") +
             counts(1, 0),
         "S9030000FC\r\n", 1},
        {"end_comment_without_semicolon", t({" end (go)"}),
         stopped(error(F, 1, "Missing or unidentifiable operand ") +
                     warning(F, 1, "Comments following END should start with semicolon"),
                 1, 1),
         "", 1},
        {"end_entry_point_defined_later",
         {{"a.asm", {" end start"}}, {"b.asm", {" org $300", "start nop"}}},
         assembling("a.asm") + list(1, 0, {}, " end start") + assembling("b.asm") +
             list(2, 0x300, {}, " org $300") + list(3, 0x300, {1}, "start nop") + counts(0, 0),
         "S104030001F7\r\nS9030300F9\r\n",
         0},
        {"end_same_entry_in_two_files",
         {{"a.asm", {" org $e000", "start nop", " end start"}}, {"b.asm", {" nop", " end start"}}},
         warning("b.asm", 2, "Entry point already specified") + assembling("a.asm") +
             list(1, 0xe000, {}, " org $e000") + list(2, 0xe000, {1}, "start nop") +
             list(3, 0xe001, {}, " end start") + assembling("b.asm") +
             list(4, 0xe001, {1}, " nop") + warning("b.asm", 2, "Entry point already specified") +
             list(5, 0xe002, {}, " end start") + counts(0, 1),
         "S104E000011A\r\nS104E0010119\r\nS903E0001C\r\n",
         0},
        {"end_different_entry_in_two_files",
         {{"a.asm", {"start nop", " end start"}}, {"b.asm", {" end start+1"}}},
         stopped(error("b.asm", 1, "Entry point redefined"), 1, 0),
         "",
         1},
    };
}

const std::string undefined = "symbol Undefined on pass 2";
const std::string by_zero = "Division by zero";

// Errors that only pass 2 sees: the items still take their bytes, so the
// labels behind them agree with pass 1 (no Phasing Error).
std::vector<dir_case> pass2_error_cases() {
    return {
        {"undefined_symbols_in_data_items",
         t({" fcb 1,undef,3", " fdb undef,2", " fill undef,2", " fcc /z/", "after nop",
            " fdb after"}),
         assembling(F) + error(F, 1, undefined) + list(1, 0, {1, 0, 3}, " fcb 1,undef,3") +
             error(F, 2, undefined) + list(2, 3, {0, 0, 0, 2}, " fdb undef,2") +
             error(F, 3, undefined) + list(3, 7, {0, 0}, " fill undef,2") +
             list(4, 9, {0x7a}, " fcc /z/") + list(5, 10, {1}, "after nop") +
             list(6, 11, {0, 10}, " fdb after") + counts(3, 0),
         s1(0, {1, 0, 3, 0, 0, 0, 2, 0, 0, 0x7a, 1, 0, 10}) + s9(0), 3},
        {"division_by_zero_in_items_and_counts",
         t({" fcb 1/0,2", " zmb 4/0", " rmb 2/0+1", "next fcb 3", " fdb next"}),
         assembling(F) + error(F, 1, by_zero) + list(1, 0, {0, 2}, " fcb 1/0,2") +
             error(F, 2, by_zero) + list(2, 2, {}, " zmb 4/0") + error(F, 3, by_zero) +
             list(3, 2, {}, " rmb 2/0+1") + list(4, 3, {3}, "next fcb 3") +
             list(5, 4, {0, 3}, " fdb next") + counts(3, 0),
         s1(0, {0, 2}) + s1(3, {3, 0, 3}) + s9(0), 3},
        {"undefined_counts_and_origin",
         t({" org $10", " zmb undef", " rmb undef", " org undef", "here nop", " fdb here"}),
         assembling(F) + list(1, 0x10, {}, " org $10") + error(F, 2, undefined) +
             list(2, 0x10, {}, " zmb undef") + error(F, 3, undefined) +
             list(3, 0x10, {}, " rmb undef") + error(F, 4, undefined) +
             list(4, 0, {}, " org undef") + list(5, 0, {1}, "here nop") +
             list(6, 1, {0, 0}, " fdb here") + counts(3, 0),
         s1(0, {1, 0, 0}) + s9(0), 3},
    };
}

const std::string missing = "Missing or unidentifiable operand ";
const std::string improper = "Improper character in expression";
const std::string end_comment = "Comments following END should start with semicolon";

std::vector<dir_case> bad_input_cases() {
    bytes whole = repeat(0, 65535);
    whole.push_back(1);
    return {
        // A count of $ffff is -1 as a signed number: no note, 65535 bytes.
        {"zmb_ffff_fills_all_memory", t({" zmb $ffff", " fcb 1"}),
         passed("", list(1, 0, repeat(0, 64), " zmb $ffff") + list(2, 0xffff, {1}, " fcb 1"), 0, 0),
         run_of(0, whole) + s9(0), 0},
        // The record waiting at $ffff is written before the counter wraps.
        {"fill_65535_wraps_past_ffff", t({" org 1", " fill $aa,65535", " fcb 2"}),
         passed("",
                list(1, 1, {}, " org 1") + list(2, 1, repeat(0xaa, 64), " fill $aa,65535") +
                    list(3, 0, {2}, " fcb 2"),
                0, 0),
         run_of(1, repeat(0xaa, 65504)) + s1(0xffe1, repeat(0xaa, 31)) + s1(0, {2}) + s9(0), 0},
        {"missing_operands",
         t({" rmb", " org", " zmb", " bsz", " fill", " fill 1,", " fcb", " fdb", " fcc", "x equ",
            " equ 1", " end ,"}),
         stopped(error(F, 1, missing) + error(F, 2, missing) + error(F, 3, missing) +
                     error(F, 4, missing) + error(F, 5, missing) +
                     error(F, 5, "Missing comma in fill statement") + error(F, 6, missing) +
                     error(F, 7, missing) + error(F, 8, missing) +
                     error(F, 9, "No characters specified") + error(F, 10, missing) +
                     error(F, 11, "EQU requires label") + error(F, 12, missing) +
                     warning(F, 12, end_comment),
                 13, 1),
         "", 13},
        {"malformed_operands",
         t({" rmb 1x", " org $1g", " zmb 3)", " fill 1,2)", " fcb 1x,2", " fdb 'a'b", " opt ,",
            " end 5x"}),
         stopped(error(F, 1, improper) + error(F, 2, improper) + error(F, 3, improper) +
                     error(F, 4, improper) + error(F, 5, improper) + error(F, 6, improper) +
                     error(F, 7, opt_error) + error(F, 7, opt_error) + error(F, 8, improper) +
                     warning(F, 8, end_comment),
                 9, 1),
         "", 9},
    };
}

INSTANTIATE_TEST_SUITE_P(data, directive_family, testing::ValuesIn(data_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(space, directive_family, testing::ValuesIn(space_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(origin_and_equates, directive_family, testing::ValuesIn(origin_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(options, directive_family, testing::ValuesIn(option_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(pages, directive_family, testing::ValuesIn(page_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(end, directive_family, testing::ValuesIn(end_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(pass2_errors, directive_family, testing::ValuesIn(pass2_error_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(bad_input, directive_family, testing::ValuesIn(bad_input_cases()),
                         case_name);

// The helpers above must agree with records and lines worked out by hand,
// or every row that uses them proves nothing.
TEST(expected_values, helpers_match_hand_worked_examples) {
    EXPECT_EQ(s1(0x100, {0x12, 0x34}), "S10501001234B3\r\n");
    EXPECT_EQ(s9(0x100), "S9030100FB\r\n");
    EXPECT_EQ(s9(0), "S9030000FC\r\n");
    EXPECT_EQ(list(1, 0, {1, 2, 3, 4, 5, 6, 7}, " fcb 1,2,3,4,5,6,7"),
              "0001 0000 01 02 03 04 05 06          fcb 1,2,3,4,5,6,7\n          07\n");
    EXPECT_EQ(list(12, 6, {0x86, 1}, " ldaa #1", 2),
              "0012 0006 86 01              [  2 ]  ldaa #1\n");
    EXPECT_EQ(list(3, no_address, {}, " opt l"), "0003" + std::string(33, ' ') + "opt l\n");
}

// A line of 64 or more bytes: six on the first line, then nine lines of six
// and one of four, never more.
TEST(listing_cap, sixty_four_bytes_on_eleven_lines) {
    harness::scratch_dir dir;
    dir.write(F, " zmb 300\n");
    harness::run_result r = harness::run(harness::program("asm-a"), {F, "-", "nocre"}, dir.path());
    std::vector<std::string> out = harness::lines(r.out);
    std::vector<std::string> listed;
    bool in_listing = false;
    for (const std::string &line : out) {
        if (line.rfind("0001 ", 0) == 0) in_listing = true;
        if (in_listing && (line.rfind("0001 ", 0) == 0 || line.rfind("         ", 0) == 0))
            listed.push_back(line);
    }
    ASSERT_EQ(listed.size(), 11u) << r.out;
    EXPECT_EQ(listed[0], "0001 0000 00 00 00 00 00 00          zmb 300");
    for (std::size_t i = 1; i < 10; ++i)
        EXPECT_EQ(listed[i], "          00 00 00 00 00 00");
    EXPECT_EQ(listed[10], "          00 00 00 00");
    EXPECT_NE(r.out.find("  NOTE (line 1):  Many bytes; listing abbreviated\n0001 "),
              std::string::npos);
    EXPECT_EQ(r.status, 0);
}

} // namespace
