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

// The base name keeps the directory part and cuts the file's own name at its
// first '.'; an own name that begins with '.' is kept whole.
void get_main_file_name(const char *source, std::string &dest) {
    dest.clear();
    if (*source == '\0') {
        std::printf("get_main_file_name: Error: No filename.\n");
        return;
    }
    const char *own = source + sys::folder_length(source);
    std::size_t kept = std::strcspn(own, ".");
    if (kept == 0) {
        dest = source;
        return;
    }
    dest.assign(source, static_cast<std::size_t>(own - source) + kept);
}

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
    state.first_block = 1;
    std::string image_name = base + ".bin";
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
    std::printf("Usage:  srec-bin FILE...\n"
                "Turns each S-record file (its name containing .s19, .srec, .s28 or .s37)\n"
                "into a flat binary image named after it with .bin: the bytes of its data\n"
                "records in address order from the lowest address, the holes between them\n"
                "filled with 0xFF.\n"
                "\n"
                "  -h, --help     print this help and exit\n"
                "  -V, --version  print the version and exit\n"
                "\n"
                "The manual: " MANUAL_PREFIX "srec-bin" MANUAL_SUFFIX "\n");
}

int convert_main(int argc, char **argv) {
    if (argc < 2) {
        std::printf("Usage:  %s:  filename(s)\n", argc > 0 ? argv[0] : "srec-bin");
        return 0;
    }
    // Alone on the command line, before any file is looked at.
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        print_help();
        return 0;
    }
    if (argc == 2 && (!std::strcmp(argv[1], "--version") || !std::strcmp(argv[1], "-V"))) {
        std::printf("srec-bin " TOOLS_VERSION "\n"
                    "Copyright (c) the crosstools authors; MIT licence, no warranty\n");
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        sys::file_identity input;
        bool folder = false;
        if (sys::identify(argv[i], input, folder)) state.inputs.push_back(input);
    }
    std::sort(state.inputs.begin(), state.inputs.end());
    int file_count = argc - 1;
    if (file_count > 1) std::printf("number of files = %d\n", file_count);
    for (int i = 1; i < argc; ++i)
        convert_file(argv[i], file_count);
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
