// Replacing the selection by a stored object: the list and step rules of
// replace_by_name_edit as tables, the preview's copy of boardcore's buffer,
// and the dialog's ways out, over the recording boardcore whose two
// library exports answer from a script (code 2 lists, code 166 entries).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/part_template_summary.h"
#include "dialogs/layers/replace_by_name.h"
#include "dialogs/layers/replace_by_name_edit.h"
#include "fake_boardcore.h"
#include "fs/fs.h"
#include "services/gbk_text.h"
#include "test_support.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;
using X = boardcore_export;
using dlg = CSelect_Aname_form;
using dova::test::fake_boardcore;

// Divides display distances into inches: 0.5 typed as a step moves the preview by 0.5 / 25.4,
// about 0.0197 in.
constexpr double mm = 25.4;  // display units per inch

// What the two library exports answer, and what they were sent.
struct scripted_library {
    // named() hands out this vector's own storage, so the strings must live as long as the edit
    // that lists them; the tests use literals.
    std::vector<const char*> names;                 // _select_Named code 2
    std::vector<PartTemplateSummary> parts;         // _select_Named_Part code 2
    std::vector<std::string> paths;                 // code 2's library files
    // The code 166 buffer: entries whose arrays point into points and arcs,
    // overwritten at every fit as boardcore's static buffer is.
    std::vector<TmpEditEntry> entries;
    // fill_entries stores pointers into this vector and into arcs, so reassigning either leaves
    // the entries dangling until they are filled again.
    std::vector<geo_point> points;
    std::vector<arc_vertex> arcs;
    std::array<double, 4> fit{};  // selection x, y, object angle, selection angle
    // A value of 0 or more is returned as it stands, so 0 plays a refused fit while the entries
    // stay filled.
    int64_t fit_result = -1;      // -1: the number of entries
    std::vector<int32_t> fitted;  // ids fitted
    bool flashes_only = false;    // the fit keeps the centre it is given
    geo_point given_centre{};
    std::optional<std::array<double, 4>> selection_box;  // _EDIT_sellecGetRect
    std::vector<std::string> replaced;  // "code id x y angle"
};
// The scripted exports are plain functions placed in the export table and carry no state of their
// own, so their script is global. The fixture's constructor empties it before each test.
scripted_library lib;

// Two entries: a polygon of three points and a curve of two arcs.
void fill_entries(double shift) {
    // The vectors are filled before data() is taken, because assigning can move their storage. The
    // shift lands in the first point's x, in one field of the second arc and in the curve's x1, so
    // a call with 7.0 differs from one with 0.0 in both entries.
    lib.points = {{0.0 + shift, 0.0}, {0.1, 0.0}, {0.1, 0.05}};
    lib.arcs = {{0.0, 0.0, 0.0, 0.02, 0.0, 180.0}, {0.0, 0.01, shift, 0.02, 180.0, 360.0}};
    lib.entries.assign(2, TmpEditEntry{});
    lib.entries[0].kind = host_kind_polygon;
    lib.entries[0].points = lib.points.data();
    lib.entries[0].count = 3;
    lib.entries[1].kind = host_kind_curve;
    lib.entries[1].arcs = lib.arcs.data();
    lib.entries[1].count = 2;
    lib.entries[1].x1 = shift;
}

// Answers code 166 for both exports. fit goes both ways: its first two doubles arrive as the
// centre the edit proposes and leave as the place of the selection, and the next two leave as the
// object's and the selection's angles. out is pointed at the entries even when the result is 0, so
// a caller has to look at the result before it uses them.
int64_t fit_answer(int32_t id, double* fit, void** out) {
    lib.fitted.push_back(id);
    lib.given_centre = {fit[0], fit[1]};
    // A selection of flashes alone has no traces to measure: the centre
    // given stays.
    if (lib.flashes_only)
        std::memcpy(fit + 2, lib.fit.data() + 2, 2 * sizeof(double));
    else
        std::memcpy(fit, lib.fit.data(), sizeof lib.fit);
    *out = lib.entries.data();
    return lib.fit_result >= 0 ? lib.fit_result : static_cast<int64_t>(lib.entries.size());
}

