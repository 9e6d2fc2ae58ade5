// The inputs of a run and the names of their images: each file converted
// once, and no image written twice, which would lose the first.
#include "converter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

char lower_case(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char other_case(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    return lower_case(c);
}

bool same_identity(const platform::file_identity &a, const platform::file_identity &b) {
    return !(a < b) && !(b < a);
}

// Where an image goes: its folder, as the file system knows it when the
// folder can be found (so that a link to a folder leads to the folder
// itself) and as written otherwise, and its own name, in lower case where
// the folder's file system ignores case.
struct image_place {
    const char *input;
    std::string image;
    bool folder_known = false;
    platform::file_identity folder;
    std::string folder_text;
    std::string own_name;
};

// The input's folder ignores case when the input's own name with every
// letter in the other case leads to the input itself.
bool folder_ignores_case(const std::string &input, std::size_t own_start,
                         const platform::file_identity &identity) {
    std::string flipped = input;
    std::transform(flipped.begin() + static_cast<std::ptrdiff_t>(own_start), flipped.end(),
                   flipped.begin() + static_cast<std::ptrdiff_t>(own_start), other_case);
    if (flipped == input) return false;
    platform::file_identity found;
    bool folder = false;
    return platform::identify(flipped.c_str(), found, folder) && same_identity(found, identity);
}

image_place place_of(const char *input, const platform::file_identity &identity) {
    image_place place;
    place.input = input;
    get_main_file_name(input, place.image);
    place.image += ".bin";
    std::size_t own_start = platform::folder_length(place.image);
    place.folder_text = place.image.substr(0, own_start);
    place.own_name = place.image.substr(own_start);
    bool folder = false;
    place.folder_known =
        platform::identify((place.folder_text + ".").c_str(), place.folder, folder);
    // The input lies in the image's folder, so its name tells how that folder compares names.
    if (folder_ignores_case(input, platform::folder_length(input), identity))
        std::transform(place.own_name.begin(), place.own_name.end(), place.own_name.begin(),
                       lower_case);
    return place;
}

bool same_place(const image_place &a, const image_place &b) {
    if (a.own_name != b.own_name || a.folder_known != b.folder_known) return false;
    return a.folder_known ? same_identity(a.folder, b.folder) : a.folder_text == b.folder_text;
}

} // namespace

void get_main_file_name(const char *source, std::string &dest) {
    dest.clear();
    if (*source == '\0') {
        std::printf("get_main_file_name: Error: No filename.\n");
        return;
    }
    const char *own = source + platform::folder_length(source);
    std::size_t kept = std::strcspn(own, ".");
    if (kept == 0) {
        dest = source;
        return;
    }
    dest.assign(source, static_cast<std::size_t>(own - source) + kept);
}

std::vector<run_input> distinct_inputs(char **names, int count) {
    std::vector<run_input> distinct;
    for (int i = 0; i < count; ++i) {
        run_input input{names[i], false, false, {}};
        bool folder = false;
        input.found = platform::identify(names[i], input.identity, folder);
        input.folder = folder;
        bool seen = input.found &&
                    std::any_of(distinct.begin(), distinct.end(), [&](const run_input &earlier) {
                        return earlier.found && same_identity(earlier.identity, input.identity);
                    });
        if (seen) continue;
        distinct.push_back(input);
        if (input.found) state.inputs.push_back(input.identity);
    }
    std::sort(state.inputs.begin(), state.inputs.end());
    return distinct;
}

// An input that is not there, or is a folder, makes no image: its
// conversion stops the run in its turn.
void refuse_shared_images(const std::vector<run_input> &inputs) {
    std::vector<image_place> places;
    for (const run_input &input : inputs) {
        if (!input.found || input.folder) continue;
        image_place place = place_of(input.name, input.identity);
        for (const image_place &earlier : places)
            if (same_place(earlier, place)) {
                std::printf("Error:  %s and %s would both write %s.\n", earlier.input, place.input,
                            earlier.image.c_str());
                throw run_stop{status_failure};
            }
        places.push_back(std::move(place));
    }
}
