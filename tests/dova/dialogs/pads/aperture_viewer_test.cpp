// The aperture viewer over the recording boardcore: apertures listed from
// scripted _getDcodeViews rows, a scripted canvas previewed, and what a
// change hands boardcore in each unit.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <map>
#include <string>
#include <vector>

#include "dialogs/pads/aperture_viewer.h"
#include "fake_boardcore.h"
#include "ui/report_list.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

using dlg = CDialog_Dcode_viewer;
using X = boardcore_export;
using dova::test::click;

// One aperture as boardcore reports it; dcode_views passes the fields to the dialog's callback in
// this order.
struct view_row {
    int32_t dcode;
    const char* name;
    int32_t kind;
    double w, h;  // [inches]
};
// Keyed by layer. Global, since the replaced table entries are plain functions that cannot reach
// the fixture.
std::map<int32_t, std::vector<view_row>> scripted_rows;
// Not owned: points at the canvas of the running fixture, and is null between tests.
dova::test::fake_canvas* scripted_canvas = nullptr;

// Calls the recording fake first, so that count_calls sees the request, and then reports the
// scripted rows before it returns. A layer without a script gets an empty entry from the map and
// reports nothing.
void dcode_views(void* work, int32_t layer, dcode_view_callback callback) {
    dova::test::fake_boardcore::instance().call<X::_getDcodeViews>(work, layer, callback);
    for (const view_row& r : scripted_rows[layer]) callback(r.dcode, r.name, r.kind, r.w, r.h);
}
// Records the request with its arguments and hands back the scripted canvas whatever row was asked
// for, so the picture proves that something was drawn and the recorded arguments prove what.
raster_canvas* draw_single(void* work, int32_t a, int32_t row, uint8_t* buffer, void* dc, int32_t step, int32_t stride,
                           int32_t w, int32_t h, double* ow, double* oh, int32_t layer) {
    dova::test::fake_boardcore::instance().call<X::_drawDCodeSingle>(work, a, row, buffer, dc, step, stride, w, h, ow,
                                                                      oh, layer);
    return scripted_canvas ? scripted_canvas->get() : nullptr;
}

class ApertureViewer : public ::testing::Test {
protected:
    ApertureViewer() {
        fake.reset();
        dova::test::fill_boardcore_table(core);
        // Replaced after the table is filled, as the fill would otherwise put the plain recording
        // functions back.
        core._getDcodeViews = dcode_views;
        core._drawDCodeSingle = draw_single;
        // The rows are global and would carry over from the test before.
        scripted_rows.clear();
        // Layer 3 holds forty apertures, D10 to D49: more than the list shows.
        for (int32_t d = 10; d < 50; ++d)
            scripted_rows[3].push_back({d, d == 12 ? "C0.0600" : "R0.0600X0.0300", d == 12 ? 1 : 2, 0.06, 0.03});
        scripted_rows[0] = {{0, "C0.0100", 1, 0.01, 0.01}};
        // A white disc on black in the middle of the picture.
        canvas.set_palette(1, 0xFFFFFF);
        // Radius 10 around (20, 20): the centre is white, while (1, 1) has a squared distance of
        // 722 and stays black.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if ((x - 20) * (x - 20) + (y - 20) * (y - 20) < 100) canvas.set_pixel(x, y, 1);
        scripted_canvas = &canvas;
    }
    // The canvas is a member and dies with the fixture, so the global pointer must not outlast it.
    ~ApertureViewer() override { scripted_canvas = nullptr; }

    // The links point into the fixture, so a dialog built from them must go before it does. Four
    // layer names make 0 to 3 the valid layers.
    aperture_viewer_links links(int32_t dcode, int32_t layer) {
        aperture_viewer_links l;
        l.core = &core;
        l.work = &token;
        l.layer_names = {u"PADS", u"ReadyPads", u"top", u"pads.gtl"};
        l.described_dcode = dcode;
        l.described_layer = layer;
        return l;
    }
    // Column 0 holds the D code, 1 the name and 2 the size as width:height in the chosen unit.
    static QString cell(const dlg& d, int row, int column) {
        return d.list().topLevelItem(row)->text(column);
    }

