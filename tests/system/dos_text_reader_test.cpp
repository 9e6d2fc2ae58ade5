// The DOS-text line reader on files of its own: each line's kept text and
// whether it was cut short, with both programs' limits, at the edges of its
// read buffer, and across several files read through one reader.
#include <cstddef>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dos_text_reader.h"
#include "harness.h"
#include "system.h"

namespace {

using sys::dos_text_reader;

constexpr std::size_t assembler_limit = 511;
constexpr std::size_t buffer = dos_text_reader::buffer_size;

struct line {
    std::string text;
    bool cut_short = false;
    bool operator==(const line &other) const = default;
};

void PrintTo(const line &l, std::ostream *out) {
    *out << "{" << l.text.size() << " chars \"" << l.text.substr(0, 40) << "\""
         << (l.cut_short ? ", cut short" : "") << "}";
}

// Every line the reader gives for each file in turn, through one reader.
std::vector<std::vector<line>> read_files(const std::vector<std::string> &files,
                                          std::size_t kept_most) {
    harness::scratch_dir dir;
    dos_text_reader reader(kept_most);
    std::vector<std::vector<line>> all;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string name = "in" + std::to_string(i) + ".txt";
        dir.write(name, files[i]);
        sys::file_handle file = sys::open_for_reading(dir.file(name).c_str());
        EXPECT_NE(file, sys::no_file) << name;
        if (file == sys::no_file) break;
        reader.start(file);
        std::vector<line> lines;
        dos_text_reader::outcome got;
        while ((got = reader.next_line()) == dos_text_reader::outcome::line)
            lines.push_back({.text = std::string(reader.text()), .cut_short = reader.cut_short()});
        EXPECT_EQ(got, dos_text_reader::outcome::end) << name;
        // The end stays the end.
        EXPECT_EQ(reader.next_line(), dos_text_reader::outcome::end) << name;
        sys::close_file(file);
        all.push_back(lines);
    }
    return all;
}

std::vector<line> read_file(const std::string &bytes, std::size_t kept_most) {
    std::vector<std::vector<line>> all = read_files({bytes}, kept_most);
    return all.empty() ? std::vector<line>{} : all[0];
}

std::string text(std::size_t count, char c = 'a') {
    return std::string(count, c);
}

struct reader_case {
    const char *name;
    std::string bytes;
    std::size_t kept_most;
    std::vector<line> lines;
};

