// Replacing by name over the built boardcore.so: on the core board's top
// copper one pad is stored in the named-object library as "named give"
// stores it, another pad is selected and replaced through the dialog; the
// stored pad must stand at the second pad's centre, and one Undo must give
// the board back.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "built_boardcore.h"
#include "dialogs/layers/replace_by_name.h"
#include "document/work/pcb_work.h"
#include "fake_boardcore.h"
#include "fs/fs.h"
#include "model/gbr_item.h"
#include "test_support.h"
#include "ui_test_support.h"

namespace {

namespace bc = dova::boardcore;
namespace fs = std::filesystem;
using dova::test::built_library;
using E = boardcore_export;
using dlg = CSelect_Aname_form;

constexpr int32_t named_store = 1, named_list = 2;
constexpr int32_t rect_pick_inside = 0x70000;  // items wholly inside the box
constexpr double pick_margin = 1e-4;   // [in] round a pad's bounds when picking it
constexpr double place_tolerance = 1e-6;  // [in]

template <E e>
boardcore_export_fn<e> entry() {
    return built_library().entry<e>();
}

std::u16string template_texts(std::u16string_view, std::u16string_view, std::u16string_view def) {
    return std::u16string(def);
}

// Selects what lies wholly within the box around the pad's bounds.
void select_around(void* work, const geo_rect& pad) {
    std::array<int32_t, 7> counts{};
    int32_t code = 0;
    const double box[] = {pad.x1 - pick_margin, pad.y1 - pick_margin, pad.x2 + pick_margin, pad.y2 + pick_margin};
    entry<E::_EDIT_sellectObjectRect>()(0, work, 0, box, rect_pick_inside, counts.data(), &code);
}

struct board_state {
    std::vector<int32_t> items;
    std::array<double, 4> extents{};
    bool operator==(const board_state&) const = default;
};

board_state state_of(void* work) {
    board_state s;
    const int32_t n = entry<E::_getLayerNum>()(work);
    for (int32_t i = 0; i < n; ++i) s.items.push_back(entry<E::_getLayerObjN>()(work, i));
    entry<E::_getPCBLayRect>()(work, s.extents.data(), 0, n - 1);
    return s;
}

// boardcore keeps the named objects in one file of the user files; the
// test makes its folder and takes the file away afterwards.
struct stored_objects_file {
    stored_objects_file() { fs::create_directories(path.parent_path()); }
    ~stored_objects_file() {
        std::error_code ec;
        fs::remove(path, ec);
    }
    const fs::path path = dova::platform::user_files_folder() / "userfiles" / "gobjs.bn";
};

TEST(ReplaceByNameOverBoardcore, AStoredPadReplacesAnotherAtItsCentreAndOneUndoRestores) {
    ASSERT_TRUE(built_library().ok());
    const stored_objects_file stored_file;
    const dova::test::built_document doc(800, 800);
    void* work = doc.handle();
    ASSERT_EQ(built_library().read_board_file(work, dova::test::fixture("gerber/boards/core/core.GTL")), 1);

    // Two flashes of one aperture far apart on the copper (inspected only).
    const auto* w = static_cast<const bc::pcb_work*>(work);
    const bc::gbr_layer& copper = *w->layers.back();
    std::vector<const bc::gbr_item*> flashes;
    for (const auto& sub : copper.sublayers)
        for (const bc::item_ptr& item : sub->items)
            if (item->kind() == bc::item_kind_flash) flashes.push_back(item.get());
    ASSERT_GE(flashes.size(), 2u);
    const bc::gbr_item* first = flashes.front();
    const bc::gbr_item* second = nullptr;
    for (const bc::gbr_item* f : flashes)
        if (f->dcode_number == first->dcode_number && std::hypot(f->ref_point().x - first->ref_point().x,
                                                                 f->ref_point().y - first->ref_point().y) > 0.5)
            second = f;
    ASSERT_NE(second, nullptr);
    const geo_point b = second->ref_point();
    // Virtual calls only: the document is boardcore.so's.
    const geo_rect first_box = first->get_bounds(), second_box = second->get_bounds();

    select_around(work, first_box);
    double picked[4] = {};
    ASSERT_TRUE(entry<E::_EDIT_sellecGetRect>()(work, picked)) << "the first pad is selected";
    char name[] = "PAD_A";
    entry<E::_select_Named>()(work, named_store, 0, 0, 0, nullptr, reinterpret_cast<void**>(name));
    void* names = nullptr;
    ASSERT_GE(entry<E::_select_Named>()(work, named_list, 0, 0, 0, nullptr, &names), 1)
        << "the stored pad is not in the named-object library";

    entry<E::_EDIT_sellectClear>()(work);
    select_around(work, second_box);
    const board_state before = state_of(work);

    BoardcoreExportTable table;
    dova::test::fill_boardcore_table(table);
    table._select_Named = entry<E::_select_Named>();
    table._select_Named_Part = entry<E::_select_Named_Part>();
    table._EDIT_sellecGetRect = entry<E::_EDIT_sellecGetRect>();
    const auto folder = dova::test::make_test_folder();
    CIni settings;
    settings.Load(folder.path() / "env_dova.ini");
    TmpEditObjSet preview;
    replace_by_name_links l;
    l.core = &table;
    l.work = [work] { return work; };
    l.settings = &settings;
    l.preview = &preview;
    {
        dlg d(l, template_texts);
        d.show();
        ASSERT_GT(preview.sourceCount(), 0) << "the stored pad is previewed";
        EXPECT_NEAR(preview.position.x, b.x, place_tolerance);
        EXPECT_NEAR(preview.position.y, b.y, place_tolerance);
        dova::test::click(d, 1);
    }
    EXPECT_EQ(preview.sourceCount(), 0);

    // The stored pad now stands where the second was.
    entry<E::_EDIT_sellectClear>()(work);
    select_around(work, second_box);
    double r[4] = {};
    ASSERT_TRUE(entry<E::_EDIT_sellecGetRect>()(work, r));
    EXPECT_NEAR((r[0] + r[2]) / 2, b.x, place_tolerance);
    EXPECT_NEAR((r[1] + r[3]) / 2, b.y, place_tolerance);

    entry<E::_EDIT_UNDO>()(work);
    const board_state after = state_of(work);
    EXPECT_EQ(after.items, before.items);
    EXPECT_EQ(after.extents, before.extents);
}

}  // namespace
