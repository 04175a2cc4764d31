#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <filesystem>
#include <vector>

#include "dialogs/pads/standard_shapes.h"

class QPainter;

namespace gdi {
class dc;
}

// The standard shapes' pictures: the 149 x 83 pictures of the shape lists,
// the editor pages' picture with its frame and letters, and the shape
// order dialog's outlines.

// Picture units to pixels for the pages' pictures, and for the shape order
// dialog's 85 x 60 thumbnails.
inline constexpr double standard_shape_scale = 0.8;
inline constexpr double standard_shape_thumbnail_scale = 0.34;
inline constexpr int standard_shape_picture_width = 149;   // [px]
inline constexpr int standard_shape_picture_height = 83;   // [px]

// The parameter letters a shape's picture shows.
struct standard_shape_letters {
    bool w = false, h = false, x = false, y = false, a = false, b = false;
};

// The outline, and with the frame also the frame, markings and letters;
// letters, when given, gets the letters shown set (never cleared).
void DrawStandardShape(gdi::dc& dc, const StandardShape& shape, bool with_frame, double scale,
                       standard_shape_letters* letters = nullptr);
// The outline alone of the shape of that kind, 2 pixels in; nothing for a
// kind outside the table.
void DrawStandardShapeOutline(gdi::dc& dc, const StandardShapeTable& table, int kind, double scale);

// The editor pages' picture of a shape: drawn at its own offsets with frame
// and letters on the background, then fitted into place with its
// proportions kept.
void PaintStandardShapeInto(QPainter& painter, const StandardShape& shape, QRect place, QColor background);

// The 149 x 83 picture of a shape list's item.
QImage StandardShapePicture(const StandardShape& shape);


// The table with one picture per entry of the user's order.
struct standard_shape_set {
    StandardShapeTable table;
    std::vector<QImage> pictures;

    // Reads the files once; pictures follow the table.
    void Load(const std::filesystem::path& shape_file, const std::filesystem::path& order_file);
};

// The program's one table, loaded from the files on first use (the shape
// file of the program folder and the user's order file) and kept until the
// program ends: later changes of either file take effect at the next start.
const standard_shape_set& LoadStandardShapes(const std::filesystem::path& shape_file,
                                             const std::filesystem::path& order_file);

// One 85 x 60 picture for each shape from position 1 on (shape number k at
// index k - 1), for the shape order dialog; none for an empty table.
std::vector<QImage> StandardShapeThumbnails(const StandardShapeTable& table);

// The row of the kind (FindStandardShapeRow); -1 told in a box captioned
// "error Bgetshapeinitindex".
int32_t FindStandardShapeRowOrTell(const StandardShapeTable& table, int32_t kind);