    dova::test::fake_boardcore& fake = dova::test::fake_boardcore::instance();
    BoardcoreExportTable core;
    // Only its address is used, as the work handle passed to boardcore.
    int token = 0;
    dova::test::fake_canvas canvas{40, 40};
    dova::test::scripted_box boxes;
    // Declared after boxes, from which it is built; members are destroyed in reverse order, so it
    // is gone before boxes is.
    ui::scoped_message_box use_boxes{boxes};
};

TEST_F(ApertureViewer, OpensAtTheDescribedLayerWithTheDescribedApertureAtTheTopAndDrawn) {
    dlg d(links(12, 3), {});
    d.show();
    // Lets the pending layout and paint events run; the scroll position and the picture are read
    // below.
    QCoreApplication::processEvents();
    auto* layers = qobject_cast<QComboBox*>(d.item(dlg::id_layer));
    EXPECT_EQ(layers->currentIndex(), 3);
    ASSERT_EQ(d.list().topLevelItemCount(), 40);
    // The list starts at D10, so D12 is row 2.
    EXPECT_EQ(d.selected_row(), 2);
    EXPECT_EQ(d.list().indexOfTopLevelItem(d.list().currentItem()), 2);
    EXPECT_TRUE(d.list().topLevelItem(2)->isSelected());
    // Asks which item lies at the top left of the visible part; unscrolled, that would be row 0.
    EXPECT_EQ(d.list().itemAt(QPoint(2, 2)), d.list().topLevelItem(2)) << "the row is scrolled to the top";
    EXPECT_EQ(cell(d, 2, 0), "12");
    EXPECT_EQ(cell(d, 2, 1), "C0.0600");
    // The dialog opens in millimetres: 0.06 * 25.4 = 1.524 and 0.03 * 25.4 = 0.762.
    EXPECT_EQ(cell(d, 2, 2), "1.5240:0.7620");
    EXPECT_EQ(d.text(dlg::id_dcode), "12");
    EXPECT_EQ(d.text(dlg::id_width), "1.5240");
    EXPECT_EQ(d.text(dlg::id_height), "0.7620");
    EXPECT_EQ(d.text(dlg::id_shape), "Round");
    // Drawn: boardcore asked for row 2 of layer 3 at the preview's size.
    const auto drawn = fake.last_args<X::_drawDCodeSingle>();
    ASSERT_TRUE(drawn);
    // The numbers in std::get are argument positions of _drawDCodeSingle: 2 the row, 3 the buffer,
    // 5 and 6 step and stride, 7 and 8 the size, 11 the layer.
    EXPECT_EQ(std::get<2>(*drawn), 2);
    EXPECT_EQ(std::get<3>(*drawn), nullptr);
    EXPECT_EQ(std::get<5>(*drawn), 220);
    EXPECT_EQ(std::get<6>(*drawn), 30);
    EXPECT_EQ(std::get<7>(*drawn), d.preview().area_width);
    EXPECT_EQ(std::get<8>(*drawn), d.preview().area_height);
    EXPECT_EQ(std::get<11>(*drawn), 3);
    const QImage& shown = d.preview().last_picture();
    ASSERT_FALSE(shown.isNull());
    // The mask drops the alpha byte, so only the colour is compared.
    EXPECT_EQ(shown.pixel(20, 20) & 0xFFFFFF, 0xFFFFFFu) << "the disc";
    EXPECT_EQ(shown.pixel(1, 1) & 0xFFFFFF, 0u) << "the corner";
    // The file row is hidden: nothing would read the file.
    for (int id : {dlg::id_file, dlg::id_choose_file, dlg::id_file_scale, dlg::id_file_mil, dlg::id_import})
        EXPECT_FALSE(d.item(id)->isVisible()) << id;
    EXPECT_EQ(d.text(dlg::id_um), QString::fromUtf8("µm"));
}