std::vector<reader_case> reader_cases() {
    const std::size_t none = dos_text_reader::no_limit;
    const std::size_t asm_ = assembler_limit;
    return {
        {.name = "PlainAndCrLfLines",
         .bytes = "one\r\ntwo\n\nthree\r\n",
         .kept_most = asm_,
         .lines = {{"one"}, {"two"}, {""}, {"three"}}},
        {.name = "LastLineWithoutLineFeed",
         .bytes = "one\nlast",
         .kept_most = asm_,
         .lines = {{"one"}, {"last"}}},
        {.name = "EmptyFile", .bytes = "", .kept_most = asm_, .lines = {}},
        {.name = "CrVanishesAnywhere",
         .bytes = "\ra\rb\r\r\n\r\n",
         .kept_most = asm_,
         .lines = {{"ab"}, {""}}},
        // Only CR bytes after the last line feed make no line.
        {.name = "TrailingCrsMakeNoLine", .bytes = "a\n\r\r", .kept_most = asm_, .lines = {{"a"}}},
        {.name = "NulEndsTheText",
         .bytes = std::string("ab\0cd\nx\n", 8),
         .kept_most = asm_,
         .lines = {{"ab"}, {"x"}}},
        {.name = "LoneNulIsALine",
         .bytes = std::string("\0", 1),
         .kept_most = asm_,
         .lines = {{""}}},
        {.name = "CtrlZEndsTheFile",
         .bytes = "a\nb\x1A"
                  "c\nd\n",
         .kept_most = asm_,
         .lines = {{"a"}, {"b"}}},
        {.name = "CtrlZAtALineStartMakesNoLine",
         .bytes = "a\n\x1A\n",
         .kept_most = asm_,
         .lines = {{"a"}}},
        {.name = "CtrlZAfterACrMakesNoLine",
         .bytes = "a\n\r\x1A",
         .kept_most = asm_,
         .lines = {{"a"}}},
        // The limit counts characters, CR bytes and what follows a NUL too.
        {.name = "LineThatFillsTheLimit",
         .bytes = text(511) + "\r\n",
         .kept_most = asm_,
         .lines = {{text(511)}}},
        {.name = "LineOneOverTheLimit",
         .bytes = text(510) + "bc\nx\n",
         .kept_most = asm_,
         .lines = {{.text = text(510) + "b", .cut_short = true}, {"x"}}},
        {.name = "CrsDoNotCount",
         .bytes = "\r" + text(511) + "\r\r\n",
         .kept_most = asm_,
         .lines = {{text(511)}}},
        {.name = "SkippedPartAfterANulCounts",
         .bytes = std::string("ab\0", 3) + text(509) + "\n",
         .kept_most = asm_,
         .lines = {{.text = "ab", .cut_short = true}}},
        {.name = "CtrlZInTheSkippedPartEndsTheFile",
         .bytes = text(600) + "\x1A\nx\n",
         .kept_most = asm_,
         .lines = {{.text = text(511), .cut_short = true}}},
        {.name = "NoLimitKeepsALineLongerThanTheBuffer",
         .bytes = text(3 * buffer + 5, 'q') + "\r\nend\n",
         .kept_most = none,
         .lines = {{text(3 * buffer + 5, 'q')}, {"end"}}},
        // A UTF-8 byte-order mark counts only as the file's first bytes.
        {.name = "ByteOrderMarkBeforeTheFirstLine",
         .bytes = "\xEF\xBB\xBF" + text(511) + "\r\ntwo\n",
         .kept_most = asm_,
         .lines = {{text(511)}, {"two"}}},
        {.name = "ByteOrderMarkAlone", .bytes = "\xEF\xBB\xBF", .kept_most = asm_, .lines = {}},
        {.name = "ByteOrderMarkBeforeAnEmptyLine",
         .bytes = "\xEF\xBB\xBF\nx",
         .kept_most = asm_,
         .lines = {{""}, {"x"}}},
        {.name = "ByteOrderMarkBeforeALastLineWithoutLineFeed",
         .bytes = "\xEF\xBB\xBF nop",
         .kept_most = asm_,
         .lines = {{" nop"}}},
        {.name = "ByteOrderMarkLaterIsText",
         .bytes = "a\n\xEF\xBB\xBF"
                  "b\n",
         .kept_most = asm_,
         .lines = {{"a"},
                   {"\xEF\xBB\xBF"
                    "b"}}},
        {.name = "PartOfAByteOrderMarkIsText",
         .bytes = "\xEF\xBB"
                  "x\n",
         .kept_most = asm_,
         .lines = {{"\xEF\xBB"
                    "x"}}},
        // At the edges of the read buffer.
        {.name = "CrLfSplitByTheBufferEnd",
         .bytes = text(buffer - 1) + "\r\nnext\n",
         .kept_most = none,
         .lines = {{text(buffer - 1)}, {"next"}}},
        {.name = "LineFeedFirstInTheNextBuffer",
         .bytes = text(buffer) + "\nnext\n",
         .kept_most = none,
         .lines = {{text(buffer)}, {"next"}}},
        {.name = "LineAcrossTheBufferEnd",
         .bytes = text(buffer - 6) + "\r\n" + "abc\r\n" + "next\n",
         .kept_most = asm_,
         .lines = {{.text = text(buffer - 6).substr(0, 511), .cut_short = true},
                   {"abc"},
                   {"next"}}},
        {.name = "CtrlZFirstInTheNextBuffer",
         .bytes = text(buffer - 4) + "\nab\x1A"
                                     "c\n",
         .kept_most = none,
         .lines = {{text(buffer - 4)}, {"ab"}}},
        {.name = "NulAcrossTheBufferEnd",
         .bytes = "x\n" + text(buffer - 3) + std::string("\0", 1) + "zz\nlast\n",
         .kept_most = none,
         .lines = {{"x"}, {text(buffer - 3)}, {"last"}}},
        {.name = "SpecialBytesInTheSecondBufferOnly",
         .bytes = text(buffer - 2) + "\n\n" + "p\rq\r\n" + std::string("r\0s\n", 4),
         .kept_most = none,
         .lines = {{text(buffer - 2)}, {""}, {"pq"}, {"r"}}},
    };
}

void PrintTo(const reader_case &c, std::ostream *out) {
    *out << c.name;
}

class DosTextReader : public testing::TestWithParam<reader_case> {};