// 17 significant digits tell any two different doubles apart, so equal texts mean equal numbers.
// The tests build their expected rows with this same function instead of typing the digits.
std::string replaced_text(int32_t code, int32_t id, const double* at, double angle) {
    char s[160];
    std::snprintf(s, sizeof s, "%d %d %.17g %.17g %.17g", code, id, at[0], at[1], angle);
    return s;
}

// Passes each call to the recording fake first, so that calls_named and count_calls see it, and
// then answers by code: 2 lists, 166 fits, 6 replaces. Any other code gets 0.
int64_t named(void* w, int32_t code, int32_t a, int32_t b, int32_t c, double* p, void** out) {
    fake_boardcore::instance().call<X::_select_Named>(w, code, a, b, c, p, out);
    if (code == 2) {
        *out = lib.names.data();
        return static_cast<int64_t>(lib.names.size());
    }
    if (code == 166) return fit_answer(a, p, out);
    // For code 6 the last argument points at the turn angle, a double, and not at a pointer to be
    // filled, hence the cast.
    if (code == 6) lib.replaced.push_back(replaced_text(code, a, p, *reinterpret_cast<double*>(out)));
    return 0;
}

// Does the same work as named() with the arguments in other places: the list of code 2 goes back
// through name, the fit or the place comes in eleven, and the buffer or the angle in twelve.
int64_t parts(void* w, int32_t code, int32_t index, int32_t d, int32_t e, int32_t f, int32_t g, void* name,
              const char* path, void* ten, void* eleven, void* twelve) {
    fake_boardcore::instance().call<X::_select_Named_Part>(w, code, index, d, e, f, g, name, path, ten, eleven,
                                                            twelve);
    if (code == 2) {
        // A std::string must not be built from a null pointer, so a missing path is logged as a
        // text of its own.
        lib.paths.push_back(path ? path : "(null)");
        *static_cast<void**>(name) = lib.parts.data();
        return static_cast<int64_t>(lib.parts.size());
    }
    if (code == 166) return fit_answer(index, static_cast<double*>(eleven), static_cast<void**>(twelve));
    // Code 61 does for a shape library what code 6 does for the named objects. The code leads the
    // logged text, so a test can tell which export did the replacing.
    if (code == 61)
        lib.replaced.push_back(replaced_text(code, index, static_cast<double*>(eleven), *static_cast<double*>(twelve)));
    return 0;
}

// The dialog's own texts, so no language file is read or written.
std::u16string template_texts(std::u16string_view, std::u16string_view, std::u16string_view def) {
    return std::u16string(def);
}

// With no scripted box the answer is false and r stays as the caller had it.
bool selection_rect(void* w, double* r) {
    fake_boardcore::instance().call<X::_EDIT_sellecGetRect>(w, r);
    if (!lib.selection_box) return false;
    // The size is that of the array inside the optional, four doubles, and not of the optional
    // itself.
    std::memcpy(r, lib.selection_box->data(), sizeof *lib.selection_box);
    return true;
}

