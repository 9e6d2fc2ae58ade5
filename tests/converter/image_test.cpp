// End to end: one input file, its image, what was printed and the status.
#include "e2e.h"
#include "srec_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

using namespace srec;

namespace {

struct image_case {
    const char *name;
    std::string input;
    std::optional<std::string> image;
    std::string out = "";
    int status = 0;
    std::vector<std::string> options = {}; // before the file name
};

std::ostream &operator<<(std::ostream &os, const image_case &c) {
    return os << c.name;
}

// A run that stops, or loses records, leaves no image at all, not even the
// part written before the stop: a partial image would pass for a good one.
const std::optional<std::string> no_image;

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
        {"HoleBetweenBlocksIsFilled",
         dos_file({record(1, 0x1000, a16), record(1, 0x1020, b16), end_record}),
         a16 + ff(16) + b16},
        {"BlockAtZero", dos_file({record(1, 0x0000, a16), record(1, 0x0100, b16), end_record}),
         a16 + ff(240) + b16},
        {"LeadingGapIsSkipped", dos_file({record(1, 0xF800, a16), end_record}), a16},
        {"BackToBackBlocks", dos_file({record(1, 0x2000, a16), record(1, 0x2010, b16), end_record}),
         a16 + b16},
        {"DescendingOrder",
         dos_file(
             {record(3, 0x9000, c16), record(1, 0x8010, b16), record(1, 0x8000, a16), end_record}),
         srec::image_of({{0x8000, a16}, {0x8010, b16}, {0x9000, c16}})},
        {"S2AndS3Addresses",
         dos_file({record(2, 0x012345, b16), record(1, 0xF800, a16), record(3, 0x00020000, c16),
                   end_record}),
         srec::image_of({{0xF800, a16}, {0x12345, b16}, {0x20000, c16}})},
        {"RecordEndingAtTopOfRange", dos_file({record(3, 0xFFFFFFF0, a16), end_record}), a16},
        {"LongRecordsAreReadWhole",
         dos_file(
             {record(1, 0x3000, pattern(200, 4)), record(3, 0x30C8, pattern(250, 5)), end_record}),
         pattern(200, 4) + pattern(250, 5)},
        {"EmptyLastRecordEndsWithFill",
         dos_file({record(1, 0x1000, a16), record(1, 0x1020, ""), end_record}), a16 + ff(16)},
        // Equal addresses keep the order they were read in: an empty record
        // read first is followed by the full one without overlap.
        {"EqualAddressesKeepReadOrder",
         dos_file(
             {record(1, 0x0200, b16), record(1, 0x0100, ""), record(1, 0x0100, a16), end_record}),
         a16 + ff(0xF0) + b16},
        {"EmptyFile", "", ""},
        {"EndRecordAlone", dos_file({end_record}), ""},
    };
}

std::vector<image_case> second_end_record_cases() {
    return {
        // The second S9 writes the whole collection again, from address 0.
        {"SecondS9WritesFromZero", dos_file({record(1, 0x0100, a16), end_record, end_record}),
         a16 + ff(256) + a16},
        // Records after an S9 join the ordered collection at its end.
        {"RecordsAppendedAfterS9",
         dos_file({record(1, 0x0300, c16), record(1, 0x0100, a16), end_record,
                   record(1, 0x0200, b16), end_record}),
         a16 + ff(0x1F0) + c16 + ff(0x100) + a16 + ff(0xF0) + b16 + ff(0xF0) + c16},
        // The records are decoded once, as they are read, but each S9 that
        // writes a damaged one says so again, at its place among the blocks.
        {"OddDigitWarnedByEachS9",
         dos_file({"S1081000010203499", end_record, record(1, 0x1003, b16), end_record}),
         "\x01\x02\x03" + ff(0x1000) + "\x01\x02\x03" + b16,
         "Warning: end of hex string on odd char.\n"
         "Warning: end of hex string on odd char.\n",
         0,
         {"--ignore-checksums"}},
    };
}

