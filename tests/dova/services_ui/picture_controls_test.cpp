/*
 * Checks hand-drawn controls by rendering them into images and comparing single pixels at the
 * edges of what should be painted: the colour list's swatches, the items of the picture combo
 * boxes and the toolbar's icons. The remaining tests cover behaviour around the drawing: who
 * receives a mouse release in the list, how long a combo keeps an item's data, and that toolbar
 * buttons leave the keyboard focus alone. The list draws from the program-wide colour table, so
 * its test changes that table and puts it back.
 */
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "services/color_list_own.h"
#include "services/icon_combo.h"
#include "services/main_settings.h"
#include "services/view_toolbar.h"
#include "ui_test_support.h"

namespace {

// QColor made from a QRgb drops the alpha, so comparisons are about colour alone. The positions
// match widget coordinates only at a device pixel ratio of 1.
QColor at(const QImage& picture, QPoint p) { return QColor(picture.pixel(p)); }

QImage filled(QSize size, QColor colour) {
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture;
}

TEST(CColorListCtrlOwn, SwatchInTheTableColourAndReleaseGoesToThePick) {
    auto& colors = MainSettings().EnvColorTable.entries;
    // The table is shared by the whole program. This copy is written back at the end of the test,
    // so later tests see the colours they expect.
    const auto saved = colors;
    colors[0] = 0x0000FF;  // 0x00BBGGRR: red
    colors[1] = 0x00FF00;
    CColorListCtrlOwn list;
    list.setColumnCount(1);
    list.setHeaderLabels({" "});
    list.setColumnWidth(0, 180);
    for (const char* name : {"EditCenter Pad", "EditCenter Temp"}) {
        list.addTopLevelItem(new QTreeWidgetItem(QStringList{name}));
    }
    list.resize(200, 100);
    list.show();
    QCoreApplication::processEvents();
    const QImage picture = list.viewport()->grab().toImage();
    dova::test::save_screenshot(list, "color_list_own");
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        const QRect cell = list.cell_rect(row, 0);
        const int y = cell.center().y();
        const QColor swatch = row == 0 ? QColor(Qt::red) : QColor(Qt::green);
        // The swatch covers columns 2 to 31 of the cell, 30 pixels, and begins at row 2. Each edge
        // is tested by a pair: the last white pixel and the first coloured one.
        EXPECT_EQ(at(picture, {cell.left() + 1, y}), QColor(Qt::white));
        EXPECT_EQ(at(picture, {cell.left() + 2, y}), swatch);
        EXPECT_EQ(at(picture, {cell.left() + 31, y}), swatch);
        EXPECT_EQ(at(picture, {cell.left() + 32, y}), QColor(Qt::white));
        EXPECT_EQ(at(picture, {cell.left() + 2, cell.top() + 2}), swatch);
        EXPECT_EQ(at(picture, {cell.left() + 2, cell.top() + 1}), QColor(Qt::white));
    }

    QSignalSpy clicks(&list, &QAbstractItemView::clicked);
    const QPoint in_row_1 = list.cell_rect(1, 0).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, in_row_1);  // no pick set: nothing happens
    std::vector<QPoint> picks;
    // The pick is static and serves every list, and this one holds a reference to the local
    // vector. It has to be cleared before picks goes out of scope.
    CColorListCtrlOwn::set_color_pick([&picks](CColorListCtrlOwn&, QPoint p) { picks.push_back(p); });
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, in_row_1);
    CColorListCtrlOwn::set_color_pick({});
    EXPECT_EQ(picks, std::vector<QPoint>{in_row_1});
    // The spy was set before both clicks, so the list keeps the release from the base view whether
    // or not a pick is set.
    EXPECT_EQ(clicks.size(), 0);
    colors = saved;
}

