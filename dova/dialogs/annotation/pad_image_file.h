#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "dialogs/annotation/pad_image.h"

// Pictures from and to files. Any depth the image reader takes (BMP, JPEG,
// PNG among them) becomes 24 bits of the same size, alpha laid over white.
struct pad_image_load {
    std::optional<image24> image;
    std::string error;  // "memory error" when the file gives no picture
};
pad_image_load LoadPadImage(const std::filesystem::path& path);

// Saves through a temporary file in the format the extension names; false
// when the format is unknown or the file cannot be written.
bool SavePadImage(const std::filesystem::path& path, const image24& image);