std::vector<image_case> reading_cases() {
    std::string rec = record(1, 0x1000, a16);
    return {
        {"IgnoredLinesPrintNothing",
         dos_file({"S00600004844521B", "* comment", "", "   " + rec, "s" + rec.substr(1), rec,
                   end_record}),
         a16},
        // S5 and S6 count records, as other tools write them by default,
        // whatever their count and checksum say.
        {"RecordCountsAreSkipped",
         dos_file({"S5030001FB", rec, "S6040000FF", "S5", "S6" + rec.substr(2), end_record}), a16},
        {"UnsupportedTypesAreDropped",
         dos_file({"S4" + rec.substr(2), "SX" + rec.substr(2), "S", rec, end_record}), a16,
         debug_line + debug_line + debug_line},
        {"LowerCaseDigits",
         dos_file({lower_digits(record(1, 0xAB00, a16)), lower_digits(record(1, 0xAB10, b16)),
                   end_record}),
         a16 + b16},
        {"CarriageReturnsDroppedAnywhere",
         "S113\r1000" + rec.substr(8, 10) + "\r" + rec.substr(18) + "\r\r\n" + end_record + "\n",
         a16},
        {"LastLineWithoutLineEnd", rec + "\n" + end_record, a16},
        {"CtrlZEndsTheInput",
         dos_file({rec, end_record}) + "\x1A" + dos_file({record(1, 0x1010, b16), end_record}),
         a16},
        {"NulEndsTheLineText", rec + std::string("\0ABCD", 5) + "\r\n" + end_record + "\r\n", a16},
        {"TrailingBlanksAndTabsRemoved", dos_file({rec + " \t ", end_record + " "}), a16},
        {"OddDigitCountDropsHalfByte",
         dos_file({"S1081000010203499", record(1, 0x1004, b16), end_record}),
         "\x01\x02\x03" + ff(1) + b16,
         "Warning: end of hex string on odd char.\n",
         0,
         {"--ignore-checksums"}},
    };
}

std::vector<image_case> stop_cases() {
    return {
        {"OverlapStopsWithThreeMessages",
         dos_file(
             {record(1, 0x0F00, a16), record(1, 0x1000, b16), record(1, 0x1000, c16), end_record}),
         no_image, overlap_message("00001000", "00001010"), 255},
        {"EqualAddressesFullRecordFirst",
         dos_file({record(1, 0x0100, a16), record(1, 0x0100, ""), end_record}), no_image,
         overlap_message("00000100", "00000110"), 255},
        {"OverlapAtTopOfRange",
         dos_file({record(3, 0xFFFFFFF0, a16), record(3, 0xFFFFFFFF, ""), end_record}), no_image,
         overlap_message("FFFFFFFF", "100000000"), 255},
        {"InvalidHexCharacter",
         dos_file({record(1, 0x1000, a16),
                   "S1071010"
                   "0102G304"
                   "00",
                   end_record}),
         no_image, "Error:  invalid hex character: 0x47 in input.\n", 255},
        {"InvalidLowDigit",
         dos_file({"S1071010"
                   "010G0304"
                   "00",
                   end_record}),
         no_image, "Error:  invalid hex character: 0x47 in input.\n", 255},
        // A bad digit read after one S9 stops the run only at the next.
        {"InvalidDigitStopsTheS9ThatWritesIt",
         dos_file({record(1, 0x1000, a16), end_record,
                   "S1061010"
                   "0102G3"
                   "00",
                   end_record}),
         no_image, "Error:  invalid hex character: 0x47 in input.\n", 255},
        {"BlankInsideData",
         dos_file({"S1051010"
                   "01 2"
                   "00",
                   end_record}),
         no_image, "Error:  invalid hex character: 0x20 in input.\n", 255},
    };
}

std::string malformed(int line) {
    return "Error:  malformed S record in line " + std::to_string(line) + ".\n";
}

