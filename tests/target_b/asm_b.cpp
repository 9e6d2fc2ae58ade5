#include "asm_b.h"

#include <gtest/gtest.h>

namespace asm_b {

assembly assemble(const std::string &source, const std::vector<std::string> &options) {
    harness::scratch_dir dir;
    dir.write("t.asm", source);
    std::vector<std::string> args = {"t.asm"};
    if (!options.empty()) {
        args.push_back("-");
        args.insert(args.end(), options.begin(), options.end());
    }
    assembly result;
    result.run = harness::run(harness::program("asm-b"), args, dir.path());
    if (dir.exists("t.s19")) result.object = dir.read("t.s19");
    return result;
}

std::vector<std::string> diagnostics(const std::string &out) {
    std::vector<std::string> found;
    for (const std::string &line : harness::lines(out))
        if (line.rfind("  ", 0) == 0 && (line.find(":  Error -> ") != std::string::npos ||
                                         line.find(":  Warning --- ") != std::string::npos))
            found.push_back(line);
    return found;
}

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1; // the writer uses upper case only
}

bool hex_bytes(const std::string &text, std::vector<std::uint8_t> &out) {
    if (text.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = hex_digit(text[i]), lo = hex_digit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
}

} // namespace

std::vector<srecord> read_srecords(const std::string &text) {
    std::vector<srecord> records;
    std::size_t pos = 0;
    bool ended = false;
    int number = 0;
    while (pos < text.size()) {
        ++number;
        std::size_t eol = text.find("\r\n", pos);
        if (eol == std::string::npos) {
            ADD_FAILURE() << "record " << number << " does not end with CR LF";
            break;
        }
        std::string line = text.substr(pos, eol - pos);
        pos = eol + 2;
        if (ended) ADD_FAILURE() << "record " << number << " follows the S9 record";
        std::vector<std::uint8_t> bytes;
        if (line.size() < 4 || line[0] != 'S' || (line[1] != '1' && line[1] != '9') ||
            !hex_bytes(line.substr(2), bytes) || bytes.size() < 4) {
            ADD_FAILURE() << "record " << number << " is malformed: " << line;
            continue;
        }
        if (bytes[0] != bytes.size() - 1) {
            ADD_FAILURE() << "record " << number << " count field is wrong: " << line;
            continue;
        }
        unsigned sum = 0;
        for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
            sum += bytes[i];
        if (static_cast<std::uint8_t>(~sum) != bytes.back()) {
            ADD_FAILURE() << "record " << number << " checksum is wrong: " << line;
            continue;
        }
        srecord rec;
        rec.type = line[1];
        rec.address = static_cast<std::uint16_t>(bytes[1] << 8 | bytes[2]);
        rec.data.assign(bytes.begin() + 3, bytes.end() - 1);
        if (rec.type == '1' && (rec.data.empty() || rec.data.size() > 32))
            ADD_FAILURE() << "record " << number << " holds " << rec.data.size() << " bytes";
        if (rec.type == '9') {
            if (!rec.data.empty()) ADD_FAILURE() << "S9 record with data: " << line;
            ended = true;
        }
        records.push_back(rec);
    }
    if (!ended && !text.empty()) ADD_FAILURE() << "no S9 record at the end";
    return records;
}

std::vector<std::uint8_t> object_bytes(const std::string &text) {
    std::vector<std::uint8_t> bytes;
    for (const srecord &rec : read_srecords(text))
        bytes.insert(bytes.end(), rec.data.begin(), rec.data.end());
    return bytes;
}

std::map<std::uint32_t, std::uint8_t> memory_image(const std::vector<srecord> &records) {
    std::map<std::uint32_t, std::uint8_t> memory;
    for (const srecord &rec : records) {
        if (rec.type != '1') continue;
        for (std::size_t i = 0; i < rec.data.size(); ++i) {
            std::uint32_t address = (rec.address + i) & 0xFFFF;
            if (!memory.emplace(address, rec.data[i]).second)
                ADD_FAILURE() << "address " << std::hex << address << " loaded twice";
        }
    }
    return memory;
}

std::string flat_image(const std::map<std::uint32_t, std::uint8_t> &memory) {
    if (memory.empty()) return {};
    std::uint32_t low = memory.begin()->first, high = memory.rbegin()->first;
    std::string image(high - low + 1, '\xFF');
    for (const auto &[address, byte] : memory)
        image[address - low] = static_cast<char>(byte);
    return image;
}

std::string hex(const std::vector<std::uint8_t> &bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

void PrintTo(const source_case &c, std::ostream *os) {
    *os << '"';
    for (char ch : c.source)
        *os << (ch == '\n' ? std::string("\\n") : std::string(1, ch));
    *os << '"';
}

void check_case(const source_case &c) {
    SCOPED_TRACE(c.source);
    assembly a = assemble(c.source);
    std::vector<std::string> expected;
    int errors = 0;
    for (const std::string &d : c.diags) {
        expected.push_back("  t.asm," + d);
        if (d.find(":  Error -> ") != std::string::npos) ++errors;
    }
    EXPECT_EQ(diagnostics(a.run.out), expected);
    EXPECT_EQ(a.run.status, errors);
    if (c.bytes == nullptr)
        EXPECT_EQ(a.object, "") << "pass 1 failed, so the object file stays empty";
    else
        EXPECT_EQ(hex(object_bytes(a.object)), c.bytes);
}

} // namespace asm_b
