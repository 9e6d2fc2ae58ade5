// Program entry: the command line, the names of each input and its image,
// and the run that catches every stop and leaves nothing open behind it.
#include "convert.h"
#include "converter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

converter_state state;

void note_output_failure() {
    if (state.output_error == 0 && std::ferror(stdout))
        state.output_error = sys::last_write_error();
}

void report_system_error(const char *what, int error) {
    std::fflush(stdout);
    note_output_failure();
    std::fprintf(stderr, "%s: %s\n", what, std::strerror(error));
    if (state.error_stream_error == 0 && std::ferror(stderr))
        state.error_stream_error = sys::last_write_error();
}

namespace {

// The usual names of S-record files, found anywhere in the name, in either case.
bool names_srecord_file(const char *name) {
    std::string lower(name);
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const char *suffix : {".s19", ".srec", ".s28", ".s37"})
        if (lower.find(suffix) != std::string::npos) return true;
    return false;
}

bool lost(int stream_error) {
    return stream_error != 0 && stream_error != EPIPE;
}

// Everything printed has gone out, or the run must not pass for one whose
// messages were read; a closed pipe (a reader such as head took all it
// wanted) is no failure.
bool standard_streams_written() {
    errno = 0;
    std::fflush(stdout);
    note_output_failure();
    if (lost(state.output_error))
        std::fprintf(stderr, "srec-bin: Unable to write standard output: %s\n",
                     std::strerror(state.output_error));
    else if (lost(state.error_stream_error))
        std::fprintf(stderr, "srec-bin: Unable to write standard error: %s\n",
                     std::strerror(state.error_stream_error));
    else
        return true;
    return false;
}

// Every image finished, put in place as the run's very last step; an input
// that failed left none pending.
void commit_images(int &status) {
    std::string refused;
    if (sys::commit_temporaries(refused)) return;
    int error = errno;
    std::printf("Unable to rename temporary file to %s\n", refused.c_str());
    report_system_error("rename", error);
    std::fflush(stdout);
    if (status == 0) status = status_failure;
}

void convert_file(const char *name, int file_count) {
    note_output_failure();
    if (!open_input(name)) {
        std::printf("Unable to open file %s for reading\n", name);
        throw run_stop{status_failure};
    }
    if (!names_srecord_file(name)) {
        std::printf(".S19 suffix not found in file arg: %s.\n", name);
        throw run_stop{status_failure};
    }
    std::string base;
    get_main_file_name(name, base);
    if (file_count > 1) std::printf("FILE: %s.\n", base.c_str());
    // From a chosen base the leading gap is filled like any other.
    state.first_block = state.options.has_base ? 0 : 1;
    std::string image_name = state.options.output_name ? state.options.output_name : base + ".bin";
    if (!open_image(image_name)) {
        std::printf("Unable to open file %s for writing\n", image_name.c_str());
        throw run_stop{status_failure};
    }
    read_records();
    close_input();
    if (state.unwritten_records > 0) {
        std::printf("Warning:  %lu data record(s) after the last S9 record not written.\n",
                    state.unwritten_records);
        state.data_lost = true;
        // A lossy image is no image: make would take it for an up-to-date one.
        abandon_image();
    } else {
        complete_image();
    }
    free_list(&state.head_p);
}

void print_help() {
    std::printf("Usage:  srec-bin [OPTION]... FILE...\n"
                "Turns each S-record file (its name containing .s19, .srec, .s28 or .s37)\n"
                "into a flat binary image named after it with .bin: the bytes of its data\n"
                "records in address order from the lowest address, the holes between them\n"
                "filled with 0xFF. Each record's count and checksum are checked.\n"
                "\n"
                "Options, only before the first file name (\"--\" ends them):\n"
                "  -o FILE              name the image FILE (one input file only)\n"
                "  --fill BYTE          fill the holes with BYTE instead of 0xFF\n"
                "  --base ADDR          start the image at ADDR instead of the lowest address\n"
                "  --size N             pad the image with the fill to exactly N bytes\n"
                "  --ignore-checksums   take records whose count or checksum is wrong\n"
                "  -h, --help           print this help and exit\n"
                "  -V, --version        print the version and exit\n"
                "BYTE, ADDR and N are decimal, or hexadecimal after 0x or $, with k for 1024:\n"
                "srec-bin --base 0xE000 --size 8k prog.s19 makes an 8 KiB image of $E000-$FFFF.\n"
                "\n"
                "The manual: " MANUAL_PREFIX "srec-bin" MANUAL_SUFFIX "\n");
}

void print_usage(const char *program) {
    std::printf("Usage:  %s:  filename(s)\n", program);
}

int convert_main(int argc, char **argv) {
    const char *program = argc > 0 ? argv[0] : "srec-bin";
    if (argc < 2) {
        print_usage(program);
        return 0;
    }
    int first_name = 0;
    switch (read_options(argc, argv, state.options, first_name)) {
    case run_kind::help: print_help(); return 0;
    case run_kind::version:
        std::printf("srec-bin " TOOLS_VERSION "\n"
                    "Copyright (c) the crosstools authors; MIT licence, no warranty\n");
        return 0;
    case run_kind::convert: break;
    }
    // Options and no file: a mistake, unlike a bare call, which asks for the usage.
    if (first_name == argc) {
        print_usage(program);
        return status_failure;
    }
    std::vector<run_input> inputs = distinct_inputs(argv + first_name, argc - first_name);
    if (state.options.output_name && inputs.size() > 1) {
        std::printf("Error:  -o takes one input file.\n");
        return status_failure;
    }
    refuse_shared_images(inputs);
    int file_count = static_cast<int>(inputs.size());
    if (file_count > 1) std::printf("number of files = %d\n", file_count);
    for (const run_input &input : inputs)
        convert_file(input.name, file_count);
    return state.data_lost ? status_failure : 0;
}

} // namespace

int convert_run(int argc, char **argv, image_sink sink) {
    state = converter_state{};
    state.sink = sink;
    int status;
    try {
        status = convert_main(argc, argv);
    } catch (const run_stop &stop) {
        status = stop.status;
    } catch (const std::bad_alloc &) {
        std::printf("Error: ran out of memory in call to malloc.\n");
        report_system_error("malloc", ENOMEM);
        status = status_fatal;
    }
    // A stop leaves no part of an image behind.
    abandon_image();
    close_input();
    try {
        free_list(&state.head_p);
    } catch (const run_stop &stop) {
        status = stop.status;
    }
    if (!standard_streams_written()) {
        status = status_fatal;
        sys::remove_temporaries();
    }
    commit_images(status);
    return status;
}