TEST_P(DosTextReader, GivesEachLine) {
    const reader_case &c = GetParam();
    EXPECT_EQ(read_file(c.bytes, c.kept_most), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, DosTextReader, testing::ValuesIn(reader_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// A line feed ends each line wherever it falls in the 32-byte steps that
// look for it, one step further on or right at a step's end, with or
// without a CR before it.
TEST(DosTextReader, LineFeedAtEveryPlaceOfASearchStep) {
    std::string bytes;
    std::vector<line> expected;
    for (std::size_t length = 0; length <= 100; ++length) {
        bytes +=
            text(length, static_cast<char>('a' + length % 26)) + (length % 3 == 0 ? "\r\n" : "\n");
        expected.push_back({text(length, static_cast<char>('a' + length % 26))});
    }
    EXPECT_EQ(read_file(bytes, assembler_limit), expected);
}

// The last read of a file is short and leaves the earlier read's line feeds
// behind it in the buffer; none of them may end the last line.
TEST(DosTextReader, LineFeedsLeftFromAnEarlierReadEndNoLine) {
    for (std::size_t tail : {1, 15, 16, 31, 32, 33}) {
        std::string bytes = std::string(buffer, '\n') + text(tail, 'z');
        std::vector<line> expected(buffer, line{});
        expected.push_back({text(tail, 'z')});
        EXPECT_EQ(read_file(bytes, assembler_limit), expected) << tail << " bytes after the buffer";
    }
}

// The rules byte by byte, for files the reader takes in its own pieces: CR
// vanishes, a NUL ends the text, 0x1A ends the file, a line ends at its line
// feed, and bytes after the last one make a line only when one of them is
// not a CR.
std::vector<line> lines_by_the_rules(const std::string &bytes, std::size_t kept_most) {
    std::vector<line> lines;
    std::string kept;
    std::size_t length = 0;
    bool text_ended = false, any = false;
    for (char c : bytes) {
        if (c == 0x1A) break;
        if (c == '\r') continue;
        if (c == '\n') {
            lines.push_back({.text = kept, .cut_short = length > kept_most});
            kept.clear();
            length = 0;
            text_ended = any = false;
            continue;
        }
        any = true;
        ++length;
        if (c == '\0') text_ended = true;
        if (!text_ended && kept.size() < kept_most) kept += c;
    }
    if (any) lines.push_back({.text = kept, .cut_short = length > kept_most});
    return lines;
}

// Lines of every length around both limits and the buffer, of plain text
// mostly, with now and then a CR, NUL or 0x1A where it falls.
std::string random_file(std::mt19937 &rng, std::size_t size) {
    std::string bytes;
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<std::size_t> short_length(0, 700), long_length(0, 3 * buffer);
    while (bytes.size() < size) {
        std::size_t length = percent(rng) < 3 ? long_length(rng) : short_length(rng);
        for (std::size_t i = 0; i < length; ++i) {
            int roll = percent(rng);
            bytes += roll == 0 ? '\r' : roll == 1 ? '\0' : static_cast<char>('a' + roll % 26);
        }
        int end = percent(rng);
        bytes += end < 50 ? "\r\n" : end < 98 ? "\n" : end < 99 ? "\r" : "\x1A";
    }
    return bytes;
}

// Each file read through one reader starts anew: its own mark is skipped too.
TEST(DosTextReader, EachFileMayStartWithAByteOrderMark) {
    std::vector<std::vector<line>> read = read_files({"\xEF\xBB\xBF"
                                                      "a\n",
                                                      "b\n",
                                                      "\xEF\xBB\xBF"
                                                      "c\n"},
                                                     assembler_limit);
    EXPECT_EQ(read, (std::vector<std::vector<line>>{{{"a"}}, {{"b"}}, {{"c"}}}));
}

TEST(DosTextReaderAgainstTheRules, ManyFilesThroughOneReader) {
    std::mt19937 rng(19);
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i)
        files.push_back(random_file(rng, 5 * buffer / 2));
    for (std::size_t kept_most : {assembler_limit, dos_text_reader::no_limit}) {
        std::vector<std::vector<line>> read = read_files(files, kept_most);
        ASSERT_EQ(read.size(), files.size());
        for (std::size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(read[i], lines_by_the_rules(files[i], kept_most))
                << "file " << i << ", limit " << kept_most;
    }
}

} // namespace
