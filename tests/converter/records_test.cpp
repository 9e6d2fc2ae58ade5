// Damaged records: each kind of damage stops the conversion of its file with
// a message naming the line, and --ignore-checksums takes the same file as
// it was taken before records were checked.
#include "e2e.h"
#include "srec_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace srec;

namespace {

const std::string a16 = pattern(16, 1), b16 = pattern(16, 2);

std::string two_digits(unsigned value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

std::string with_count(const std::string &rec, unsigned count) {
    return rec.substr(0, 2) + two_digits(count) + rec.substr(4);
}

std::string with_checksum(const std::string &rec, const std::string &checksum) {
    return rec.substr(0, rec.size() - 2) + checksum;
}

// One bit of the checksum turned over.
std::string wrong_checksum(const std::string &rec) {
    unsigned checksum = static_cast<unsigned>(std::stoul(rec.substr(rec.size() - 2), nullptr, 16));
    return with_checksum(rec, two_digits(checksum ^ 0x01));
}

std::string count_mismatch(int line) {
    return "Error:  count mismatch in line " + std::to_string(line) + ".\n";
}

std::string checksum_mismatch(int line) {
    return "Error:  checksum mismatch in line " + std::to_string(line) + ".\n";
}

std::string malformed(int line) {
    return "Error:  malformed S record in line " + std::to_string(line) + ".\n";
}

struct damage_case {
    const char *name;
    std::vector<std::string> lines;
    std::string checked_out;           // status 255 and no image
    std::string unchecked_image = a16; // the one record's data, as most rows keep it
    std::string unchecked_out = "";
};

void PrintTo(const damage_case &c, std::ostream *os) {
    *os << c.name;
}

std::vector<damage_case> damage_cases() {
    const std::string rec = record(1, 0x1000, a16);
    // The same record with its first data byte changed on the way, its checksum not.
    std::string changed = a16;
    changed[0] = static_cast<char>(changed[0] ^ 0x10);
    const std::string stale = with_checksum(record(1, 0x1000, changed), rec.substr(rec.size() - 2));
    const unsigned count = 2 + 16 + 1;
    return {
        // The record of the report: FF 02 03 at $1000 with the checksum E3,
        // where 06 + 10 + 00 + FF + 02 + 03 = $11A gives E5.
        {.name = "ChecksumOfTheReport",
         .lines = {"S1061000FF0203E3", end_record},
         .checked_out = checksum_mismatch(1),
         .unchecked_image = "\xFF\x02\x03"},
        {.name = "DataChangedInTransit",
         .lines = {"S00600004844521B", stale, end_record},
         .checked_out = checksum_mismatch(2),
         .unchecked_image = changed},
        {.name = "S2Checksum",
         .lines = {wrong_checksum(record(2, 0x012345, a16)), end_record},
         .checked_out = checksum_mismatch(1)},
        {.name = "S3Checksum",
         .lines = {record(3, 0x1000, b16), wrong_checksum(record(3, 0x2000, a16)), end_record},
         .checked_out = checksum_mismatch(2),
         .unchecked_image = b16 + ff(0x1000 - 16) + a16},
        {.name = "ChecksumNotHex",
         .lines = {with_checksum(rec, "ZZ"), end_record},
         .checked_out = checksum_mismatch(1)},
        {.name = "CountOneTooHigh",
         .lines = {with_count(rec, count + 1), end_record},
         .checked_out = count_mismatch(1)},
        {.name = "CountOneTooLow",
         .lines = {with_count(rec, count - 1), end_record},
         .checked_out = count_mismatch(1)},
        {.name = "CountZero",
         .lines = {with_count(rec, 0), end_record},
         .checked_out = count_mismatch(1)},
        {.name = "CountNotHex",
         .lines = {"S1ZZ" + rec.substr(4), end_record},
         .checked_out = malformed(1)},
        // Unchecked, the last data byte is taken for the checksum.
        {.name = "ChecksumCutOff",
         .lines = {rec.substr(0, rec.size() - 2), end_record},
         .checked_out = count_mismatch(1),
         .unchecked_image = a16.substr(0, 15)},
        {.name = "OneDigitTooMany",
         .lines = {rec + "7", end_record},
         .checked_out = count_mismatch(1),
         .unchecked_out = "Warning: end of hex string on odd char.\n"},
        // More than the one byte of the count can say.
        {.name = "LongerThanACountCanSay",
         .lines = {record(1, 0x1000, pattern(300, 4)), end_record},
         .checked_out = count_mismatch(1),
         .unchecked_image = pattern(300, 4)},
        {.name = "S9Checksum", .lines = {rec, "S9030000FB"}, .checked_out = checksum_mismatch(2)},
        {.name = "S9Count", .lines = {rec, "S9040000FC"}, .checked_out = count_mismatch(2)},
        {.name = "S9WithoutFields", .lines = {rec, "S9"}, .checked_out = malformed(2)},
        {.name = "S9WithoutChecksum", .lines = {rec, "S9030000"}, .checked_out = malformed(2)},
        {.name = "S9AddressNotHex", .lines = {rec, "S9030G00FC"}, .checked_out = malformed(2)},
        {.name = "S8Checksum",
         .lines = {record(2, 0x1000, a16), wrong_checksum(record(8, 0x1000, ""))},
         .checked_out = checksum_mismatch(2)},
        {.name = "S7Count",
         .lines = {record(3, 0x1000, a16), with_count(record(7, 0x1000, ""), 4)},
         .checked_out = count_mismatch(2)},
        // What an earlier end record wrote goes with the rest.
        {.name = "DamageAfterAnImage",
         .lines = {rec, end_record, wrong_checksum(record(1, 0x1010, b16)), end_record},
         .checked_out = checksum_mismatch(3),
         .unchecked_image = a16 + ff(0x1000) + a16 + b16},
    };
}

class DamagedRecord : public testing::TestWithParam<damage_case> {};

TEST_P(DamagedRecord, StopsTheFileUnlessChecksAreIgnored) {
    const damage_case &c = GetParam();
    const std::string input = dos_file(c.lines);
    e2e::check({.name = "checked",
                .run = {.program = "srec-bin", .args = {"P.S19"}, .extra = {{"P.S19", input}}},
                .out = c.checked_out,
                .status = 255});
    e2e::check({.name = "unchecked",
                .run = {.program = "srec-bin",
                        .args = {"--ignore-checksums", "P.S19"},
                        .extra = {{"P.S19", input}}},
                .out = c.unchecked_out,
                .files = {{"P.bin", c.unchecked_image}}});
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedRecord, testing::ValuesIn(damage_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// The first damage met stops the file, whatever comes later.
TEST(DamagedRecord, FirstDamageInTheFileIsReported) {
    const std::string rec = record(1, 0x1000, a16);
    e2e::check({.name = "count then checksum",
                .run = {.program = "srec-bin",
                        .args = {"P.S19"},
                        .extra = {{"P.S19", dos_file({record(1, 0x0F00, b16), with_count(rec, 3),
                                                      wrong_checksum(rec), end_record})}}},
                .out = count_mismatch(2),
                .status = 255});
}

// Images finished before the damaged file stay; the files after it are not
// looked at.
TEST(DamagedRecord, EarlierImagesAreKept) {
    const std::string good = dos_file({record(1, 0x1000, a16), end_record});
    e2e::check(
        {.name = "second of three damaged",
         .run = {.program = "srec-bin",
                 .args = {"A.S19", "B.S19", "C.S19"},
                 .extra = {{"A.S19", good},
                           {"B.S19", dos_file({wrong_checksum(record(1, 0, b16)), end_record})},
                           {"C.S19", good}}},
         .out = "number of files = 3\nFILE: A.\nFILE: B.\n" + checksum_mismatch(1),
         .status = 255,
         .files = {{"A.bin", a16}}});
}

// Checked records of every kind and case that are whole convert as before.
TEST(DamagedRecord, WholeRecordsPassInEitherCase) {
    std::string s3 = record(3, 0x00020000, b16);
    for (char &c : s3)
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    const std::string input =
        dos_file({"S00600004844521B", record(1, 0xF000, a16), record(2, 0x010000, b16), s3,
                  "S5030003F9", record(7, 0x1000, ""), record(8, 0x1000, ""), end_record});
    const std::string once = image_of({{0xF000, a16}, {0x10000, b16}, {0x20000, b16}});
    // Each of the three end records writes the collection: the later two from address 0.
    const std::string again = ff(0xF000) + once;
    e2e::check({.name = "three kinds",
                .run = {.program = "srec-bin", .args = {"P.S19"}, .extra = {{"P.S19", input}}},
                .out = "",
                .files = {{"P.bin", once + again + again}}});
}

} // namespace