// Puts the scripted exports into a table of fakes, over a temporary folder whose userfiles holds
// the library files. links() hands out pointers to the members and lambdas that capture this, so
// whatever is built from it must end before the fixture does; the tests keep it local to their
// bodies.
class ReplaceByName : public ::testing::Test {
protected:
    ReplaceByName() {
        // The script and the fake outlive a single test, so what an earlier one left is dropped
        // first. fill_entries has to come after this line, which empties the entries.
        lib = {};
        fake.reset();
        dova::test::fill_boardcore_table(table);
        // Set after the general fill, so that these three take the place of whatever it put there.
        table._select_Named = &named;
        table._select_Named_Part = &parts;
        table._EDIT_sellecGetRect = &selection_rect;
        fs::create_directories(folder.path() / "userfiles");
        settings.Load(folder.path() / "env_dova.ini");
        // The writer answers true and writes nothing, so the tests read settings back through
        // Lookup and the folder gets no settings file.
        settings.SetWriter([](const fs::path&, std::string_view) { return true; });
        fill_entries(0.0);
        // The selection stands at (1, 2), the object at 30 degrees and the selection at 75, which
        // gives the fit angle of 75 - 30 = 45 that the tests expect.
        lib.fit = {1.0, 2.0, 30.0, 75.0};
    }
    // Empty library files by name.
    void add_libraries(std::initializer_list<const char*> names) {
        // Each temporary stream creates its file and closes it at the end of the statement. The
        // files may stay empty, because the entries come from lib.parts.
        for (const char* n : names) std::ofstream(folder.path() / "userfiles" / (std::string(n) + ".gsp"));
    }
    replace_by_name_links links() {
        replace_by_name_links l;
        l.core = &table;
        l.work = [this] { return static_cast<void*>(&work); };
        l.settings = &settings;
        // Read through the lambda at each call, so a test can change the unit while an edit is
        // alive.
        l.unit_factor = [this] { return unit_factor; };
        l.libraries = &libraries;
        l.preview = &preview;
        l.repaint = [this] { journal.push_back("repaint"); };
        l.update_undo_redo = [this] { journal.push_back("undo items"); };
        l.redraw_board = [this] { journal.push_back("redraw"); };
        return l;
    }
    std::vector<std::string> texts(const std::vector<std::u16string>& rows) const {
        std::vector<std::string> out;
        for (const std::u16string& r : rows) out.push_back(WideToGbk(r));
        return out;
    }

    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable table;
    int work = 0;
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni settings;
    // Takes its path from folder, so it must stay declared after it: members are initialised in
    // the order of declaration.
    ShapeLibraryList libraries{folder.path() / "userfiles"};
    TmpEditObjSet preview;
    double unit_factor = mm;
    std::vector<std::string> journal;
};

// --- The lists.