// An item drawn into a picture of its own: (0, 0) is the item's corner.
template <class Combo>
QImage drawn_item(const Combo& combo, int index, bool selected) {
    // Black appears in none of the expected colours, so a pixel that draw_item leaves unpainted
    // fails the comparison instead of passing as background.
    QImage picture(120, combo.item_height(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    combo.draw_item(painter, picture.rect(), index, selected);
    return picture;
}

TEST(picture_combos, PicturesScaledIntoTheirBoxes) {
    CLargeIconComboBox large;
    auto item = std::make_unique<IconComboItem>();
    // Twice the size of the box: 118 x 64 is halved to 59 x 32 and drawn from (1, 1), so it ends
    // at (59, 32). Pixels (0, 0) and (60, 17) lie just outside and stay white.
    item->picture = filled({118, 64}, Qt::red);
    large.add_item(std::move(item));
    const QImage picture = drawn_item(large, 0, false);
    dova::test::save_picture(picture, "large_icon_combo_item");
    EXPECT_EQ(at(picture, {30, 17}), QColor(Qt::red));
    EXPECT_EQ(at(picture, {1, 1}), QColor(Qt::red));
    EXPECT_EQ(at(picture, {59, 32}), QColor(Qt::red));
    EXPECT_EQ(at(picture, {0, 0}), QColor(Qt::white));
    EXPECT_EQ(at(picture, {60, 17}), QColor(Qt::white));

    // A picture's transparent pixels show the background.
    auto holed = std::make_unique<IconComboItem>();
    holed->picture = filled({59, 32}, Qt::transparent);
    large.add_item(std::move(holed));
    EXPECT_EQ(at(drawn_item(large, 1, false), {30, 17}), QColor(Qt::white));

    // Icon when there is no picture.
    auto iconic = std::make_unique<IconComboItem>();
    QPixmap blue(32, 32);
    blue.fill(Qt::blue);
    iconic->icon = QIcon(blue);
    large.add_item(std::move(iconic));
    EXPECT_EQ(at(drawn_item(large, 2, false), {16, 16}), QColor(Qt::blue));

    CLargeIconComboBox_c small;
    auto flag = std::make_unique<IconComboItem>();
    // Halved to 51 x 18 and drawn from the corner without a margin: columns 0 to 50, rows 0 to 17,
    // and column 51 is background. The item also has a blue icon, so red shows that the picture
    // wins over the icon.
    flag->picture = filled({102, 36}, Qt::red);
    flag->icon = QIcon(blue);
    small.add_item(std::move(flag));
    const QImage small_picture = drawn_item(small, 0, false);
    EXPECT_EQ(small.item_height(), 18);
    EXPECT_EQ(at(small_picture, {0, 0}), QColor(Qt::red));
    EXPECT_EQ(at(small_picture, {50, 17}), QColor(Qt::red));
    EXPECT_EQ(at(small_picture, {51, 9}), QColor(Qt::white));

    large.setCurrentIndex(0);
    large.resize(120, large.height());
    large.show();
    QCoreApplication::processEvents();
    dova::test::save_screenshot(large, "large_icon_combo");
}

TEST(picture_combos, ItemsWithoutDataDrawOnlyTheBackground) {
    CLargeIconComboBox combo;
    // An item's data is stored as an integer holding an address. The combo must return null for a
    // value it did not hand out itself, because following it would read foreign memory.
    combo.addItem(QString(), QVariant::fromValue(CSmallIconComboBox::no_item_data));
    combo.addItem(QString(), QVariant::fromValue(quintptr{0}));
    combo.addItem(QString(), QVariant::fromValue(quintptr{0x1234}));  // not data the combo owns
    for (int index = 0; index < combo.count(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(combo.item_data(index), nullptr);
        for (const bool selected : {false, true}) {
            const QImage picture = drawn_item(combo, index, selected);
            const QColor fill = selected ? combo.palette().color(QPalette::Highlight) : QColor(Qt::white);
            EXPECT_EQ(at(picture, {0, 0}), fill);
            EXPECT_EQ(at(picture, {30, 17}), fill);
            // Column 119 is the last of the drawn picture and row 33 needs an item at least 34
            // pixels high, so the background has to reach beyond the 59 x 32 picture box.
            EXPECT_EQ(at(picture, {119, 33}), fill);
        }
    }
}

TEST(picture_combos, DataGoesWithItsItem) {
    CLargeIconComboBox combo;
    combo.add_item(std::make_unique<IconComboItem>(IconComboItem{{}, 7, {}}));
    combo.add_item(std::make_unique<IconComboItem>(IconComboItem{{}, 8, {}}));
    ASSERT_NE(combo.item_data(1), nullptr);
    // Taken as a bare number before removeItem frees the item, to be offered again below as a
    // stale address.
    const quintptr first = combo.itemData(0).value<quintptr>();
    combo.removeItem(0);
    ASSERT_NE(combo.item_data(0), nullptr);
    // Number 8 was added second, so the data moved up together with its row.
    EXPECT_EQ(combo.item_data(0)->number, 8);
    // The freed item's address is no longer followed.
    combo.addItem(QString(), QVariant::fromValue(first));
    EXPECT_EQ(combo.item_data(1), nullptr);
    combo.clear();
    EXPECT_EQ(combo.count(), 0);
}

struct toolbar_fixture : ::testing::Test {
    static constexpr int command_id = 32801;
    QWidget window;
    // Both children are created with the window as parent and are deleted with it, so the fixture
    // frees neither. The window has to be declared before them because their initialisers use its
    // address.
    CViewToolBar_adbmp* toolbar = new CViewToolBar_adbmp(&window);
    QLineEdit* focused = new QLineEdit(&window);

    toolbar_fixture() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(toolbar);
        layout->addWidget(focused);
        QImage normal = filled({20, 20}, Qt::red);
        // One white pixel in the red icon, for the test that white becomes transparent.
        normal.setPixel(0, 0, qRgb(255, 255, 255));
        toolbar->add_button(command_id, normal, filled({20, 20}, Qt::blue), true);
        toolbar->add_button(command_id + 1, filled({20, 20}, Qt::green), {}, false);
        window.show();
        window.activateWindow();
        // focusWidget() reports a widget only in the active window, so the wait must come before
        // the focus checks. EXPECT is used because ASSERT returns from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        focused->setFocus();
    }
};

TEST_F(toolbar_fixture, ButtonsTakeNoFocusAndKeysReachTheFocusedWidget) {
    QToolButton* button = toolbar->button_of(command_id);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(button->size(), QSize(27, 26));
    EXPECT_EQ(toolbar->iconSize(), QSize(20, 20));

    QSignalSpy commands(toolbar, &CViewToolBar_adbmp::command);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands[0][0].toInt(), command_id);
    EXPECT_TRUE(toolbar->action_of(command_id)->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), focused);
    // Sent to the window and not to a widget, so Qt itself routes the key to whatever has the
    // focus. Sent straight to the line edit, it would arrive even if the button had taken the
    // focus.
    QTest::keyClick(window.windowHandle(), Qt::Key_Q);
    EXPECT_EQ(focused->text(), "q");

    toolbar->set_checked(command_id, false);
    EXPECT_FALSE(toolbar->action_of(command_id)->isChecked());
    toolbar->set_checked(4711, true);  // no such button: nothing happens
}

