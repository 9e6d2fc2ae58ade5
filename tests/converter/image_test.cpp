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

// One row of the tables below. An image without a value means that no image file may be left,
// while an empty string means that a file of zero bytes must be there. The defaults describe a run
// that prints nothing and succeeds, so a row names just what departs from that.
struct image_case {
    const char *name;
    std::string input;
    std::optional<std::string> image;
    std::string out = "";
    int status = 0;
    std::vector<std::string> options = {}; // before the file name
};

// GoogleTest prints a parameter through this operator, so a failure shows the row's name and not a
// dump of the struct's bytes.
std::ostream &operator<<(std::ostream &os, const image_case &c) {
    return os << c.name;
}

// A run that stops, or loses records, leaves no image at all, not even the
// part written before the stop: a partial image would pass for a good one.
const std::optional<std::string> no_image;

// Each block is 16 bytes, 0x10, long, and the gap sizes in the tables build on that: a block at
// 0x1000 ends at 0x1010.
const std::string a16 = pattern(16, 1), b16 = pattern(16, 2), c16 = pattern(16, 3);

// Starts behind the two characters of the record type, because a line that begins with a small 's'
// is ignored, as IgnoredLinesPrintNothing shows. The cast to unsigned char is needed since tolower
// is undefined for negative values other than EOF.
std::string lower_digits(std::string line) {
    for (std::size_t i = 2; i < line.size(); ++i)
        line[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
    return line;
}

// The fill named in the last line is the one used when no --fill is given; a run with another fill
// prints that instead.
const std::string overlap_head = "\nError:  The current address overlaps the last used address.\n"
                                 "\tAddresses must always increment forward!\n"
                                 "\t (Holes are allowed and will be filled with '0xFF'.\n";

// Both addresses come as text because the end is the address one past the last byte and may need a
// ninth digit: 16 bytes at 0xFFFFFFF0 end at 100000000.
std::string overlap_message(const char *start, const char *last_end) {
    return overlap_head + "Current start block at: 0x" + start + "  End of last block at: 0x" +
           last_end + ".\n";
}

// Expected once for each dropped record, so three unsupported records give it three times.
const std::string debug_line = "Debug: Unknown or Unsupported S record Format.\n";

// Here n counts the data records behind the last end record, or those of the whole file if it has
// no end record.
std::string lost(int n) {
    return "Warning:  " + std::to_string(n) +
           " data record(s) after the last S9 record not written.\n";
}

// The image starts at the lowest address read, runs in address order and has its gaps filled: from
// 0x1010 to 0x1020 that is 16 bytes, from 0x0010 to 0x0100 it is 240. The record at 0xFFFFFFF0
// ends at 0x100000000, so the end of a block does not fit in 32 bits. In the long records 250 data
// bytes, 4 of address and 1 of checksum make a count of 255, the most a count byte holds, and
// 0x3000 plus 200 is 0x30C8, so the two join without fill.
std::vector<image_case> placement_cases() {
    return {
        {.name = "HoleBetweenBlocksIsFilled",
         .input = dos_file({record(1, 0x1000, a16), record(1, 0x1020, b16), end_record}),
         .image = a16 + ff(16) + b16},
        {.name = "BlockAtZero",
         .input = dos_file({record(1, 0x0000, a16), record(1, 0x0100, b16), end_record}),
         .image = a16 + ff(240) + b16},
        {.name = "LeadingGapIsSkipped",
         .input = dos_file({record(1, 0xF800, a16), end_record}),
         .image = a16},
        {.name = "BackToBackBlocks",
         .input = dos_file({record(1, 0x2000, a16), record(1, 0x2010, b16), end_record}),
         .image = a16 + b16},
        {.name = "DescendingOrder",
         .input = dos_file(
             {record(3, 0x9000, c16), record(1, 0x8010, b16), record(1, 0x8000, a16), end_record}),
         .image = srec::image_of({{0x8000, a16}, {0x8010, b16}, {0x9000, c16}})},
        {.name = "S2AndS3Addresses",
         .input = dos_file({record(2, 0x012345, b16), record(1, 0xF800, a16),
                            record(3, 0x00020000, c16), end_record}),
         .image = srec::image_of({{0xF800, a16}, {0x12345, b16}, {0x20000, c16}})},
        {.name = "RecordEndingAtTopOfRange",
         .input = dos_file({record(3, 0xFFFFFFF0, a16), end_record}),
         .image = a16},
        {.name = "LongRecordsAreReadWhole",
         .input = dos_file(
             {record(1, 0x3000, pattern(200, 4)), record(3, 0x30C8, pattern(250, 5)), end_record}),
         .image = pattern(200, 4) + pattern(250, 5)},
        {.name = "EmptyLastRecordEndsWithFill",
         .input = dos_file({record(1, 0x1000, a16), record(1, 0x1020, ""), end_record}),
         .image = a16 + ff(16)},
        // Equal addresses keep the order they were read in: an empty record
        // read first is followed by the full one without overlap.
        {.name = "EqualAddressesKeepReadOrder",
         .input = dos_file(
             {record(1, 0x0200, b16), record(1, 0x0100, ""), record(1, 0x0100, a16), end_record}),
         .image = a16 + ff(0xF0) + b16},
        {.name = "EmptyFile", .input = "", .image = ""},
        {.name = "EndRecordAlone", .input = dos_file({end_record}), .image = ""},
    };
}

// An end record writes but does not empty the collection, and the image file goes on where the
// previous one stopped. In SecondS9WritesFromZero the first S9 gives the 16 bytes alone, the
// second 256 bytes of fill for 0x0000 to 0x00FF and the block again. In RecordsAppendedAfterS9 the
// late record at 0x0200 is sorted in between the other two for the second pass, which leaves gaps
// of 0xF0 on both sides of it. The odd record holds three whole bytes, so it ends at 0x1003, where
// the next one starts.
std::vector<image_case> second_end_record_cases() {
    return {
        // The second S9 writes the whole collection again, from address 0.
        {.name = "SecondS9WritesFromZero",
         .input = dos_file({record(1, 0x0100, a16), end_record, end_record}),
         .image = a16 + ff(256) + a16},
        // Records after an S9 join the ordered collection at its end.
        {.name = "RecordsAppendedAfterS9",
         .input = dos_file({record(1, 0x0300, c16), record(1, 0x0100, a16), end_record,
                            record(1, 0x0200, b16), end_record}),
         .image = a16 + ff(0x1F0) + c16 + ff(0x100) + a16 + ff(0xF0) + b16 + ff(0xF0) + c16},
        // The records are decoded once, as they are read, but each S9 that
        // writes a damaged one says so again, at its place among the blocks.
        {.name = "OddDigitWarnedByEachS9",
         .input = dos_file({"S1081000010203499", end_record, record(1, 0x1003, b16), end_record}),
         .image = "\x01\x02\x03" + ff(0x1000) + "\x01\x02\x03" + b16,
         .out = "Warning: end of hex string on odd char.\n"
                "Warning: end of hex string on odd char.\n",
         .options = {"--ignore-checksums"}},
    };
}

// Many rows place a line to be ignored beside a good record at the same address. If such a line
// were read as data, the two would overlap and the run would stop, so an unchanged image proves
// that it was skipped. Behind the Ctrl-Z stands a record at 0x1010 that would lengthen the image
// if reading went on. The string with the NUL needs its length of 5 spelled out, or it would end
// before its first character.
std::vector<image_case> reading_cases() {
    // Adding a new type to rec.substr(2) changes the type and nothing else; the checksum still
    // fits, because it covers the count, address and data but not the type.
    std::string rec = record(1, 0x1000, a16);
    return {
        {.name = "IgnoredLinesPrintNothing",
         .input = dos_file({"S00600004844521B", "* comment", "", "   " + rec, "s" + rec.substr(1),
                            rec, end_record}),
         .image = a16},
        // S5 and S6 count records, as other tools write them by default,
        // whatever their count and checksum say.
        {.name = "RecordCountsAreSkipped",
         .input =
             dos_file({"S5030001FB", rec, "S6040000FF", "S5", "S6" + rec.substr(2), end_record}),
         .image = a16},
        {.name = "UnsupportedTypesAreDropped",
         .input = dos_file({"S4" + rec.substr(2), "SX" + rec.substr(2), "S", rec, end_record}),
         .image = a16,
         .out = debug_line + debug_line + debug_line},
        {.name = "LowerCaseDigits",
         .input = dos_file({lower_digits(record(1, 0xAB00, a16)),
                            lower_digits(record(1, 0xAB10, b16)), end_record}),
         .image = a16 + b16},
        {.name = "CarriageReturnsDroppedAnywhere",
         .input = "S113\r1000" + rec.substr(8, 10) + "\r" + rec.substr(18) + "\r\r\n" + end_record +
                  "\n",
         .image = a16},
        {.name = "LastLineWithoutLineEnd", .input = rec + "\n" + end_record, .image = a16},
        {.name = "CtrlZEndsTheInput",
         .input =
             dos_file({rec, end_record}) + "\x1A" + dos_file({record(1, 0x1010, b16), end_record}),
         .image = a16},
        {.name = "NulEndsTheLineText",
         .input = rec + std::string("\0ABCD", 5) + "\r\n" + end_record + "\r\n",
         .image = a16},
        {.name = "TrailingBlanksAndTabsRemoved",
         .input = dos_file({rec + " \t ", end_record + " "}),
         .image = a16},
        {.name = "OddDigitCountDropsHalfByte",
         .input = dos_file({"S1081000010203499", record(1, 0x1004, b16), end_record}),
         .image = "\x01\x02\x03" + ff(1) + b16,
         .out = "Warning: end of hex string on odd char.\n",
         .options = {"--ignore-checksums"}},
    };
}

// These runs end with 255 and leave no image, even where a good block at a lower address comes
// first. A block may start exactly at the end of the last one but not before it: 16 bytes at
// 0x1000 end at 0x1010, so another start at 0x1000 overlaps. That holds for a record without data
// too, as the second and third rows show. The message on a bad digit gives the character's code,
// 0x47 for 'G' and 0x20 for a blank, whether it stands first or second in its pair.
std::vector<image_case> stop_cases() {
    return {
        {.name = "OverlapStopsWithThreeMessages",
         .input = dos_file(
             {record(1, 0x0F00, a16), record(1, 0x1000, b16), record(1, 0x1000, c16), end_record}),
         .image = no_image,
         .out = overlap_message("00001000", "00001010"),
         .status = 255},
        {.name = "EqualAddressesFullRecordFirst",
         .input = dos_file({record(1, 0x0100, a16), record(1, 0x0100, ""), end_record}),
         .image = no_image,
         .out = overlap_message("00000100", "00000110"),
         .status = 255},
        {.name = "OverlapAtTopOfRange",
         .input = dos_file({record(3, 0xFFFFFFF0, a16), record(3, 0xFFFFFFFF, ""), end_record}),
         .image = no_image,
         .out = overlap_message("FFFFFFFF", "100000000"),
         .status = 255},
        {.name = "InvalidHexCharacter",
         .input = dos_file({record(1, 0x1000, a16),
                            "S1071010"
                            "0102G304"
                            "00",
                            end_record}),
         .image = no_image,
         .out = "Error:  invalid hex character: 0x47 in input.\n",
         .status = 255},
        {.name = "InvalidLowDigit",
         .input = dos_file({"S1071010"
                            "010G0304"
                            "00",
                            end_record}),
         .image = no_image,
         .out = "Error:  invalid hex character: 0x47 in input.\n",
         .status = 255},
        // A bad digit read after one S9 stops the run only at the next.
        {.name = "InvalidDigitStopsTheS9ThatWritesIt",
         .input = dos_file({record(1, 0x1000, a16), end_record,
                            "S1061010"
                            "0102G3"
                            "00",
                            end_record}),
         .image = no_image,
         .out = "Error:  invalid hex character: 0x47 in input.\n",
         .status = 255},
        {.name = "BlankInsideData",
         .input = dos_file({"S1051010"
                            "01 2"
                            "00",
                            end_record}),
         .image = no_image,
         .out = "Error:  invalid hex character: 0x20 in input.\n",
         .status = 255},
    };
}

std::string malformed(int line) {
    return "Error:  malformed S record in line " + std::to_string(line) + ".\n";
}

// Unlike a bad data digit, a bad length or address stops the run as the line is read: several rows
// have no end record and still expect 255, not the warning about lost records. Behind the type,
// S1, S2 and S3 need at least 8, 10 and 12 digits for count, address and checksum; "S10310FF" has
// 6. Blanks at the end are removed before that length is looked at. In the last row 9 bytes from
// 0xFFFFFFF8 reach 0x100000001, one past what RecordEndingAtTopOfRange allows.
std::vector<image_case> malformed_cases() {
    // Its first 8 characters are type, count and address, so head.substr(8) is the data and
    // checksum that AddressNotHex puts behind its own damaged start.
    std::string head = record(1, 0x1000, a16);
    return {
        // Not even what an earlier S9 wrote stays.
        {.name = "S1TooShort",
         .input = dos_file({head, end_record, "S10310FF"}),
         .image = no_image,
         .out = malformed(3),
         .status = 255},
        {.name = "S2TooShort",
         .input = dos_file({"S204000000"}),
         .image = no_image,
         .out = malformed(1),
         .status = 255},
        {.name = "S3TooShort",
         .input = dos_file({"* x", "S3050000000"}),
         .image = no_image,
         .out = malformed(2),
         .status = 255},
        {.name = "BlanksDoNotCountAsFields",
         .input = dos_file({"S1030000  \t"}),
         .image = no_image,
         .out = malformed(1),
         .status = 255},
        {.name = "AddressNotHex",
         .input = dos_file({"S1131G00" + head.substr(8)}),
         .image = no_image,
         .out = malformed(1),
         .status = 255},
        {.name = "AddressWithBlank",
         .input = dos_file({"S20510 000FF"}),
         .image = no_image,
         .out = malformed(1),
         .status = 255},
        {.name = "DataPastTopOfRange",
         .input = dos_file({record(3, 0xFFFFFFF8, pattern(9, 1)), end_record}),
         .image = no_image,
         .out = malformed(1),
         .status = 255},
    };
}

// Data that no end record writes makes the run fail with status 1 rather than 255, and an image
// already written by an earlier S9 is withdrawn too. The number printed leaves out records that an
// earlier S9 wrote: RecordsAfterLastS9 has two data records but loses one.
std::vector<image_case> lost_data_cases() {
    return {
        {.name = "NoEndRecord",
         .input = dos_file({record(1, 0x1000, a16), record(1, 0x1010, b16)}),
         .image = no_image,
         .out = lost(2),
         .status = 1},
        {.name = "RecordsAfterLastS9",
         .input = dos_file({record(1, 0x1000, a16), end_record, record(1, 0x1010, b16)}),
         .image = no_image,
         .out = lost(1),
         .status = 1},
        // No S9 writes it, so its bad digit is never met.
        {.name = "InvalidDigitAfterLastS9",
         .input = dos_file({record(1, 0x1000, a16), end_record,
                            "S1061010"
                            "0102G3"
                            "00"}),
         .image = no_image,
         .out = lost(1),
         .status = 1},
    };
}

// S7 and S8, the end records of 32- and 24-bit files, close the collection
// exactly as S9 does, whatever their address.
std::vector<image_case> other_end_record_cases() {
    // Both carry an address other than zero, and the expected images show no trace of it.
    const std::string s7 = record(7, 0x01234567, ""), s8 = record(8, 0x012345, "");
    return {
        {.name = "S8WritesS2Data",
         .input = dos_file({record(2, 0x012345, a16), record(2, 0x012365, b16), s8}),
         .image = a16 + ff(16) + b16},
        {.name = "S7WritesS3Data",
         .input = dos_file({record(3, 0x00020010, b16), record(3, 0x00020000, a16), s7}),
         .image = a16 + b16},
        {.name = "SecondS7WritesFromZero",
         .input = dos_file({record(3, 0x0100, a16), s7, s7}),
         .image = a16 + ff(256) + a16},
        {.name = "S8ThenS9EachWrite",
         .input = dos_file({record(1, 0x0010, a16), s8, end_record}),
         .image = a16 + ff(16) + a16},
        {.name = "RecordsAfterLastS8",
         .input = dos_file({record(2, 0x1000, a16), s8, record(2, 0x1010, b16)}),
         .image = no_image,
         .out = lost(1),
         .status = 1},
        {.name = "RecordsAfterLastS7",
         .input =
             dos_file({record(3, 0x1000, a16), s7, record(3, 0x2000, b16), record(3, 0x3000, c16)}),
         .image = no_image,
         .out = lost(2),
         .status = 1},
        {.name = "S7OfAnyLengthAloneUnchecked",
         .input = dos_file({"S7", "S8"}),
         .image = "",
         .options = {"--ignore-checksums"}},
    };
}

// Adds nothing to the parameter: a row is plain data, so its tables can be extended without
// touching the test body.
class ImageFromOneFile : public ::testing::TestWithParam<image_case> {};

// Runs the converter on the row's input and compares the status, both output streams and the files
// left behind.
TEST_P(ImageFromOneFile, ImageMessagesAndStatus) {
    const image_case &c = GetParam();
    // The options must stand before the file name, because a word behind it is taken as another
    // file.
    std::vector<std::string> args = c.options;
    args.push_back("PROG.S19");
    e2e::outcome r =
        e2e::run({.program = "srec-bin", .args = args, .extra = {{"PROG.S19", c.input}}});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    // Errors and warnings go to standard output, so this stream stays empty in failing rows too.
    EXPECT_EQ(r.err, "");
    if (!c.image) {
        // The full list of entries is compared, so a leftover temporary file fails the row just as
        // a partial image does.
        EXPECT_EQ(r.entries(), std::vector<std::string>{"PROG.S19"});
        return;
    }
    // The image takes the input's name with .bin in place of the extension.
    EXPECT_EQ(r.entries(), (std::vector<std::string>{"PROG.S19", "PROG.bin"}));
    EXPECT_EQ(r.file("PROG.bin"), *c.image);
}

// GoogleTest accepts letters, digits and underscores in these names and wants them unique within
// one suite, which binds the name of a new row.
auto case_name = [](const ::testing::TestParamInfo<image_case> &info) {
    return std::string(info.param.name);
};

INSTANTIATE_TEST_SUITE_P(Placement, ImageFromOneFile, ::testing::ValuesIn(placement_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(SecondEndRecord, ImageFromOneFile,
                         ::testing::ValuesIn(second_end_record_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Reading, ImageFromOneFile, ::testing::ValuesIn(reading_cases()),
                         case_name);
// Status 255 is shared by this table and the malformed records; the message tells them apart.
INSTANTIATE_TEST_SUITE_P(Stops, ImageFromOneFile, ::testing::ValuesIn(stop_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Malformed, ImageFromOneFile, ::testing::ValuesIn(malformed_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(LostData, ImageFromOneFile, ::testing::ValuesIn(lost_data_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(OtherEndRecords, ImageFromOneFile,
                         ::testing::ValuesIn(other_end_record_cases()), case_name);

} // namespace
