// The converter's one state record and the operations its files share.
#pragma once

#include "convert.h"
#include "dos_text_reader.h"
#include "large_block.h"
#include "system.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One data record kept for the image: its address and its data bytes,
// decoded when the record was read; the bytes follow the node in the same
// block of the arena (add_node). The record's text may have ended badly;
// what that prints belongs to the writing of the image, so it is kept for
// then, when only the bytes before the bad place are written.
enum class record_end : std::uint8_t {
    whole,      // every digit paired
    odd_digit,  // a last digit without its pair: a warning, and it is dropped
    not_a_digit // a character that is no hex digit, bad_char: a fatal stop
};

struct block_node {
    std::uint32_t load_address = 0;
    std::uint32_t size = 0; // data bytes that are written
    record_end end = record_end::whole;
    unsigned char bad_char = 0;
    unsigned long line = 0; // of the record, for the messages about its place in the image
    block_node *next = nullptr;

    unsigned char *data() { return reinterpret_cast<unsigned char *>(this + 1); }
    const unsigned char *data() const { return reinterpret_cast<const unsigned char *>(this + 1); }
};

// The nodes of one input file, carved from large blocks: one allocation per
// block, not per record, and all of them released at once. A small file
// needs only the first block; a big one's later blocks are large enough for
// huge pages.
struct node_arena {
    static constexpr std::size_t first_block_size = std::size_t{1} << 20;
    static constexpr std::size_t later_block_size = 2 * sys::large_block::huge_size;
    std::vector<sys::large_block> blocks;
    unsigned char *next = nullptr;
    std::size_t room = 0;
};

// Thrown after the message of a fatal stop is printed; convert_run catches it,
// closes the files, removes the temporary, releases the blocks and returns
// the status.
struct run_stop {
    int status;
};

constexpr int status_failure = 1; // files and writes
constexpr int status_fatal = 255; // memory, overlap, invalid data (-1 on the DOS host)

constexpr std::size_t io_buffer_size = 1 << 16;

// What the option words before the file names ask for; the defaults are the
// conversion without options.
struct image_options {
    bool check_records = true; // the count and checksum of data and end records
    unsigned char fill = 0xFF;
    bool has_base = false; // the image starts at base, not at the lowest address
    std::uint32_t base = 0;
    bool has_size = false; // the image is exactly size bytes long
    std::uint64_t size = 0;
    const char *output_name = nullptr; // the image's name in place of the input's base name
};

struct converter_state {
    image_options options;

    block_node *head_p = nullptr;
    block_node *tail_p = nullptr;
    // 1 until the first block of the current output is handled; the gap in
    // front of that block is skipped, every later one filled.
    std::uint16_t first_block = 1;

    // Every input of the run, sorted: no image may take the place of one.
    std::vector<sys::file_identity> inputs;

    // The current input, read line by line through input.
    sys::file_handle srec_file = sys::no_file;
    const char *srec_name = nullptr;
    sys::dos_text_reader input{sys::dos_text_reader::no_limit};
    unsigned long line_number = 0;
    // The current line without its line end, as input gives it.
    std::string_view line;
    node_arena arena;

    // The current image, written through out_buf to a temporary that takes
    // the image's name at the end of the run, when its input has ended
    // normally; or to the sink.
    sys::file_handle image_file = sys::no_file;
    std::string image_name;
    image_sink sink = nullptr;
    std::vector<unsigned char> out_buf;
    std::size_t out_len = 0;
    std::uint64_t image_length = 0; // bytes of the image so far, buffered ones included

    // Records appended since the last S9 of the current file.
    unsigned long unwritten_records = 0;
    // Some file ended with records no S9 wrote: the run must not report success.
    bool data_lost = false;
    // Why standard output and standard error first failed to take a
    // message, 0 while they have not.
    int output_error = 0;
    int error_stream_error = 0;
};

extern converter_state state;

// Value of a hex digit of either case, -1 for any other character.
constexpr int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The command line. The option words before the first file name, with the
// index of that name: "--" ends them, and the first word that is none of
// them is the first name. A bad word's message is printed and the run stopped.
enum class run_kind { convert, help, version };
run_kind read_options(int argc, char **argv, image_options &options, int &first_name);

// The inputs of the run: the names given, in their order, each file kept
// once however it is named (the first name counts); the identities of all
// of them go to state.inputs. refuse_shared_images stops the run, before
// anything is written, when two of them would write one image.
struct run_input {
    const char *name;
    bool found = false; // something is there: identity and folder tell what
    bool folder = false;
    sys::file_identity identity;
};
std::vector<run_input> distinct_inputs(char **names, int count);
void refuse_shared_images(const std::vector<run_input> &inputs);
// The input's name up to the first '.' of its own name, its folder kept; an
// own name that begins with '.' is kept whole.
void get_main_file_name(const char *source, std::string &dest);

// Intake.
bool open_input(const char *name);
void close_input();
void read_records();

// The list of blocks.
// Appends a node for the record at address whose data digits are the count
// characters at digits, decoded here, and gives the sum of the bytes decoded.
unsigned add_node(std::uint32_t address, const char *digits, std::size_t count);
void sort_list(block_node **head);
void free_list(block_node **head);

// The image: opened on a temporary, which complete_image leaves pending for
// the run's commit and abandon_image removes.
bool open_image(const std::string &name);
void complete_image();
void abandon_image();
void write_image(block_node *first);

// Notes why standard output failed, if it has: asked before the next system
// call that may fail, which would change the answer.
void note_output_failure();

// Prints "what: description of error" on the error stream, after everything
// printed so far on standard output.
void report_system_error(const char *what, int error);