std::vector<image_case> malformed_cases() {
    std::string head = record(1, 0x1000, a16);
    return {
        // Not even what an earlier S9 wrote stays.
        {"S1TooShort", dos_file({head, end_record, "S10310FF"}), no_image, malformed(3), 255},
        {"S2TooShort", dos_file({"S204000000"}), no_image, malformed(1), 255},
        {"S3TooShort", dos_file({"* x", "S3050000000"}), no_image, malformed(2), 255},
        {"BlanksDoNotCountAsFields", dos_file({"S1030000  \t"}), no_image, malformed(1), 255},
        {"AddressNotHex", dos_file({"S1131G00" + head.substr(8)}), no_image, malformed(1), 255},
        {"AddressWithBlank", dos_file({"S20510 000FF"}), no_image, malformed(1), 255},
        {"DataPastTopOfRange", dos_file({record(3, 0xFFFFFFF8, pattern(9, 1)), end_record}),
         no_image, malformed(1), 255},
    };
}

std::vector<image_case> lost_data_cases() {
    return {
        {"NoEndRecord", dos_file({record(1, 0x1000, a16), record(1, 0x1010, b16)}), no_image,
         lost(2), 1},
        {"RecordsAfterLastS9",
         dos_file({record(1, 0x1000, a16), end_record, record(1, 0x1010, b16)}), no_image, lost(1),
         1},
        // No S9 writes it, so its bad digit is never met.
        {"InvalidDigitAfterLastS9",
         dos_file({record(1, 0x1000, a16), end_record,
                   "S1061010"
                   "0102G3"
                   "00"}),
         no_image, lost(1), 1},
    };
}

// S7 and S8, the end records of 32- and 24-bit files, close the collection
// exactly as S9 does, whatever their address.
std::vector<image_case> other_end_record_cases() {
    const std::string s7 = record(7, 0x01234567, ""), s8 = record(8, 0x012345, "");
    return {
        {"S8WritesS2Data", dos_file({record(2, 0x012345, a16), record(2, 0x012365, b16), s8}),
         a16 + ff(16) + b16},
        {"S7WritesS3Data", dos_file({record(3, 0x00020010, b16), record(3, 0x00020000, a16), s7}),
         a16 + b16},
        {"SecondS7WritesFromZero", dos_file({record(3, 0x0100, a16), s7, s7}), a16 + ff(256) + a16},
        {"S8ThenS9EachWrite", dos_file({record(1, 0x0010, a16), s8, end_record}),
         a16 + ff(16) + a16},
        {"RecordsAfterLastS8", dos_file({record(2, 0x1000, a16), s8, record(2, 0x1010, b16)}),
         no_image, lost(1), 1},
        {"RecordsAfterLastS7",
         dos_file({record(3, 0x1000, a16), s7, record(3, 0x2000, b16), record(3, 0x3000, c16)}),
         no_image, lost(2), 1},
        {"S7OfAnyLengthAloneUnchecked", dos_file({"S7", "S8"}), "", "", 0, {"--ignore-checksums"}},
    };
}

class ImageFromOneFile : public ::testing::TestWithParam<image_case> {};

TEST_P(ImageFromOneFile, ImageMessagesAndStatus) {
    const image_case &c = GetParam();
    std::vector<std::string> args = c.options;
    args.push_back("PROG.S19");
    e2e::outcome r =
        e2e::run({.program = "srec-bin", .args = args, .extra = {{"PROG.S19", c.input}}});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    if (!c.image) {
        EXPECT_EQ(r.entries(), std::vector<std::string>{"PROG.S19"});
        return;
    }
    EXPECT_EQ(r.entries(), (std::vector<std::string>{"PROG.S19", "PROG.bin"}));
    EXPECT_EQ(r.file("PROG.bin"), *c.image);
}

auto case_name = [](const ::testing::TestParamInfo<image_case> &info) {
    return std::string(info.param.name);
};

INSTANTIATE_TEST_SUITE_P(Placement, ImageFromOneFile, ::testing::ValuesIn(placement_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(SecondEndRecord, ImageFromOneFile,
                         ::testing::ValuesIn(second_end_record_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Reading, ImageFromOneFile, ::testing::ValuesIn(reading_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(Stops, ImageFromOneFile, ::testing::ValuesIn(stop_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Malformed, ImageFromOneFile, ::testing::ValuesIn(malformed_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(LostData, ImageFromOneFile, ::testing::ValuesIn(lost_data_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(OtherEndRecords, ImageFromOneFile,
                         ::testing::ValuesIn(other_end_record_cases()), case_name);

} // namespace