TEST_F(toolbar_fixture, HotPictureUnderTheMouseAndWhiteIsTransparent) {
    QToolButton* button = toolbar->button_of(command_id);
    const QPoint centre(button->width() / 2, button->height() / 2);
    const QImage normal = button->grab().toImage();
    // Makes the button draw as if hovered, without moving a real mouse pointer, which would depend
    // on the platform.
    button->setAttribute(Qt::WA_UnderMouse, true);
    const QImage hot = button->grab().toImage();
    button->setAttribute(Qt::WA_UnderMouse, false);
    dova::test::save_picture(normal, "view_toolbar_button");
    dova::test::save_picture(hot, "view_toolbar_button_hot");
    dova::test::save_screenshot(*toolbar, "view_toolbar");
    EXPECT_EQ(at(normal, centre), QColor(Qt::red));
    EXPECT_EQ(at(hot, centre), QColor(Qt::blue));
    // The icon's white corner pixel shows the button face, not white.
    const QPoint icon_corner = centre - QPoint(10, 10);
    EXPECT_NE(at(normal, icon_corner), QColor(Qt::white));
    EXPECT_NE(at(normal, icon_corner), QColor(Qt::red));
}

// Qt's own way, the reference: a mask from white set on the pixmap.
QImage masked_by_qt(const QImage& picture) {
    QPixmap pixmap = QPixmap::fromImage(picture.scaled(CViewToolBar_adbmp::icon_px, CViewToolBar_adbmp::icon_px));
    // MaskInColor makes the pixels that equal the colour transparent and keeps the others.
    pixmap.setMask(pixmap.createMaskFromColor(Qt::white, Qt::MaskInColor));
    // Premultiplied, a fully transparent pixel is zero in every channel, so leftover colour under
    // the mask cannot make two images differ. QImage's comparison also needs the same format on
    // both sides.
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(view_toolbar, IconsMaskWhiteAsQtsMaskDoes) {
    QImage opaque = filled({20, 20}, Qt::red);
    opaque.setPixel(0, 0, qRgb(255, 255, 255));
    // One step away from white in blue: it has to stay opaque, as the mask takes exact white only.
    opaque.setPixel(1, 0, qRgb(255, 255, 254));
    QImage large = filled({40, 30}, Qt::darkGreen);
    large.fill(Qt::white);
    large.setPixel(5, 5, qRgb(0, 0, 255));
    QImage translucent(20, 20, QImage::Format_ARGB32);
    // White at half alpha next to opaque white. No result is written down for it here; whatever
    // Qt's mask does with it is what is expected.
    translucent.fill(qRgba(255, 255, 255, 128));
    translucent.setPixel(3, 3, qRgba(255, 255, 255, 255));
    translucent.setPixel(4, 3, qRgba(10, 200, 30, 200));
    struct row {
        const char* name;
        QImage picture;
    };
    const row rows[] = {{"opaque with white and near white", opaque},
                        {"scaled down to the icon", large},
                        {"with alpha", translucent}};
    CViewToolBar_adbmp toolbar;
    int id = 1;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The same picture serves as normal and as hot one, so the Normal and the Active mode can
        // both be compared with one reference.
        const QIcon icon = toolbar.add_button(id++, r.picture, r.picture, false)->icon();
        const QSize px(CViewToolBar_adbmp::icon_px, CViewToolBar_adbmp::icon_px);
        const QImage expected = masked_by_qt(r.picture);
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active})
            EXPECT_EQ(icon.pixmap(px, mode).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
    }
}

}  // namespace
