// End to end: one input file, its image, what was printed and the status.
#include "harness.h"
#include "srec_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using namespace srec;

namespace {

struct image_case {
    const char *name;
    std::string input;
    std::string image;
    std::string out = "";
    int status = 0;
};

std::ostream &operator<<(std::ostream &os, const image_case &c) {
    return os << c.name;
}

const std::string a16 = pattern(16, 1), b16 = pattern(16, 2), c16 = pattern(16, 3);

std::string lower_digits(std::string line) {
    for (std::size_t i = 2; i < line.size(); ++i)
        line[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
    return line;
}

const std::string overlap_head = "\nError:  The current address overlaps the last used address.\n"
                                 "\tAddresses must always increment forward!\n"
                                 "\t (Holes are allowed and will be filled with '0xFF'.\n";

std::string overlap_message(const char *start, const char *last_end) {
    return overlap_head + "Current start block at: 0x" + start + "  End of last block at: 0x" +
           last_end + ".\n";
}

const std::string debug_line = "Debug: Unknown or Unsupported S record Format.\n";

std::string lost(int n) {
    return "Warning:  " + std::to_string(n) +
           " data record(s) after the last S9 record not written.\n";
}

std::vector<image_case> placement_cases() {
    return {
        {"hole_between_blocks_is_filled",
         dos_file({record(1, 0x1000, a16), record(1, 0x1020, b16), end_record}),
         a16 + ff(16) + b16},
        {"block_at_zero", dos_file({record(1, 0x0000, a16), record(1, 0x0100, b16), end_record}),
         a16 + ff(240) + b16},
        {"leading_gap_is_skipped", dos_file({record(1, 0xF800, a16), end_record}), a16},
        {"back_to_back_blocks",
         dos_file({record(1, 0x2000, a16), record(1, 0x2010, b16), end_record}), a16 + b16},
        {"descending_order",
         dos_file(
             {record(3, 0x9000, c16), record(1, 0x8010, b16), record(1, 0x8000, a16), end_record}),
         srec::image_of({{0x8000, a16}, {0x8010, b16}, {0x9000, c16}})},
        {"s2_and_s3_addresses",
         dos_file({record(2, 0x012345, b16), record(1, 0xF800, a16), record(3, 0x00020000, c16),
                   end_record}),
         srec::image_of({{0xF800, a16}, {0x12345, b16}, {0x20000, c16}})},
        {"record_ending_at_top_of_range", dos_file({record(3, 0xFFFFFFF0, a16), end_record}), a16},
        {"long_records_are_read_whole",
         dos_file(
             {record(1, 0x3000, pattern(200, 4)), record(3, 0x30C8, pattern(250, 5)), end_record}),
         pattern(200, 4) + pattern(250, 5)},
        {"empty_last_record_ends_with_fill",
         dos_file({record(1, 0x1000, a16), record(1, 0x1020, ""), end_record}), a16 + ff(16)},
        // Equal addresses keep the order they were read in: an empty record
        // read first is followed by the full one without overlap.
        {"equal_addresses_keep_read_order",
         dos_file(
             {record(1, 0x0200, b16), record(1, 0x0100, ""), record(1, 0x0100, a16), end_record}),
         a16 + ff(0xF0) + b16},
        {"empty_file", "", ""},
        {"end_record_alone", dos_file({end_record}), ""},
    };
}

std::vector<image_case> second_end_record_cases() {
    return {
        // The second S9 writes the whole collection again, from address 0.
        {"second_s9_writes_from_zero", dos_file({record(1, 0x0100, a16), end_record, end_record}),
         a16 + ff(256) + a16},
        // Records after an S9 join the ordered collection at its end.
        {"records_appended_after_s9",
         dos_file({record(1, 0x0300, c16), record(1, 0x0100, a16), end_record,
                   record(1, 0x0200, b16), end_record}),
         a16 + ff(0x1F0) + c16 + ff(0x100) + a16 + ff(0xF0) + b16 + ff(0xF0) + c16},
    };
}

std::vector<image_case> reading_cases() {
    std::string rec = record(1, 0x1000, a16);
    return {
        {"ignored_lines_print_nothing",
         dos_file({"S00600004844521B", "* comment", "", "   " + rec, "s" + rec.substr(1), rec,
                   end_record}),
         a16},
        {"unsupported_types_are_dropped",
         dos_file({"S5030001FB", "S4" + rec.substr(2), "S6" + rec.substr(2), "SX" + rec.substr(2),
                   "S", rec, end_record}),
         a16, debug_line + debug_line + debug_line + debug_line + debug_line},
        {"lower_case_digits",
         dos_file({lower_digits(record(1, 0xAB00, a16)), lower_digits(record(1, 0xAB10, b16)),
                   end_record}),
         a16 + b16},
        {"count_and_checksum_never_checked",
         dos_file({"S1FF" + rec.substr(4, rec.size() - 6) + "00",
                   "S100" + record(1, 0x1010, b16).substr(4, 36) + "ZZ", end_record}),
         a16 + b16},
        {"carriage_returns_dropped_anywhere",
         "S113\r1000" + rec.substr(8, 10) + "\r" + rec.substr(18) + "\r\r\n" + end_record + "\n",
         a16},
        {"last_line_without_line_end", rec + "\n" + end_record, a16},
        {"ctrl_z_ends_the_input",
         dos_file({rec, end_record}) + "\x1A" + dos_file({record(1, 0x1010, b16), end_record}),
         a16},
        {"nul_ends_the_line_text", rec + std::string("\0ABCD", 5) + "\r\n" + end_record + "\r\n",
         a16},
        {"trailing_blanks_and_tabs_removed", dos_file({rec + " \t ", end_record + " "}), a16},
        {"odd_digit_count_drops_half_byte",
         dos_file({"S1081000010203499", record(1, 0x1004, b16), end_record}),
         "\x01\x02\x03" + ff(1) + b16, "Warning: end of hex string on odd char.\n"},
    };
}

std::vector<image_case> stop_cases() {
    return {
        {"overlap_stops_with_three_messages",
         dos_file(
             {record(1, 0x0F00, a16), record(1, 0x1000, b16), record(1, 0x1000, c16), end_record}),
         a16 + ff(0xF0) + b16, overlap_message("00001000", "00001010"), 255},
        {"equal_addresses_full_record_first",
         dos_file({record(1, 0x0100, a16), record(1, 0x0100, ""), end_record}), a16,
         overlap_message("00000100", "00000110"), 255},
        {"overlap_at_top_of_range",
         dos_file({record(3, 0xFFFFFFF0, a16), record(3, 0xFFFFFFFF, ""), end_record}), a16,
         overlap_message("FFFFFFFF", "100000000"), 255},
        {"invalid_hex_character",
         dos_file({record(1, 0x1000, a16),
                   "S1081010"
                   "0102G304"
                   "00",
                   end_record}),
         a16 + "\x01\x02", "Error:  invalid hex character: 0x47 in input.\n", 255},
        {"blank_inside_data",
         dos_file({"S1081010"
                   "01 02"
                   "00",
                   end_record}),
         "\x01", "Error:  invalid hex character: 0x20 in input.\n", 255},
    };
}

std::string malformed(int line) {
    return "Error:  malformed S record in line " + std::to_string(line) + ".\n";
}

std::vector<image_case> malformed_cases() {
    std::string head = record(1, 0x1000, a16);
    return {
        // What an earlier S9 wrote stays in the image.
        {"s1_too_short", dos_file({head, end_record, "S10310FF"}), a16, malformed(3), 255},
        {"s2_too_short", dos_file({"S204000000"}), "", malformed(1), 255},
        {"s3_too_short", dos_file({"* x", "S3050000000"}), "", malformed(2), 255},
        {"blanks_do_not_count_as_fields", dos_file({"S1030000  \t"}), "", malformed(1), 255},
        {"address_not_hex", dos_file({"S1131G00" + head.substr(8)}), "", malformed(1), 255},
        {"address_with_blank", dos_file({"S20510 000FF"}), "", malformed(1), 255},
        {"data_past_top_of_range", dos_file({record(3, 0xFFFFFFF8, pattern(9, 1)), end_record}), "",
         malformed(1), 255},
    };
}

std::vector<image_case> lost_data_cases() {
    return {
        {"no_end_record", dos_file({record(1, 0x1000, a16), record(1, 0x1010, b16)}), "", lost(2),
         1},
        {"records_after_last_s9",
         dos_file({record(1, 0x1000, a16), end_record, record(1, 0x1010, b16)}), a16, lost(1), 1},
    };
}

// S7 and S8, the end records of 32- and 24-bit files, close the collection
// exactly as S9 does, whatever their address.
std::vector<image_case> other_end_record_cases() {
    const std::string s7 = record(7, 0x01234567, ""), s8 = record(8, 0x012345, "");
    return {
        {"s8_writes_s2_data", dos_file({record(2, 0x012345, a16), record(2, 0x012365, b16), s8}),
         a16 + ff(16) + b16},
        {"s7_writes_s3_data",
         dos_file({record(3, 0x00020010, b16), record(3, 0x00020000, a16), s7}), a16 + b16},
        {"second_s7_writes_from_zero", dos_file({record(3, 0x0100, a16), s7, s7}),
         a16 + ff(256) + a16},
        {"s8_then_s9_each_write", dos_file({record(1, 0x0010, a16), s8, end_record}),
         a16 + ff(16) + a16},
        {"records_after_last_s8", dos_file({record(2, 0x1000, a16), s8, record(2, 0x1010, b16)}),
         a16, lost(1), 1},
        {"records_after_last_s7",
         dos_file({record(3, 0x1000, a16), s7, record(3, 0x2000, b16), record(3, 0x3000, c16)}),
         a16, lost(2), 1},
        {"s7_of_any_length_alone", dos_file({"S7", "S8"}), ""},
    };
}

class image_from_one_file : public ::testing::TestWithParam<image_case> {};

TEST_P(image_from_one_file, image_messages_and_status) {
    const image_case &c = GetParam();
    harness::scratch_dir dir;
    dir.write("PROG.S19", c.input);
    auto r = harness::run(harness::program("srec-bin"), {"PROG.S19"}, dir.path());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    ASSERT_TRUE(dir.exists("PROG.bin"));
    EXPECT_EQ(dir.read("PROG.bin"), c.image);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"PROG.S19", "PROG.bin"}));
}

auto case_name = [](const ::testing::TestParamInfo<image_case> &info) {
    return std::string(info.param.name);
};

INSTANTIATE_TEST_SUITE_P(placement, image_from_one_file, ::testing::ValuesIn(placement_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(second_end_record, image_from_one_file,
                         ::testing::ValuesIn(second_end_record_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(reading, image_from_one_file, ::testing::ValuesIn(reading_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(stops, image_from_one_file, ::testing::ValuesIn(stop_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(malformed, image_from_one_file, ::testing::ValuesIn(malformed_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(lost_data, image_from_one_file, ::testing::ValuesIn(lost_data_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(other_end_records, image_from_one_file,
                         ::testing::ValuesIn(other_end_record_cases()), case_name);

} // namespace