TEST_F(ApertureViewer, NothingDescribedOrNoLayerChosenListsNothing) {
    // No aperture and no layer, an aperture code of 0 without a layer, and layer 9, which lies
    // past the four names.
    for (const auto& [dcode, layer] : {std::pair{-1, -1}, std::pair{0, -1}, std::pair{12, 9}}) {
        SCOPED_TRACE(layer);
        fake.clear_log();
        dlg d(links(dcode, layer), {});
        d.show();
        EXPECT_EQ(qobject_cast<QComboBox*>(d.item(dlg::id_layer))->currentIndex(), -1);
        EXPECT_EQ(d.list().topLevelItemCount(), 0);
        EXPECT_EQ(d.selected_row(), -1);
        // Without a layer boardcore is not even asked, which differs from asking and getting an
        // empty list.
        EXPECT_EQ(fake.count_calls("_getDcodeViews"), 0);
        EXPECT_EQ(fake.count_calls("_drawDCodeSingle"), 0);
        // A change without a row sends nothing.
        click(d, dlg::id_modify);
        EXPECT_EQ(fake.count_calls("_dcodeViewModify"), 0);
    }
}

TEST_F(ApertureViewer, AChangeSendsTheShapeInInchesOfTheCheckedUnit) {
    struct row {
        const char* name;
        int unit;  // radio id
        // Serves as the index in the shape box and as the number that shape_name takes; the kind
        // sent is the same number.
        int shape;
        const char16_t *width, *height;
        int32_t kind;
        // Inches are millimetres / 25.4, mils / 1000 and micrometres / 25400. A round ignores the
        // height: in the first row 0.3 is typed but 0.5 / 25.4 is sent twice, and in the last a
        // height of 0 does no harm.
        double w, h;  // sent [inches]
        const char* size_text;
    };
    const row rows[] = {
        {"round in mm takes the width twice", dlg::id_mm, 1, u"0.5", u"0.3", 1, 0.5 / 25.4, 0.5 / 25.4, "0.5000:0.5000"},
        {"rectangle in mm", dlg::id_mm, 2, u"0.5", u"0.3", 2, 0.5 / 25.4, 0.3 / 25.4, "0.5000:0.3000"},
        {"an oblong of equal sides stays an oblong", dlg::id_mm, 3, u"0.4", u"0.4", 3, 0.4 / 25.4, 0.4 / 25.4,
         "0.4000:0.4000"},
        {"mil", dlg::id_mil, 2, u"60", u"30", 2, 0.06, 0.03, "60.0000:30.0000"},
        {"micrometres", dlg::id_um, 1, u"500", u"0", 1, 500 / 25400.0, 500 / 25400.0, "500.0000:500.0000"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        fake.clear_log();
        // A new dialog for each row lists the scripted apertures afresh, so the change made by the
        // row before is gone.
        dlg d(links(12, 3), {});
        d.show();
        // The unit comes first because switching it rewrites the size fields, which would
        // overwrite sizes typed earlier.
        click(d, r.unit);
        qobject_cast<QComboBox*>(d.item(dlg::id_shape))->setCurrentIndex(r.shape);
        d.set_text(dlg::id_width, QString::fromStdU16String(r.width));
        d.set_text(dlg::id_height, QString::fromStdU16String(r.height));
        // Opening the dialog and switching units draw as well, so the redraw is counted from here.
        const int drawn = fake.count_calls("_drawDCodeSingle");
        click(d, dlg::id_modify);
        const auto sent = fake.last_args<X::_dcodeViewModify>();
        ASSERT_TRUE(sent);
        EXPECT_EQ(std::get<1>(*sent), 2) << "the row's place in the table";
        EXPECT_EQ(std::get<2>(*sent), r.kind);
        EXPECT_DOUBLE_EQ(std::get<3>(*sent), r.w);
        EXPECT_DOUBLE_EQ(std::get<4>(*sent), r.h);
        EXPECT_EQ(std::get<5>(*sent), 3);
        EXPECT_EQ(cell(d, 2, 1), QString::fromStdU16String(aperture_viewer_edit::shape_name(r.shape)));
        EXPECT_EQ(cell(d, 2, 2), r.size_text);
        EXPECT_EQ(fake.count_calls("_drawDCodeSingle"), drawn + 1) << "drawn again";
        EXPECT_EQ(fake.count_calls("_dcodeViewModify"), 1);
    }
}

TEST_F(ApertureViewer, MilRelistsTheSizesAndAChangeThenDividesBy1000) {
    dlg d(links(12, 3), {});
    d.show();
    click(d, dlg::id_mil);
    ASSERT_EQ(d.list().topLevelItemCount(), 40);
    EXPECT_EQ(cell(d, 2, 2), "60.0000:30.0000");
    EXPECT_EQ(d.text(dlg::id_width), "60.0000");
    EXPECT_EQ(d.selected_row(), 2) << "the same row again";
    click(d, dlg::id_modify);  // as shown: round of 60 mil
    const auto sent = fake.last_args<X::_dcodeViewModify>();
    ASSERT_TRUE(sent);
    // D12 is listed as 60 by 30 mil but is round, so the width goes out twice and the 30 is not
    // sent: 60 / 1000 = 0.06 for both.
    EXPECT_DOUBLE_EQ(std::get<3>(*sent), 0.06);
    EXPECT_DOUBLE_EQ(std::get<4>(*sent), 0.06);
}

TEST_F(ApertureViewer, DefinedOnlyMarksTheRowAndUnreadableSizesAreRefused) {
    dlg d(links(12, 3), {});
    d.show();
    // Cleared after the dialog has opened, so the counts below cover only the clicks of this test.
    fake.clear_log();
    qobject_cast<QComboBox*>(d.item(dlg::id_shape))->setCurrentIndex(aperture_viewer_edit::shape_defined);
    click(d, dlg::id_modify);
    EXPECT_EQ(fake.count_calls("_dcodeViewModify"), 0);
    // The new kind is kept in the dialog's own rows although boardcore is told nothing.
    EXPECT_EQ(d.edit().rows()[2].kind, aperture_viewer_edit::shape_defined);
    EXPECT_EQ(cell(d, 2, 1), "C0.0600") << "the texts stay";

    // A size that reads as nothing would shrink every flash to a point.
    for (const char16_t* typed : {u"", u"abc", u"0", u"-0.5", u"1e999"}) {
        SCOPED_TRACE(QString::fromStdU16String(typed).toStdString());
        // Set on each pass, since the step above left the shape at defined, where a click sends
        // nothing anyway and the refusal would go untested.
        qobject_cast<QComboBox*>(d.item(dlg::id_shape))->setCurrentIndex(aperture_viewer_edit::shape_rectangle);
        d.set_text(dlg::id_width, QString::fromStdU16String(typed));
        // A readable height, so that only the width can cause the refusal.
        d.set_text(dlg::id_height, "0.3");
        // The answer has to be ready before the click, because the message box is asked while the
        // click is handled.
        boxes.expect(ui::id_ok);
        click(d, dlg::id_modify);
        EXPECT_EQ(fake.count_calls("_dcodeViewModify"), 0);
    }
    // One message for each of the five typed widths.
    EXPECT_EQ(boxes.texts.size(), 5u);
}

TEST_F(ApertureViewer, ChoosingALayerOrARowShowsIt) {
    dlg d(links(12, 3), {});
    d.show();
    auto* layers = qobject_cast<QComboBox*>(d.item(dlg::id_layer));
    layers->setCurrentIndex(0);
    // Qt emits activated only when the user picks an entry, not from setCurrentIndex, so the test
    // sends the signal itself.
    emit layers->activated(0);
    ASSERT_EQ(d.list().topLevelItemCount(), 1);
    EXPECT_EQ(cell(d, 0, 0), "0");
    // D12 is not on layer 0: the row kept from before is out of this list.
    EXPECT_EQ(d.selected_row(), -1);
    // Paints at once instead of waiting for the event loop, so last_picture reflects the new
    // layer.
    d.preview().repaint();
    EXPECT_TRUE(d.preview().last_picture().isNull()) << "no row, no picture";
    layers->setCurrentIndex(3);
    emit layers->activated(3);
    d.list().setCurrentItem(d.list().topLevelItem(7));
    EXPECT_EQ(d.selected_row(), 7);
    // Row 7 counted from D10 is D17, one of the rectangles.
    EXPECT_EQ(d.text(dlg::id_dcode), "17");
    EXPECT_EQ(d.text(dlg::id_shape), "Rectangle");
    EXPECT_EQ(std::get<2>(*fake.last_args<X::_drawDCodeSingle>()), 7);
}

}  // namespace
