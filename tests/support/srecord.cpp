/*
 * Turns addresses and data into S-record text and reads such text back into records, a memory map
 * and a list of problems. The builders end in record, which works out count and checksum; read
 * shares none of their helpers, so a mistake on one side is not repeated on the other. read
 * reports faults as strings, and checked turns them into failures of the running test.
 */
#include "srecord.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace srecord {

namespace {

void put_byte(std::string &text, unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    text += digits[value >> 4 & 0xF];
    text += digits[value & 0xF];
}

int address_bytes(int type) {
    if (type == 2 || type == 8) return 3;
    if (type == 3 || type == 7) return 4;
    return 2;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1; // lower case is not what the object file holds
}

std::string hex4(std::uint32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(value));
    return buf;
}

} // namespace

std::string record(int type, std::uint32_t address, const std::string &data) {
    int width = address_bytes(type);
    // The count covers address, data and the checksum byte itself, hence the + 1: two data bytes
    // in an S1 give 2 + 2 + 1 = 5.
    unsigned count = static_cast<unsigned>(width + data.size() + 1);
    std::string text = "S" + std::to_string(type);
    put_byte(text, count & 0xFF);
    unsigned sum = count;
    for (int i = width - 1; i >= 0; --i) {
        unsigned b = address >> (8 * i) & 0xFF;
        put_byte(text, b);
        sum += b;
    }
    for (char c : data) {
        put_byte(text, static_cast<unsigned char>(c));
        sum += static_cast<unsigned char>(c);
    }
    // The checksum complements the low byte of the sum: 05 + 01 + 00 + 12 + 34 is 4C, so B3.
    put_byte(text, ~sum & 0xFF);
    return text;
}

std::string s1(int address, const bytes &data) {
    return record(1, static_cast<std::uint32_t>(address) & 0xFFFF,
                  std::string(data.begin(), data.end())) +
           "\r\n";
}

std::string s9(int entry) {
    return record(9, static_cast<std::uint32_t>(entry) & 0xFFFF, "") + "\r\n";
}

std::string run_of(int address, const bytes &data) {
    std::string r;
    // 70 bytes at 0x100 become records of 32, 32 and 6 at 0x100, 0x120 and 0x140; no data gives an
    // empty string.
    for (std::size_t i = 0; i < data.size(); i += 32) {
        std::size_t n = data.size() - i < 32 ? data.size() - i : 32;
        r += s1(address + static_cast<int>(i), bytes(data.begin() + i, data.begin() + i + n));
    }
    return r;
}

image read(const std::string &text) {
    image img;
    std::size_t pos = 0;
    int number = 0;
    while (pos < text.size()) {
        ++number;
        std::string where = "record " + std::to_string(number) + ": ";
        std::size_t end = text.find('\n', pos);
        std::string rec;
        if (end == std::string::npos) {
            img.problems.push_back(where + "no CR LF at its end");
            rec = text.substr(pos);
            pos = text.size();
        } else {
            // On an empty first line end is 0 and end - 1 would wrap around; end > pos guards that
            // read.
            bool cr = end > pos && text[end - 1] == '\r';
            rec = text.substr(pos, end - pos - (cr ? 1 : 0));
            pos = end + 1;
            if (!cr) img.problems.push_back(where + "ends in LF without CR");
        }
        if (img.has_end) img.problems.push_back(where + "follows the S9 record");
        // Ten characters make an S9 without data: S, type, count, four address digits, checksum.
        // This minimum and the even length keep the indexing of rec and field below in range.
        if (rec.size() < 10 || rec.size() % 2 != 0 || rec[0] != 'S' ||
            (rec[1] != '1' && rec[1] != '9')) {
            img.problems.push_back(where + "malformed: " + rec);
            continue;
        }
        bytes field;
        bool digits_ok = true;
        for (std::size_t i = 2; i < rec.size(); i += 2) {
            int hi = hex_digit(rec[i]), lo = hex_digit(rec[i + 1]);
            if (hi < 0 || lo < 0) digits_ok = false;
            field.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        }
        if (!digits_ok) {
            img.problems.push_back(where + "not upper-case hex: " + rec);
            continue;
        }
        // The count leaves itself out: S104000001FA has five bytes after the type and a count of
        // 4.
        if (field[0] != field.size() - 1) {
            img.problems.push_back(where + "count does not match its length: " + rec);
            continue;
        }
        unsigned sum = 0;
        for (std::uint8_t b : field)
            sum += b;
        // A sound record sums to FF in the low byte: 04 + 00 + 00 + 01 + FA. A bad one is reported
        // but still loaded.
        if ((sum & 0xFF) != 0xFF) img.problems.push_back(where + "bad checksum: " + rec);
        line l;
        l.type = rec[1];
        l.address = static_cast<std::uint16_t>(field[1] << 8 | field[2]);
        l.data.assign(field.begin() + 3, field.end() - 1);
        img.records.push_back(l);
        if (l.type == '9') {
            if (!l.data.empty()) img.problems.push_back(where + "S9 record with data");
            img.has_end = true;
            img.entry = l.address;
            continue;
        }
        if (l.data.empty() || l.data.size() > 32)
            img.problems.push_back(where + "S1 of " + std::to_string(l.data.size()) + " bytes");
        // The sum is one past the last byte, so a single byte at FFFF gives 10000 and passes.
        if (l.address + l.data.size() > 0x10000)
            img.problems.push_back(where + "runs past FFFF: " + rec);
        for (std::size_t i = 0; i < l.data.size(); ++i) {
            std::uint32_t at = l.address + static_cast<std::uint32_t>(i);
            // emplace keeps the byte loaded first and refuses a later one for the same address.
            if (!img.memory.emplace(at, l.data[i]).second)
                img.problems.push_back(where + "loads over an earlier byte at " + hex4(at));
        }
    }
    if (!img.has_end) img.problems.push_back("no S9 record at the end");
    return img;
}

bytes data_bytes(const image &img) {
    bytes all;
    for (const line &l : img.records)
        if (l.type == '1') all.insert(all.end(), l.data.begin(), l.data.end());
    return all;
}

image checked(const std::string &text) {
    image img = read(text);
    // EXPECT_EQ does not end the test, so the caller gets the image even when there are problems.
    EXPECT_EQ(img.problems, std::vector<std::string>{}) << text;
    return img;
}

bytes object_bytes(const std::string &text) {
    return data_bytes(checked(text));
}

std::string flat(const std::map<std::uint32_t, std::uint8_t> &memory) {
    if (memory.empty()) return {};
    std::uint32_t low = memory.begin()->first, high = memory.rbegin()->first;
    // Memory of 01 at 0x10 and 02 at 0x12 gives 01 FF 02.
    std::string flat_bytes(high - low + 1, '\xFF');
    for (const auto &[address, value] : memory)
        flat_bytes[address - low] = static_cast<char>(value);
    return flat_bytes;
}

} // namespace srecord
