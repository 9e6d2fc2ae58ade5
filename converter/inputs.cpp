// The inputs of a run and the names of their images: each file converted
// once, and no image written twice, which would lose the first.
#include "converter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

namespace {

char lower_case(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char other_case(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    return lower_case(c);
}

// The input's folder ignores case when the input's own name with every
// letter in the other case leads to the input itself.
bool folder_ignores_case(const std::string &input, std::size_t own_start,
                         const sys::file_identity &identity) {
    std::string flipped = input;
    std::transform(flipped.begin() + static_cast<std::ptrdiff_t>(own_start), flipped.end(),
                   flipped.begin() + static_cast<std::ptrdiff_t>(own_start), other_case);
    if (flipped == input) return false;
    sys::file_identity found;
    bool folder = false;
    return sys::identify(flipped.c_str(), found, folder) && sys::same_file(found, identity);
}

// Where an image goes: its folder, as the file system knows it when the
// folder can be found (so that a link to a folder leads to the folder
// itself) and as written otherwise, and its own name, in lower case where
// the folder's file system ignores case. Equal places are one file.
using image_place = std::tuple<bool, std::uint64_t, std::uint64_t, std::string, std::string>;

image_place place_of(const std::string &image, const char *input,
                     const sys::file_identity &identity) {
    std::size_t own_start = sys::folder_length(image);
    std::string folder_text = image.substr(0, own_start), own_name = image.substr(own_start);
    sys::file_identity folder;
    bool is_folder = false;
    bool folder_known = sys::identify((folder_text + ".").c_str(), folder, is_folder);
    if (folder_known) folder_text.clear();
    // The input lies in the image's folder, so its name tells how that folder compares names.
    if (folder_ignores_case(input, sys::folder_length(input), identity))
        std::transform(own_name.begin(), own_name.end(), own_name.begin(), lower_case);
    return {folder_known, folder.volume, folder.index, folder_text, own_name};
}

} // namespace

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

std::vector<run_input> distinct_inputs(char **names, int count) {
    std::vector<run_input> distinct;
    std::set<sys::file_identity> seen;
    for (int i = 0; i < count; ++i) {
        run_input input{names[i], false, false, {}};
        bool folder = false;
        input.found = sys::identify(names[i], input.identity, folder);
        input.folder = folder;
        if (input.found && !seen.insert(input.identity).second) continue;
        distinct.push_back(input);
    }
    state.inputs.assign(seen.begin(), seen.end());
    return distinct;
}

// An input that is not there, or is a folder, makes no image: its
// conversion stops the run in its turn.
void refuse_shared_images(const std::vector<run_input> &inputs) {
    std::map<image_place, const run_input *> places;
    for (const run_input &input : inputs) {
        if (!input.found || input.folder) continue;
        std::string image;
        get_main_file_name(input.name, image);
        image += ".bin";
        auto [place, added] = places.emplace(place_of(image, input.name, input.identity), &input);
        if (added) continue;
        const char *first = place->second->name;
        get_main_file_name(first, image);
        std::printf("Error:  %s and %s would both write %s.bin.\n", first, input.name,
                    image.c_str());
        throw run_stop{status_failure};
    }
}
