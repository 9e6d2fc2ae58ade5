// S-records worked out independently of the programs: builders for records
// with their checksums, and a reader that checks every record of an object
// file and rebuilds the memory image from it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace srecord {

using bytes = std::vector<std::uint8_t>;

// A record of any type with its count and checksum in upper-case digits and
// no line end; the address takes 2, 3 or 4 bytes as the type says.
std::string record(int type, std::uint32_t address, const std::string &data);

// The records the assemblers write, each ending CR LF.
std::string s1(int address, const bytes &data);
std::string s9(int entry = 0);

// Records of a byte run that nothing interrupts: 32 bytes each.
std::string run_of(int address, const bytes &data);

struct line {
    char type = 0; // '1' or '9'
    std::uint16_t address = 0;
    bytes data;
};

// What an object file holds. Every fault is one entry in problems, so a
// test can show them all: a line without CR LF, a type other than S1 or S9,
// a digit that is not upper-case hex, a count that does not match the
// length, a bad checksum, an S1 of no data or more than 32 bytes, data in
// S9, anything after S9, no S9, a byte loaded twice, a record past $FFFF.
struct image {
    std::vector<std::string> problems;
    std::vector<line> records;                    // every readable record, in file order
    std::map<std::uint32_t, std::uint8_t> memory; // address -> byte, from the S1 records
    bool has_end = false;
    std::uint16_t entry = 0; // address of the S9 record
};

image read(const std::string &text);

// read, with every problem a failure of the current test.
image checked(const std::string &text);

// The data bytes of the S1 records, in file order.
bytes data_bytes(const image &img);

// The data bytes of an object file; each of its problems fails the test.
bytes object_bytes(const std::string &text);

// The flat image from the lowest to the highest address, holes 0xFF.
std::string flat(const std::map<std::uint32_t, std::uint8_t> &memory);

} // namespace srecord
