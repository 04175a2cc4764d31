// The IC-pin page in the edit centre's second tab, offscreen over the
// recording boardcore and the shipped standard shapes: what it shows at
// start, which controls stay hidden, that Enter ends nothing, and how its
// fields and library combo reach the logic.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <fstream>
#include <string>
#include <vector>

#include "dialogs/pads/ic_pin_page.h"
#include "fake_boardcore.h"
#include "dynlib/dynlib.h"
#include "services/search_combo.h"
#include "test_support.h"
#include "ui_test_support.h"

namespace {

namespace P = ic_pin_page;

// The lookup ignores its first two arguments and hands back the third, so a text asked through it
// is the default given at the call, whatever its key.
std::u16string defaults(std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); }

// Builds a real edit centre around a real IC-pin page, with links that point at the members below.
// The centre owns the page, so page is a plain pointer that is valid as long as centre lives.
// Members are destroyed in reverse order, which ends the centre before the table, objects, shapes
// and settings it was given pointers to; keep centre declared after them.
class IcPinPageWindow : public ::testing::Test {
protected:
    void SetUp() override {
        dova::test::fake_boardcore::instance().reset();
        dova::test::fill_boardcore_table(table);
        shapes.Load(dova::platform::program_folder() / "shape.bn", dova::platform::program_folder() / "no-order");
        ASSERT_FALSE(shapes.empty()) << "the built shape.bn did not load";
        // The settings file has to be there before Load reads it. The writer set afterwards
        // reports success without touching the disk.
        std::ofstream(folder.path() / "env.ini").put('\n');
        env.Load(folder.path() / "env.ini");
        env.SetWriter([](const std::filesystem::path&, std::string_view) { return true; });
        // Written as b, then a, while the test expects the combo to list a before b, so the order
        // of creation must not show through.
        std::ofstream(folder.path() / "b.gsp").put('\n');
        std::ofstream(folder.path() / "a.gsp").put('\n');

        edit_centre_edit_links c;
        c.core = &table;
        c.work = [this] { return static_cast<void*>(&work); };
        c.objects = &objects;
        c.shapes = &shapes;
        pad_page_links p;
        p.core = &table;
        p.work = c.work;
        p.objects = &objects;
        p.shapes = &shapes;
        p.env = &env;
        ic_pin_page_links l;
        l.libraries = &libraries;
        l.select_library_item = [this](int i) { selected.push_back(i); };
        // The page comes from the maker passed last; p and l carry the same table, work callback,
        // objects and shapes as the centre's own links, so both sides act on one state.
        centre = std::make_unique<CDialog_editor_aa>(c, edit_page_key_up{}, defaults, nullptr,
                                                     IcPinPageMaker(p, l, defaults));
        // The cast gives null when the second tab holds some other widget, and the assertion then
        // stops before a test can use the pointer.
        page = dynamic_cast<CDialog_editor_a2*>(centre->page_widget(pad_page_multiple));
        ASSERT_NE(page, nullptr) << "the second tab is not the IC-pin page";
        centre->show();
        centre->SetActivePage(pad_page_multiple);
    }
    QComboBox* combo(int id) { return qobject_cast<QComboBox*>(page->item(id)); }

    BoardcoreExportTable table;
    int work = 0;
    StandardShapeTable shapes;
    TmpEditObjSet objects;
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    // Initialised from folder, so folder must stay declared above it. The library files do not
    // exist yet at this point; SetUp writes them.
    ShapeLibraryList libraries{folder.path()};
    CIni env;
    std::vector<int> selected;
    std::unique_ptr<CDialog_editor_aa> centre;
    CDialog_editor_a2* page = nullptr;
};

TEST_F(IcPinPageWindow, StartsWithItsListsAndHidesWhatNoCodeShows) {
    const struct {
        int id;
        QStringList items;
        QString current;
    } lists[] = {{P::id_x, {"1 / 3", "1 / 4", "1 / 5", "1 / 2"}, "1 / 3"},
                 {P::id_count_x, {"1", "2", "3", "4", "5"}, "2"},
                 {P::id_count_y, {"1", "2", "3", "4", "5"}, "2"},
                 {P::id_angle, {"auto", "0", "45", "30", "60"}, "auto"},
                 {P::id_hole_count, {"1", "2", "3", "4", "5"}, "4"},
                 {P::id_hole_angle, {"auto", "0", "45", "30", "60"}, "auto"},
                 {P::id_library, {"a", "b"}, "a"}};
    // Compares the whole item list in order and then the current text, because the start choice
    // need not be the first item: the hole count starts at "4", which is item 3.
    for (const auto& l : lists) {
        QStringList items;
        for (int i = 0; i < combo(l.id)->count(); ++i) items << combo(l.id)->itemText(i);
        EXPECT_EQ(items, l.items) << l.id;
        EXPECT_EQ(combo(l.id)->currentText(), l.current) << l.id;
    }
    EXPECT_NE(qobject_cast<cs_combobox*>(page->item(P::id_library)), nullptr);
    EXPECT_EQ(page->text(P::id_shape_name_edit), "NEWPT");
    EXPECT_EQ(combo(P::id_shape)->count(), static_cast<int>(shapes.entries.size()));
    EXPECT_FALSE(page->item(P::id_ratio_done)->isEnabled());
    // isVisibleTo asks whether the control would show if the page did, so the answer does not
    // depend on the page being on screen. The int{} gives the named ids the type of the literals 1
    // and 2, as a braced list needs one element type.
    for (int id : {int{P::id_layer}, int{P::id_layer_replace}, int{P::id_swap}, int{P::id_to_circle}, 1, 2})
        EXPECT_FALSE(page->item(id)->isVisibleTo(page)) << id;
    for (int id : {P::id_save, P::id_new_library, P::id_to_oval, P::id_hole_ok})
        EXPECT_TRUE(page->item(id)->isVisibleTo(page)) << id;
    dova::test::save_screenshot(*centre, "ic_pin_page_window");
}

TEST_F(IcPinPageWindow, EnterEndsNothingAndFieldsReachTheLogic) {
    auto* front = qobject_cast<QLineEdit*>(page->item(P::id_front));
    front->setFocus();
    // Return in a line edit reaches the dialog as well, where Qt would press a default button;
    // both windows must survive it.
    QTest::keyClick(front, Qt::Key_Return);
    EXPECT_TRUE(centre->isVisible());
    EXPECT_TRUE(page->isVisible());

    // The edit centre is live after its first refill.
    centre->edit().ShowEditValues();
    // One edit has two effects: the length is copied to the width field, and the logic receives a
    // hole bridge request.
    qobject_cast<QLineEdit*>(page->item(P::id_inner_length))->setText("2.5");
    EXPECT_EQ(page->text(P::id_inner_width), "2.5");
    EXPECT_EQ(page->edit().last_request.op, shape_op_hole_bridges);
    combo(P::id_angle)->setEditText("X");
    EXPECT_EQ(page->edit().last_request.op, shape_op_bridges);
    EXPECT_EQ(page->edit().last_request.num4, 2.0);

    // The launcher's slot selects the library item; a typed name is no item.
    centre->SelectShapeItem(1);
    EXPECT_EQ(combo(P::id_library)->currentText(), "b");
    combo(P::id_library)->setEditText("new");
    // Item 1 was current before "new" was typed. The refill finds no item in the typed text and
    // gives the logic the name of item 0, not the typed text and not "b".
    centre->FillLibraryList();
    EXPECT_EQ(page->edit().library_text, u"a") << "the kept item, 0";
}

}  // namespace
