#pragma once

#include <QImage>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services/image_pack_file.h"

// The pictures of menus, toolbars and panel buttons, known by file name
// ("all_on.bmp"): taken from the pack when it lists them, else from the
// images folder. The pack is a cache: the build writes it, and a program
// that finds none builds it once from the images folder.
struct image_pack_places {
    std::filesystem::path pack_file;
    std::filesystem::path images_folder;
};

class image_pack {
public:
    explicit image_pack(image_pack_places places, pack_build_seams seams = {});

    // The picture of a file name (code page 936), decoded anew for every
    // call; a null image when it is in neither the pack nor the folder or
    // cannot be decoded. Pictures whose file says 24 bits per pixel get
    // background in place of their exact (240, 240, 240) pixels. While no
    // pack could be read, every call first tries to build and read one.
    QImage LoadPackImage(const char* name, QRgb background);
    // Reads the pack into memory; always 1 (a missing pack leaves nothing read).
    int ReadImagePack();
    // 0 when the pack exists or was built, 1 when building failed.
    int BuildImagePack();
    std::vector<std::string> ListImageFiles() const;

    bool pack_read() const { return pack_.has_value(); }
    const image_pack_places& places() const { return places_; }

private:
    image_pack_places places_;
    pack_build_seams seams_;
    std::optional<image_pack_data> pack_;
};

// Decodes picture file bytes and applies the light-grey rule above.
QImage DecodePackPicture(std::string_view bytes, QRgb background);

// The program's own: the pack in the user-files folder (which is the program
// folder when that is writable), the pictures in the program folder's
// "images". The background is the image background colour of the main
// settings.
image_pack& process_image_pack();
QImage LoadPackImage(const char* name);
