// Writes the picture pack of a folder of pictures: the build runs it over
// the program folder's "images" whenever a picture changes, so a running
// program never has to build the pack itself.
//
//   make_image_pack <images folder> <pack file>
#include <cstdio>

#include "services/image_pack_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_image_pack <images folder> <pack file>\n");
        return 2;
    }
    pack_build_seams seams;
    // Only failures are worth a line in the build's output.
    seams.trace = [](const std::string& line) {
        if (!line.starts_with("idi::")) std::fprintf(stderr, "make_image_pack: %s\n", line.c_str());
    };
    return write_image_pack(argv[1], argv[2], seams) ? 0 : 1;
}
