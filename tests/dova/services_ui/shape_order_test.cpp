/*
 * Drives the dialog that lets a user put some shapes ahead of the others and stores the resulting
 * order in a file. The fixture gives a test its own folder, a scripted message box and a recording
 * lookup, and opens the dialog on drawn thumbnails. The tests mark rows, click the choose or
 * unchoose button and end the dialog with button 1, which writes the file, or button 2, which does
 * not. They then compare the list texts and the bytes on disk. The last test works on the edit
 * model alone, without a dialog.
 */
#include <QListWidget>
#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>

#include "fs/fs.h"
#include "recorded_lookup.h"
#include "services/shape_order_dialog.h"
#include "test_support.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;
using dova::test::click;
using dlg = CDialog_sort_init_shape;

namespace {

// Hue and ellipse width depend on k, so the shapes can be told apart in a screenshot: shape 1 gets
// hue 60 and a horizontal radius of 12, shape 5 gets hue 300 and a radius of 28.
std::vector<QImage> thumbnails(int count) {
    std::vector<QImage> pictures;
    for (int k = 1; k <= count; ++k) {
        QImage picture(dlg::thumbnail_width, dlg::thumbnail_height, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setBrush(QColor::fromHsv(k * 60 % 360, 200, 220));
        painter.drawEllipse(QPoint(42, 30), 8 + 4 * k, 20);
        pictures.push_back(picture);
    }
    return pictures;
}

std::vector<QString> texts(const QListWidget& list) {
    std::vector<QString> out;
    for (int i = 0; i < list.count(); ++i) out.push_back(list.item(i)->text());
    return out;
}

// Builds the expected file content: four bytes a value, lowest byte first, with no count or
// separator. The value 3 becomes the bytes 3, 0, 0, 0.
std::string int32s(std::initializer_list<std::int32_t> values) {
    std::string bytes;
    for (const std::int32_t v : values)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i)));
    return bytes;
}

class ShapeOrder : public testing::Test {
protected:
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    fs::path file = folder.path() / "userfiles" / "init_shape_order.dll";
    dova::test::scripted_box boxes;
    // Refers to boxes, so it has to be declared after it and is destroyed before it.
    ui::scoped_message_box box_seam{boxes};
    dova::test::recorded_lookup lookups;

    // The file path and the lookup are set before show, so the dialog never appears with its own
    // defaults for them.
    std::unique_ptr<dlg> open(int shapes) {
        auto d = std::make_unique<dlg>(thumbnails(shapes));
        d->order_file = file;
        d->lookup = lookups.fn();
        d->show();
        return d;
    }
    QListWidget& list(const dlg& d, int id) { return *qobject_cast<QListWidget*>(d.item(id)); }
    // The row is an index into the list as it stands now, not a shape number; rows close up after
    // an earlier move.
    void move(dlg& d, int list_id, int row, int button) {
        list(d, list_id).setCurrentRow(row);
        click(d, button);
    }
};

TEST_F(ShapeOrder, ChosenShapesGoFirstInTheFile) {
    auto d = open(5);
    EXPECT_EQ(texts(list(*d, dlg::id_unplaced)), (std::vector<QString>{"1", "2", "3", "4", "5"}));
    EXPECT_FALSE(list(*d, dlg::id_unplaced).item(0)->icon().isNull());
    EXPECT_EQ(lookups.keys(u"CDialog_sort_init_shape"), dova::test::template_keys(4, 1));

    move(*d, dlg::id_unplaced, 2, dlg::id_choose);  // shape 3
    move(*d, dlg::id_unplaced, 0, dlg::id_choose);  // shape 1
    EXPECT_EQ(d->windowTitle(), "1");
    EXPECT_EQ(texts(list(*d, dlg::id_chosen)), (std::vector<QString>{"3", "1"}));
    EXPECT_EQ(texts(list(*d, dlg::id_unplaced)), (std::vector<QString>{"2", "4", "5"}));
    // Nothing marked: nothing moves.
    click(*d, dlg::id_choose);
    EXPECT_EQ(list(*d, dlg::id_chosen).count(), 2);
    dova::test::save_screenshot(*d, "shape_order_dialog");

    click(*d, 1);
    EXPECT_EQ(d->result(), 1);
    // Chosen shapes come first in the order they were chosen, then the unplaced ones in list
    // order: 3, 1 and then 2, 4, 5.
    EXPECT_EQ(dova::platform::read_file(file), int32s({3, 1, 2, 4, 5}));
}

TEST_F(ShapeOrder, BackToTheEndOfTheUnplacedAndCancelWritesNothing) {
    auto d = open(4);
    // Row 0 twice takes shape 1 and then shape 2, because shape 2 has moved up to row 0.
    move(*d, dlg::id_unplaced, 0, dlg::id_choose);
    move(*d, dlg::id_unplaced, 0, dlg::id_choose);
    move(*d, dlg::id_chosen, 0, dlg::id_unchoose);  // shape 1 back
    EXPECT_EQ(texts(list(*d, dlg::id_chosen)), (std::vector<QString>{"2"}));
    EXPECT_EQ(texts(list(*d, dlg::id_unplaced)), (std::vector<QString>{"3", "4", "1"}));
    click(*d, 2);
    EXPECT_EQ(d->result(), 2);
    EXPECT_FALSE(fs::exists(file));

    // A new dialog starts again from 1 to 4, so nothing of the cancelled edit carries over; row 3
    // is shape 4.
    d = open(4);
    move(*d, dlg::id_unplaced, 3, dlg::id_choose);
    click(*d, 1);
    EXPECT_EQ(dova::platform::read_file(file), int32s({4, 1, 2, 3}));
}

// A write that fails (here at the file size limit, as on a full disk) is
// told; the old file stays and the dialog stays open.
TEST_F(ShapeOrder, FailedWriteIsToldAndKeepsTheOldFile) {
    fs::create_directories(file.parent_path());
    // The old order 2, 1 differs from the 1, 2, 3 the dialog would write, so an overwritten file
    // could not go unnoticed.
    ASSERT_TRUE(dova::platform::save_file_atomically(file, int32s({2, 1})));
    auto d = open(3);
    boxes.expect(ui::id_ok);
    // The limit covers just the click, where the write happens; the checks below run without it.
    dova::test::with_file_size_limit(0, [&] { click(*d, 1); });
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].contains(QString::fromStdString(file.string())));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(dova::platform::read_file(file), int32s({2, 1}));
    // One entry in the folder means the failed save left no temporary file beside the old one.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
    click(*d, 2);
}

// Indexes count from 0 while the order holds shape numbers from 1. With two shapes, choose(2) is
// one past the end and unchoose(0) finds the chosen list empty; choose(1) moves shape 2 to the
// front, giving 2, 1.
TEST(ShapeOrderEdit, IndexesOutsideTheListsMoveNothing) {
    shape_order_edit e(2);
    EXPECT_FALSE(e.choose(2));
    EXPECT_FALSE(e.choose(-1));
    EXPECT_FALSE(e.unchoose(0));
    EXPECT_TRUE(e.choose(1));
    EXPECT_EQ(e.order(), (std::vector<int>{2, 1}));
    EXPECT_TRUE(shape_order_edit(0).order().empty());
}

}  // namespace
