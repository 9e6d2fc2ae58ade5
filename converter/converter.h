// The converter's one state record and the operations its files share.
#pragma once

#include "convert.h"
#include "platform.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One data record kept for the image: its address and its data digits. The
// text lives in the same allocation, right behind the node (add_node).
struct block_node {
    std::uint32_t load_address = 0;
    char *hex_text = nullptr; // data digits as found in the file, '\n', NUL
    block_node *next = nullptr;
    block_node *prev = nullptr;
};

// Thrown after the message of a fatal stop is printed; convert_run catches it,
// closes the files, removes the temporary, releases the blocks and returns
// the status.
struct run_stop {
    int status;
};

constexpr int status_failure = 1; // files and writes
constexpr int status_fatal = 255; // memory, overlap, invalid data (-1 on the DOS host)

constexpr unsigned char fill_byte = 0xFF;
constexpr std::size_t io_buffer_size = 1 << 16;

struct converter_state {
    block_node *head_p = nullptr;
    block_node *tail_p = nullptr;
    // 1 until the first block of the current output is handled; the gap in
    // front of that block is skipped, every later one filled.
    std::uint16_t first_block = 1;

    // Every input of the run, sorted: no image may take the place of one.
    std::vector<platform::file_identity> inputs;

    // The current input, read through in_buf.
    platform::file_handle srec_file = platform::no_file;
    const char *srec_name = nullptr;
    std::vector<unsigned char> in_buf;
    std::size_t in_pos = 0;
    std::size_t in_len = 0;
    bool in_ended = false; // end of file or Ctrl-Z
    unsigned long line_number = 0;
    std::string line_buf;    // current line without its line end
    std::string padded_text; // 8 address digits, data digits, '\n'

    // The current image, written through out_buf to a temporary that takes
    // the image's name only when its input has ended normally; or to the sink.
    platform::file_handle image_file = platform::no_file;
    std::string image_name;
    image_sink sink = nullptr;
    std::vector<unsigned char> out_buf;
    std::size_t out_len = 0;

    // Records appended since the last S9 of the current file.
    unsigned long unwritten_records = 0;
    // Some file ended with records no S9 wrote: the run must not report success.
    bool data_lost = false;
};

extern converter_state state;

// Value of a hex digit of either case, -1 for any other character.
constexpr int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Intake.
bool open_input(const char *name);
void close_input();
void read_records();

// The list of blocks.
std::uint32_t address_value(const char *digits); // 8 hex digits
void add_node();
void sort_list(block_node **head);
void free_list(block_node **head);

// The image: opened on a temporary, which complete_image puts in the image's
// place and abandon_image removes.
bool open_image(const std::string &name);
void complete_image();
void abandon_image();
void write_image(block_node *first);

// Prints "what: description of error" on the error stream, after everything
// printed so far on standard output.
void report_system_error(const char *what, int error);