TEST(ReplaceByNameRules, LibraryRowsByFilter) {
    // The last name is a capital E with an acute accent followed by ab. It matches ab further in,
    // while the small accented letter as a filter finds nothing, because only A-Z are folded.
    const std::vector<std::u16string> libs{u"_x", u"abc", u"bcd", u"def", u"xab", u"\u00c9ab"};
    struct row {
        const char* name;
        std::u16string filter;
        std::vector<std::u16string> expected;
    };
    // Within each group the rows keep the order of libs: for ab, abc begins with it and comes
    // first, then the two names that hold it further in.
    const row rows[] = {
        {"empty: the named objects first, then every library", u"",
         {named_objects_row, u"_x", u"abc", u"bcd", u"def", u"xab", u"\u00c9ab"}},
        {"beginning before further in", u"ab", {u"abc", u"xab", u"\u00c9ab"}},
        {"A-Z without case", u"AB", {u"abc", u"xab", u"\u00c9ab"}},
        {"a leading '_' offers the named objects", u"_", {named_objects_row, u"_x"}},
        {"other letters keep their case", u"\u00e9", {}},
        {"no match", u"zz", {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(LibraryRows(libs, r.filter), r.expected);
    }
}

// StepNumber takes the longest number at the start of the text and ignores the rest: 1e2 gives
// 100, 1e drops the unfinished exponent and gives 1, and 1/2 stops at the slash. Text without a
// number, an infinity and a value too large for a double give 0, and 0x10 gives 0 because
// hexadecimal is not read.
TEST(ReplaceByNameRules, LeadingNumberOfAStep) {
    struct row {
        const char* text;
        double value;
    };
    const row rows[] = {{"0.5", 0.5},     {"0.5mm", 0.5}, {"  3", 3.0},   {"-2.5", -2.5}, {"+4", 4.0},
                        {".25", 0.25},    {"1e2", 100.0}, {"1e", 1.0},    {"1/2", 1.0},   {"abc", 0.0},
                        {"", 0.0},        {"-", 0.0},     {"inf", 0.0},   {"1e999", 0.0}, {"0x10", 0.0}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(StepNumber(GbkToWide(r.text)), r.value);
    }
}

TEST_F(ReplaceByName, TheLibrariesOfTheFolderSortedAndFiltered) {
    // Made out of order, so that the sorting shows.
    add_libraries({"xab", "def", "abc"});
    replace_by_name_edit e(links());
    e.OnInit();
    EXPECT_EQ(texts(e.library_rows()), (std::vector<std::string>{"_Named @only__", "abc", "def", "xab"}));
    EXPECT_EQ(e.library_row(), 0);
    for (const char* filter : {"ab", "AB"}) {
        SCOPED_TRACE(filter);
        e.FillLibraries(GbkToWide(filter));
        EXPECT_EQ(texts(e.library_rows()), (std::vector<std::string>{"abc", "xab"}));
        // The first library is chosen: its file is listed.
        EXPECT_EQ(lib.paths.back(), dova::platform::gbk_from_path(folder.path() / "userfiles" / "abc.gsp"));
    }
    e.FillLibraries(u"_");
    EXPECT_EQ(texts(e.library_rows()).front(), "_Named @only__");
}

TEST_F(ReplaceByName, ShapeLibraryEntriesShowTheirSizeInTheDisplayUnit) {
    add_libraries({"pads"});
    lib.parts = {{"FID", 1, 2, 0.1, 0.05}, {"LOGO", 3, 4, 1.0, 0.5}};
    replace_by_name_edit e(links());
    e.FillLibraries(u"pads");
    // The sizes are kept in inches: 0.1 * 25.4 = 2.540 and 0.05 * 25.4 = 1.270.
    EXPECT_EQ(texts(e.name_rows()), (std::vector<std::string>{"FID  [2.540,1.270]", "LOGO  [25.400,12.700]"}));
    unit_factor = 1.0;
    // Choosing the library again builds its rows with the factor now in force, so the same 0.1
    // reads 0.100.
    e.ChooseLibrary(0);
    EXPECT_EQ(texts(e.name_rows()).front(), "FID  [0.100,0.050]");
    // The name filter keeps the names that begin with it, ids kept.
    e.FilterNames(u"lo");
    EXPECT_EQ(texts(e.name_rows()), (std::vector<std::string>{"LOGO  [1.000,0.500]"}));
    // LOGO is row 0 of the filtered list but keeps id 1, its index in the library. The fit gets
    // the id and not the row, or FID would be previewed under the name LOGO.
    EXPECT_EQ(e.chosen_id(), 1);
    EXPECT_EQ(lib.fitted.back(), 1) << "the filtered row is previewed";
    e.FilterNames(u"");
    EXPECT_EQ(e.name_rows().size(), 1u) << "an empty filter changes nothing";
    // These letters stand inside LOGO but not at its start, so the list empties and the chosen id
    // falls to -1.
    e.FilterNames(u"og");
    EXPECT_TRUE(e.name_rows().empty()) << "only names that begin with the filter";
    EXPECT_EQ(e.chosen_id(), -1);
}

TEST_F(ReplaceByName, NamedObjectsAreListedAndFittedByTheirIndex) {
    lib.names = {"FIDUCIAL", "LOGO"};
    replace_by_name_edit e(links());
    e.OnInit();
    EXPECT_EQ(texts(e.name_rows()), (std::vector<std::string>{"FIDUCIAL", "LOGO"}));
    // The expected list has a single row, so OnInit must ask for the names just once.
    EXPECT_EQ(fake.calls_named("_select_Named(ptr,2,"), std::vector<std::string>{"_select_Named(ptr,2,0,0,0,null,ptr)"});
    e.ChooseName(1);
    // OnInit fits the first row without being asked, hence the 0 before the 1.
    EXPECT_EQ(lib.fitted, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(e.fit_position().x, 1.0);
    EXPECT_EQ(e.fit_position().y, 2.0);
    EXPECT_EQ(e.fit_angle(), 45.0) << "selection angle less object angle";
    EXPECT_EQ(preview.position.x, 1.0);
    EXPECT_EQ(preview.angle, 0.0) << "shown unturned";
    EXPECT_EQ(preview.sourceCount(), 2);

    // A refused fit keeps the preview.
    lib.fit_result = 0;
    // The fit carries new values although its result is 0. An edit that used them before looking
    // at the result would jump to (9, 9) with a fit angle of 0.
    lib.fit = {9.0, 9.0, 0.0, 0.0};
    e.ChooseName(0);
    EXPECT_EQ(preview.sourceCount(), 2);
    EXPECT_EQ(preview.position.x, 1.0);
    EXPECT_EQ(e.fit_angle(), 45.0);
}

TEST_F(ReplaceByName, AFlashedSelectionIsFittedAtTheCentreOfItsBox) {
    lib.names = {"FIDUCIAL"};
    lib.flashes_only = true;
    // The box runs from 2 to 3 in x and from 4 to 6 in y, so its centre is (2.5, 5). With
    // flashes_only the fit writes back just the angles, and the edit reads its own centre again as
    // the place.
    lib.selection_box = std::array{2.0, 4.0, 3.0, 6.0};
    replace_by_name_edit e(links());
    e.OnInit();
    EXPECT_EQ(lib.given_centre.x, 2.5);
    EXPECT_EQ(lib.given_centre.y, 5.0);
    EXPECT_EQ(preview.position.x, 2.5) << "not at the origin";
    EXPECT_EQ(preview.position.y, 5.0);
    ASSERT_TRUE(e.Ok());
    // The angle sent is the preview's, still 0, and not the fit angle of 45, which nobody asked to
    // apply.
    EXPECT_EQ(lib.replaced.back(), replaced_text(6, 0, std::array{2.5, 5.0}.data(), 0.0));
}

TEST_F(ReplaceByName, MovesAndTurnsByTheirSteps) {
    lib.names = {"FIDUCIAL"};
    replace_by_name_edit e(links());
    e.OnInit();
    EXPECT_EQ(WideToGbk(e.move_step_text), "0.005");
    EXPECT_EQ(WideToGbk(e.turn_step_text), "45.0");
    e.move_step_text = u"0.5";
    e.Move(1, 0);
    e.Move(1, 0);
    // The step is in display units and the position in inches, so 2 * 0.5 mm adds 1 / 25.4 to the
    // fitted x of 1.0.
    EXPECT_NEAR(preview.position.x - 1.0, 1.0 / 25.4, 1e-12) << "two steps of 0.5 mm";
    struct row {
        int dx, dy;
        double x, y;  // [display units] from the last place
    };
    // The place is taken anew before each row, so the rows do not add up and can be reordered.
    const row moves[] = {{0, 1, 0, 0.5}, {0, -1, 0, -0.5}, {-1, 0, -0.5, 0}};
    for (const row& m : moves) {
        const geo_point before = preview.position;
        e.Move(m.dx, m.dy);
        EXPECT_NEAR(preview.position.x - before.x, m.x / mm, 1e-12);
        EXPECT_NEAR(preview.position.y - before.y, m.y / mm, 1e-12);
    }
    e.move_step_text = u"step";
    const geo_point still = preview.position;
    e.Move(1, 1);
    EXPECT_EQ(preview.position.x, still.x) << "a text without a number moves nothing";
    // Three turns by the default step of 45.0 add up to 135.
    for (int i = 0; i < 3; ++i) e.Turn();
    EXPECT_EQ(preview.angle, 135.0);
    // AutoTurn sets the fit angle instead of adding it, so 135 becomes 45 and not 180. It also
    // puts the preview back at the fitted place, which takes back the moves above.
    e.AutoTurn();
    EXPECT_EQ(preview.angle, 45.0);
    EXPECT_EQ(preview.position.x, 1.0);
    EXPECT_EQ(preview.position.y, 2.0);
    EXPECT_TRUE(lib.replaced.empty()) << "the board is not touched";
}

// --- The preview's copy.

TEST_F(ReplaceByName, ThePreviewKeepsItsOwnCopyOfBoardcoresBuffer) {
    lib.names = {"FIDUCIAL", "LOGO"};
    replace_by_name_edit e(links());
    e.OnInit();
    // Copied before the buffer is spoilt, since the next call of fill_entries overwrites the
    // vectors that hold the expected values.
    const std::vector<geo_point> first_points = lib.points;
    const std::vector<arc_vertex> first_arcs = lib.arcs;
    // boardcore's next call overwrites its buffer, then the buffer goes.
    fill_entries(7.0);
    // The contents have changed to a shift of 7.0, and now the storage is given up as well. A
    // preview that kept boardcore's pointers would show the 7.0 values or read freed memory.
    lib.entries.clear();
    lib.entries.shrink_to_fit();
    lib.points = {};
    lib.arcs = {};
    const std::span<const TmpEditEntry> shown = preview.Working();
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_EQ(shown[0].count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shown[0].points[i].x, first_points[static_cast<size_t>(i)].x);
        EXPECT_EQ(shown[0].points[i].y, first_points[static_cast<size_t>(i)].y);
    }
    ASSERT_EQ(shown[1].count, 2);
    EXPECT_EQ(std::memcmp(shown[1].arcs, first_arcs.data(), 2 * sizeof(arc_vertex)), 0);
    EXPECT_DOUBLE_EQ(shown[1].x1, 0.0);
    EXPECT_EQ(preview.Sources().data(), shown.data()) << "source and working lists are one";
}

// --- OK and Cancel.

TEST_F(ReplaceByName, OkWithARowReplacesAtThePreviewAndKeepsTheFilter) {
    add_libraries({"pads"});
    lib.parts = {{"FID", 1, 2, 0.1, 0.05}, {"LOGO", 3, 4, 1.0, 0.5}};
    replace_by_name_edit e(links());
    e.OnInit();
    // The filter leaves pads as the one library, without the row of named objects, so row 1 below
    // is LOGO.
    e.FillLibraries(u"pa");
    e.ChooseName(1);
    e.move_step_text = u"1";
    e.Move(1, 0);
    e.Turn();
    // Drops what the steps before have logged, so that the journal holds just what Ok calls, in
    // its order.
    journal.clear();
    EXPECT_TRUE(e.Ok());
    // One step of 1 mm takes x from 1 to 1 + 1 / 25.4, about 1.03937, and one turn gives 45. The
    // text compares to the last digit, so the expected x is written as a sum of doubles and not as
    // a rounded number.
    EXPECT_EQ(lib.replaced, (std::vector<std::string>{replaced_text(61, 1, std::array{1.0 + 1.0 / mm, 2.0}.data(), 45.0)}));
    EXPECT_EQ(journal, (std::vector<std::string>{"undo items", "redraw"}));
    EXPECT_TRUE(preview.Working().empty());
    EXPECT_EQ(preview.position.x, 0.0);
    EXPECT_EQ(settings.Lookup("CSelect_Aname_form", "tmpkeyname"), "pa");
    EXPECT_EQ(settings.Lookup("CSelect_Aname_form", "stepx"), "1");
    EXPECT_EQ(settings.Lookup("CSelect_Aname_form", "stepr"), "45.0");

    // The named objects go through _select_Named code 6.
    lib.names = {"A", "B"};
    // The filter stored by the Ok above does not narrow this edit: OnInit alone starts on the
    // named objects, and their first row goes out at the fitted place, unturned.
    replace_by_name_edit named_edit(links());
    named_edit.OnInit();
    ASSERT_TRUE(named_edit.Ok());
    EXPECT_EQ(lib.replaced.back(), replaced_text(6, 0, std::array{1.0, 2.0}.data(), 0.0));
}

TEST_F(ReplaceByName, OkWithoutARowReplacesNothingAndKeepsOnlyTheSteps) {
    replace_by_name_edit e(links());
    e.OnInit();  // an empty named-object library
    ASSERT_TRUE(e.name_rows().empty());
    // Without a row Ok answers false, yet it still stores both steps. The filter is stored only
    // together with a replacement.
    EXPECT_FALSE(e.Ok());
    EXPECT_TRUE(lib.replaced.empty());
    EXPECT_EQ(fake.count_calls("_select_Named(ptr,6"), 0);
    EXPECT_TRUE(settings.Lookup("CSelect_Aname_form", "stepx").has_value());
    EXPECT_TRUE(settings.Lookup("CSelect_Aname_form", "stepr").has_value());
    EXPECT_FALSE(settings.Lookup("CSelect_Aname_form", "tmpkeyname").has_value());
}

// The dialog's ways out, each on a dialog showing a preview that was moved
// and turned.
TEST_F(ReplaceByName, EveryWayOutOfTheDialogTakesThePreviewAway) {
    lib.names = {"FIDUCIAL"};
    struct row {
        const char* name;
        std::function<void(dlg&)> out;
        bool replaces;
    };
    const row rows[] = {
        {"OK", [](dlg& d) { dova::test::click(d, 1); }, true},
        {"Cancel", [](dlg& d) { dova::test::click(d, 2); }, false},
        {"Esc", [](dlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
        {"close box", [](dlg& d) { d.close(); }, false},
        {"destruction", [](dlg&) {}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        lib.replaced.clear();
        journal.clear();
        {
            // The dialog lives in a block of its own, so the checks after it also see the
            // destructor's work. In the destruction row nothing else ends the dialog.
            dlg d(links(), template_texts);
            d.show();
            ASSERT_EQ(preview.sourceCount(), 2);
            dova::test::click(d, dlg::id_right);
            dova::test::click(d, dlg::id_turn);
            r.out(d);
            if (r.replaces) {
                EXPECT_EQ(d.result(), ui::id_ok);
            }
        }
        EXPECT_TRUE(preview.Working().empty());
        EXPECT_TRUE(preview.Sources().empty());
        EXPECT_EQ(preview.angle, 0.0);
        EXPECT_EQ(lib.replaced.size(), r.replaces ? 1u : 0u);
        // Destruction alone ends no dialog: the view is only repainted.
        EXPECT_EQ(journal.back(), std::string(r.name) != "destruction" ? "redraw" : "repaint");
    }
    // The rows share one settings object, so the place written by the OK row is still there after
    // the others.
    EXPECT_TRUE(settings.Lookup("CSelect_Aname_form", "posx").has_value()) << "OK replaced: place written";
}

TEST_F(ReplaceByName, TheDialogBindsTheEditAndRefillsOnTheStoredFilter) {
    add_libraries({"abc", "xab", "def"});
    // Set before the dialog is built, as an earlier OK would have left it. The dialog must then
    // open on this filter, which leaves out def and the row of named objects.
    settings.WriteString("CSelect_Aname_form", "tmpkeyname", "ab");
    lib.parts = {{"FID", 1, 2, 0.1, 0.05}};
    dlg d(links(), template_texts);
    d.show();
    auto* libraries_box = static_cast<QComboBox*>(d.item(dlg::id_libraries));
    ASSERT_EQ(libraries_box->count(), 2);
    EXPECT_EQ(libraries_box->itemText(0), "abc");
    EXPECT_EQ(libraries_box->itemText(1), "xab");
    EXPECT_EQ(d.text(dlg::id_library_filter), "ab");
    EXPECT_EQ(static_cast<QComboBox*>(d.item(dlg::id_names))->itemText(0), "FID  [2.540,1.270]");
    EXPECT_EQ(d.text(dlg::id_move_step), "0.005");
    // The step typed in the field moves the preview.
    d.set_text(dlg::id_move_step, "0.5");
    // The move is measured from the place the dialog already shows, so the test does not depend on
    // where the fit put it.
    const double x = preview.position.x;
    dova::test::click(d, dlg::id_right);
    EXPECT_NEAR(preview.position.x - x, 0.5 / mm, 1e-12);
    // Choosing the other library lists its (scripted) entries again.
    emit libraries_box->activated(1);
    // Qt sends activated for a user's pick and not for an index set by code, so the test emits it
    // itself. Row 1 counts in the filtered list, where it is xab.
    EXPECT_EQ(lib.paths.back(), dova::platform::gbk_from_path(folder.path() / "userfiles" / "xab.gsp"));
    d.set_text(dlg::id_name_filter, "zz");
    EXPECT_EQ(static_cast<QComboBox*>(d.item(dlg::id_names))->count(), 0);
    dova::test::click(d, 2);
}

}  // namespace
