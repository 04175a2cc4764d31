// Draws the program's own pictures from a text table of pictograms on a
// 20 × 20 grid and writes them into a folder: toolbar pictures as 24-bit BMP
// on white (the toolbars take white as transparent), panel pictures as
// 24-bit BMP on the light grey that the image pack replaces by the window
// colour, and the window icon as PNG. Letters are polylines of the table's
// own letter shapes, so no installed font is involved.
//
//   make_pictures <table> <output folder>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "picture_table.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_pictures <table> <output folder>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "make_pictures: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const auto table = pictures::parse_picture_table(text.str(), error);
    if (!table) {
        std::fprintf(stderr, "make_pictures: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const fs::path folder = argv[2];
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (const auto& [name, picture] : table->pictures) {
        for (const pictures::output& out : pictures::outputs_of(picture)) {
            const QImage image = pictures::render(*table, picture, out.pressed);
            const fs::path path = folder / out.file_name;
            if (!image.save(QString::fromStdString(path.string()), out.format)) {
                std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
