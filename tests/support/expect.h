// Expected output, worked out independently of the assembler: S-records
// with their checksums, listing lines in their columns, the diagnostics and
// the closing counts; and an S-record reader that checks every record and
// rebuilds the memory image.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace expect {

using bytes = std::vector<int>;

inline std::string hex(int value, int digits, bool upper) {
    char buf[16];
    std::snprintf(buf, sizeof buf, upper ? "%0*X" : "%0*x", digits, value);
    return buf;
}

// One S1 data record; the checksum is the one's complement of the byte sum
// of count, address and data.
inline std::string s1(int address, const bytes &data) {
    int count = static_cast<int>(data.size()) + 3;
    int sum = count + (address >> 8 & 0xFF) + (address & 0xFF);
    std::string r = "S1" + hex(count, 2, true) + hex(address >> 8 & 0xFF, 2, true) +
                    hex(address & 0xFF, 2, true);
    for (int b : data) {
        r += hex(b & 0xFF, 2, true);
        sum += b & 0xFF;
    }
    return r + hex(~sum & 0xFF, 2, true) + "\r\n";
}

inline std::string s9(int entry) {
    int sum = 3 + (entry >> 8 & 0xFF) + (entry & 0xFF);
    return "S903" + hex(entry >> 8 & 0xFF, 2, true) + hex(entry & 0xFF, 2, true) +
           hex(~sum & 0xFF, 2, true) + "\r\n";
}

// Records of a byte run that nothing interrupts: 32 bytes each.
inline std::string run_of(int address, const bytes &data) {
    std::string r;
    for (std::size_t i = 0; i < data.size(); i += 32) {
        std::size_t n = data.size() - i < 32 ? data.size() - i : 32;
        r += s1(address + static_cast<int>(i), bytes(data.begin() + i, data.begin() + i + n));
    }
    return r;
}

inline bytes repeat(int value, int count) {
    return bytes(static_cast<std::size_t>(count), value);
}

constexpr int no_address = -1;

// One listing line: number, address, six byte cells, cycle field, text,
// then continuation lines of six bytes up to the 64th byte.
inline std::string list(int line, int address, const bytes &code, const std::string &text,
                        int cycles = 0) {
    char num[16];
    std::snprintf(num, sizeof num, "%04d ", line);
    std::string r = num;
    r += address >= 0 ? hex(address, 4, false) : "    ";
    for (std::size_t i = 0; i < 6; ++i)
        r += i < code.size() ? " " + hex(code[i] & 0xFF, 2, false) : "   ";
    r += "  ";
    if (cycles != 0) {
        char field[16];
        std::snprintf(field, sizeof field, "[%3d ] ", cycles);
        r += field;
    } else {
        r += "       ";
    }
    r += text;
    for (std::size_t i = 6; i < code.size() && i < 64; ++i) {
        if ((i - 6) % 6 == 0) r += "\n         ";
        r += " " + hex(code[i] & 0xFF, 2, false);
    }
    return r + "\n";
}

inline std::string error(const std::string &file, int line, const std::string &message) {
    return "  " + file + "," + std::to_string(line) + ":  Error -> " + message + "\n";
}
inline std::string warning(const std::string &file, int line, const std::string &message) {
    return "  " + file + "," + std::to_string(line) + ":  Warning --- " + message + "\n";
}
inline std::string note(int line, const std::string &message) {
    return "  NOTE (line " + std::to_string(line) + "):  " + message + "\n";
}
inline std::string assembling(const std::string &file) {
    return "\n  Assembling " + file + "\n";
}
inline std::string counts(int errors, int warnings) {
    return "\n\nNumber of errors " + std::to_string(errors) + "\nNumber of warnings " +
           std::to_string(warnings) + "\n";
}
inline std::string cycles_counted(long total) {
    return "  Cycles Counted:  " + std::to_string(total) + "\n\n";
}
inline std::string page_header(const std::string &file, int page) {
    std::string name = file;
    if (name.size() < 40) name.append(40 - name.size(), ' ');
    char num[16];
    std::snprintf(num, sizeof num, "page %3d\n", page);
    return "\f\n" + name + "     " + num;
}

// What an S-record file holds, checked record by record.
struct srec_image {
    std::string problem;          // empty when every record is sound
    std::map<int, int> memory;    // address -> byte, from the S1 records
    std::vector<int> record_size; // data bytes of each S1 record
    int entry = -1;               // address of the S9 record
};

inline int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1; // lower case is not what the object file holds
}

inline srec_image read_srecords(const std::string &text) {
    srec_image img;
    std::size_t pos = 0;
    int number = 0;
    while (pos < text.size()) {
        ++number;
        std::string where = "record " + std::to_string(number) + ": ";
        std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            img.problem = where + "no CR LF at its end";
            return img;
        }
        std::string rec = text.substr(pos, end - pos);
        pos = end + 2;
        if (img.entry >= 0) {
            img.problem = where + "follows the S9 record";
            return img;
        }
        if (rec.size() < 10 || rec.size() % 2 != 0 || rec[0] != 'S' ||
            (rec[1] != '1' && rec[1] != '9')) {
            img.problem = where + "malformed: " + rec;
            return img;
        }
        bytes field;
        for (std::size_t i = 2; i < rec.size(); i += 2) {
            int hi = hex_value(rec[i]), lo = hex_value(rec[i + 1]);
            if (hi < 0 || lo < 0) {
                img.problem = where + "not upper-case hex: " + rec;
                return img;
            }
            field.push_back(hi * 16 + lo);
        }
        if (field[0] != static_cast<int>(field.size()) - 1) {
            img.problem = where + "count does not match its length: " + rec;
            return img;
        }
        int sum = 0;
        for (int b : field)
            sum += b;
        if ((sum & 0xFF) != 0xFF) {
            img.problem = where + "bad checksum: " + rec;
            return img;
        }
        int address = field[1] << 8 | field[2];
        int data = static_cast<int>(field.size()) - 4;
        if (rec[1] == '9') {
            if (data != 0) {
                img.problem = where + "S9 record with data";
                return img;
            }
            img.entry = address;
            continue;
        }
        if (data < 1 || data > 32 || address + data > 0x10000) {
            img.problem = where + "data does not fit: " + rec;
            return img;
        }
        for (int i = 0; i < data; ++i) {
            if (!img.memory.emplace(address + i, field[3 + i]).second) {
                img.problem = where + "overlaps an earlier record at " + hex(address + i, 4, true);
                return img;
            }
        }
        img.record_size.push_back(data);
    }
    if (img.entry < 0) img.problem = "no S9 record at the end";
    return img;
}

// The flat image from the lowest to the highest address, holes 0xFF.
inline std::string flat_image(const std::map<int, int> &memory) {
    std::string image;
    if (memory.empty()) return image;
    int low = memory.begin()->first, high = memory.rbegin()->first;
    image.assign(static_cast<std::size_t>(high - low + 1), '\xff');
    for (const auto &[address, value] : memory)
        image[static_cast<std::size_t>(address - low)] = static_cast<char>(value);
    return image;
}

} // namespace expect
