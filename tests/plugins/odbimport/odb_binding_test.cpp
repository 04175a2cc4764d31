// odbimport.so through the run-time binding the host uses: the fixture
// archive end to end, a .tgz of the same tree, the step choice through the
// host table, and failures that leave nothing behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "dynlib/dynlib.h"
#include "fake_host.h"
#include "fs/fs.h"
#include "made_job.h"
#include "odb_archive_support.h"
#include "process/process.h"
#include "test_painter.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace dova;
using kind = test::host_item::kind;

// _AA returns the length of what it wrote.
using odb_identify_fn = int32_t (*)(char* buffer);

// Null until SetUp binds them. The tests call ac or rbk to register the host's functions first,
// and then ab to read an archive.
struct odb_entries {
    odb_identify_fn aa = nullptr;
    reader_read_narrow_fn ab = nullptr;
    reader_register_fn ac = nullptr;
    reader_take_table_fn rbk = nullptr;
};

// TMPDIR set to folder for the life of the object, so that the private
// folder of a read can be looked for.
class tmpdir_override {
public:
    explicit tmpdir_override(const fs::path& folder) {
        const char* old = std::getenv("TMPDIR");
        // Copied before setenv below, which may invalidate the pointer that getenv returned.
        if (old) old_ = old;
        had_ = old != nullptr;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~tmpdir_override() {
        if (had_)
            ::setenv("TMPDIR", old_.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    tmpdir_override(const tmpdir_override&) = delete;
    tmpdir_override& operator=(const tmpdir_override&) = delete;

private:
    std::string old_;
    // Tells an unset TMPDIR from an empty one, so that the destructor removes the variable instead
    // of setting it to nothing.
    bool had_ = false;
};

fs::path fixture_zip() { return dova::test::fixture("odb/switch-board-altium26/Switch_Board_ODB.zip"); }

// What the host received, in call order per kind, as one text to compare
// two reads by.
std::string call_log(const test::fake_host& host) {
    // Order is kept within each kind but not between kinds. Items are logged with their position
    // and the number of their points and segments, not each point, so two logs can agree while an
    // inner point differs.
    std::ostringstream out;
    for (const auto& l : host.layers) out << "layer " << l.name << ' ' << l.kind << ' ' << l.package << '\n';
    for (const auto& a : host.apertures) out << "aperture " << a.number << ' ' << a.name << ' ' << a.primitives.size() << '\n';
    for (const auto& i : host.items)
        out << "item " << static_cast<int>(i.type) << ' ' << i.layer << ' ' << i.dcode << ' ' << i.x << ' ' << i.y << ' '
            << i.points.size() << ' ' << i.segments.size() << '\n';
    for (const auto& p : host.packages) out << "package " << p.name << ' ' << p.pins.size() << '\n';
    for (const auto& p : host.parts) out << "part " << p.name << ' ' << p.x << ' ' << p.y << ' ' << p.angle << '\n';
    for (const auto& s : host.steps) out << "step " << s.name << '\n';
    out << "repeats " << host.repeats << '\n';
    return out.str();
}

// Binds the plug-in anew for each test and gives the test a folder of its own. Tests that use the
// full table go through read, which also checks what the plug-in left on disk.
class OdbBinding : public ::testing::Test {
protected:
    void SetUp() override {
        const platform::entry_binding table[] = {
            platform::bind_slot("_AA", e.aa), platform::bind_slot("_AB", e.ab), platform::bind_slot("_AC", e.ac),
            platform::bind_slot("_RBK_NW1", e.rbk)};
        // ASSERT, because with an entry left unbound the tests would call through a null pointer.
        ASSERT_EQ(platform::load_and_bind(lib, "odbimport.so", table), platform::bind_ok) << lib.error();
    }
    // _AB of archive on host through its full table (slot 28 taken out
    // when without_chooser); the private folder goes below tmp, which must
    // be empty again afterwards.
    int32_t read(test::fake_host& host, const fs::path& archive, bool without_chooser = false) {
        std::vector<void*> table = host.table();
        // Only this local table loses the slot; the host itself still has its chooser, so a test
        // can check that step_choices stayed empty.
        if (without_chooser) table[slot_choose_step] = nullptr;
        // The table is registered before every read, so each read reports to the host passed in
        // and not to one from an earlier call.
        e.rbk(table.data());
        const std::string path = platform::gbk_from_path(archive);
        const fs::path tmp = folder.path() / "tmp";
        fs::create_directories(tmp);
        int32_t result = 0;
        {
            // Covers the call to _AB alone; TMPDIR is back to its old value at the end of this
            // block.
            const tmpdir_override over(tmp);
            char program_folder[] = "/nowhere";
            result = e.ab(path.c_str(), host.work(), nullptr, program_folder);
        }
        // Checked for successful and failed reads alike, since read does not look at result first.
        EXPECT_TRUE(fs::is_empty(tmp)) << "a private folder was left";
        return result;
    }
    platform::dynamic_library lib;
    // These point into lib, so they can be called only while lib stays loaded.
    odb_entries e;
    platform::temp_folder folder = dova::test::make_test_folder();
};

TEST_F(OdbBinding, IdentifiesItself) {
    char id[reader_id_text_max] = {};
    // The 20 is the length of the text without its closing zero: 14 characters up to the bracket
    // and 6 for "(V1.0)".
    EXPECT_EQ(e.aa(id), 20);
    EXPECT_STREQ(id, "H_CAD_ODB_READ(V1.0)");
}

// Takes the expected layer names from 7z's own listing instead of a fixed list, then reads the
// same tree again from another archive format.
TEST_F(OdbBinding, ReadsTheFixtureArchive) {
    test::fake_host host;
    host.keep_numbers = true;
    ASSERT_EQ(read(host, fixture_zip()), 1);

    // The layer folders of the archive that the matrix names, and "Profile".
    platform::process_options capture;
    // Without this the listing would not be in listing.output, and the set of folders would stay
    // empty.
    capture.capture_output = true;
    const auto listing = platform::run_program("7z", {"l", "-ba", "--", fixture_zip().string()}, capture);
    ASSERT_EQ(listing.exit_code, 0);
    std::set<std::string> folders;
    std::istringstream lines(listing.output);
    for (std::string line; std::getline(lines, line);) {
        // Lines for anything outside the layer folders do not contain this text and are passed
        // over.
        const auto at = line.find("steps/pcb/layers/");
        if (at == std::string::npos) continue;
        // 17 is the length of "steps/pcb/layers/". From "steps/pcb/layers/top_overlay/features"
        // this leaves "top_overlay/features", and the next line cuts it to "top_overlay".
        std::string name = line.substr(at + 17);
        name = name.substr(0, name.find('/'));
        // The host receives layer names in capitals, so the folder names are raised before
        // comparing. Going through unsigned char keeps toupper defined for bytes above 127.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
        // The two component folders do not arrive as board layers. The set folds the many files of
        // one folder into a single name.
        if (name != "COMP_+_TOP" && name != "COMP_+_BOT") folders.insert(name);
    }
    std::set<std::string> layers;
    int drills = 0;
    for (const auto& l : host.layers) {
        // Layers with a package index belong to a package and have no folder of their own in the
        // listing.
        if (l.package >= 0) continue;
        // "Profile" is left out of the comparison because no layer folder stands for it, yet it is
        // part of the 13 counted below.
        if (l.name != "Profile") layers.insert(l.name);
        if (l.kind == 50) ++drills;
    }
    EXPECT_EQ(host.board_layer_count(), 13);
    EXPECT_EQ(layers, folders);
    EXPECT_EQ(drills, 2);

    ASSERT_FALSE(host.apertures.empty());
    // Numbers must run on from 10 without a gap, in the order the apertures arrived: the first is
    // 10, the third 12.
    for (std::size_t n = 0; n < host.apertures.size(); ++n)
        EXPECT_EQ(host.apertures[n].number, static_cast<int32_t>(10 + n)) << "aperture " << n;
    EXPECT_EQ(host.packages.size(), 7u);
    EXPECT_EQ(host.parts.size(), 27u);
    ASSERT_EQ(host.steps.size(), 1u);
    EXPECT_EQ(host.steps[0].name, "PCB");
    // The job has one step, so the chooser must not be asked even though its slot is filled.
    EXPECT_TRUE(host.step_choices.empty());
    EXPECT_EQ(host.calls_out_of_order, 0);

    // The same tree as a .tgz: 7z leaves a .tar, unpacked by a second run.
    const fs::path tree = folder.path() / "tree";
    fs::create_directories(tree);
    odb::test::run_in(tree, "7z", {"x", "-bd", "-y", "--", fixture_zip().string()});
    odb::test::run_in(tree, "tar", {"czf", (folder.path() / "Switch_Board_ODB.tgz").string(), "odb"});
    test::fake_host again;
    // Set as for the first host, so that both logs are made under the same conditions.
    again.keep_numbers = true;
    ASSERT_EQ(read(again, folder.path() / "Switch_Board_ODB.tgz"), 1);
    EXPECT_EQ(call_log(again), call_log(host));
}

TEST_F(OdbBinding, WithoutChooserTheFirstStepIsRead) {
    const fs::path tree = folder.path() / "tree";
    // The order matters: "PANEL" comes first, so it is the step expected when nobody can be asked.
    odb::test::write_made_job(tree, "two", {"PANEL", "PCB"});
    odb::test::run_in(tree, "tar", {"czf", (folder.path() / "two.tgz").string(), "two"});
    test::fake_host host;
    host.chosen_step = 1;  // never asked: the slot is not in the table
    ASSERT_EQ(read(host, folder.path() / "two.tgz", true), 1);
    EXPECT_TRUE(host.step_choices.empty());
    ASSERT_EQ(host.steps.size(), 1u);
    EXPECT_EQ(host.steps[0].name, "PANEL");

    // The same archive with the chooser in place, answering -1 for cancel. The read returns 0 and
    // the host has received no step and no layer, so the question comes before any output.
    test::fake_host cancelling;
    cancelling.chosen_step = -1;
    EXPECT_EQ(read(cancelling, folder.path() / "two.tgz"), 0);
    // One question for the whole job, with each step name closed by a carriage return and a line
    // feed, the last one included.
    EXPECT_EQ(cancelling.step_choices, std::vector<std::string>{"PANEL\r\nPCB\r\n"});
    EXPECT_TRUE(cancelling.steps.empty());
    EXPECT_TRUE(cancelling.layers.empty());
}

TEST_F(OdbBinding, FailuresReturnZeroAndLeaveNothing) {
    const fs::path not_archive = folder.path() / "board.tgz";
    // The name promises an archive but the content is plain text, so the failure has to come from
    // the unpacking.
    ASSERT_TRUE(platform::save_file_atomically(not_archive, "this is no archive\n"));
    const fs::path tree = folder.path() / "tree";
    // A job with a step and a valid profile but no matrix: it unpacks, and the read must fail
    // later, still without opening a layer.
    fs::create_directories(tree / "nomatrix/steps/pcb");
    ASSERT_TRUE(platform::save_file_atomically(tree / "nomatrix/steps/pcb/profile", "OB 0 0 I\nOS 1 1\nOE\n"));
    odb::test::run_in(tree, "tar", {"czf", (folder.path() / "nomatrix.tgz").string(), "nomatrix"});

    const fs::path archives[] = {not_archive, folder.path() / "nomatrix.tgz", folder.path() / "missing.tgz"};
    for (const fs::path& archive : archives) {
        SCOPED_TRACE(archive.filename().string());
        test::fake_host host;
        EXPECT_EQ(read(host, archive), 0);
        EXPECT_TRUE(host.layers.empty());
    }
    {
        const fs::path empty = folder.path() / "nobin";
        fs::create_directories(empty);
        // The empty folder is the whole PATH, so 7z cannot be found. The archives made with tar
        // come before this block, which ends by restoring PATH.
        const odb::test::path_override no_7z(empty, false);
        test::fake_host host;
        EXPECT_EQ(read(host, fixture_zip()), 0);
        EXPECT_TRUE(host.layers.empty());
    }
    test::fake_host host;
    e.rbk(host.table().data());
    // A null path must give 0 rather than a crash, here together with a null program folder.
    EXPECT_EQ(e.ab(nullptr, host.work(), nullptr, nullptr), 0);
}

// The 18-argument registration gives the board the full table gives:
// the same layers, packages and parts (slot 18 for 21: no mirror flag, and
// none of the fixture's parts is mirrored), pads through slot 8 and
// surfaces flattened through slot 10; each layer draws the same within 1 %
// of its inked pixels.
TEST_F(OdbBinding, ReadsThroughTheShortRegistrationToo) {
    test::fake_host full;
    full.keep_numbers = true;
    ASSERT_EQ(read(full, fixture_zip()), 1);

    test::fake_host host;
    host.keep_numbers = true;
    const reader_callbacks c = host.callbacks();
    // The read of full left its table registered, so a table of nulls replaces it; otherwise it
    // could still stand beside the short registration. The vector is gone once the call returns.
    e.rbk(std::vector<void*>(reader_host_table_size, nullptr).data());
    // Eighteen arguments matched by position alone; the null is the thirteenth, between the text
    // and progress functions.
    e.ac(c.open_layer, c.begin_aperture, c.aperture_circle, c.aperture_rect, c.aperture_polygon, c.aperture_track,
         c.end_aperture, c.add_flash, c.add_trace, c.add_region, c.add_arc, c.add_text, nullptr, c.progress,
         c.add_package, c.package_element, c.add_part, c.add_part_texts);
    const std::string path = platform::gbk_from_path(fixture_zip());
    EXPECT_EQ(e.ab(path.c_str(), host.work(), nullptr, nullptr), 1);
    EXPECT_EQ(host.calls_out_of_order, 0);

    // Sizes are asserted before the loops because these index both hosts with one counter.
    ASSERT_EQ(host.layers.size(), full.layers.size());
    for (std::size_t i = 0; i < host.layers.size(); ++i) EXPECT_EQ(host.layers[i].name, full.layers[i].name);
    ASSERT_EQ(host.packages.size(), full.packages.size());
    for (std::size_t i = 0; i < host.packages.size(); ++i) {
        EXPECT_EQ(host.packages[i].name, full.packages[i].name);
        EXPECT_EQ(host.packages[i].pins.size(), full.packages[i].pins.size());
    }
    ASSERT_EQ(host.parts.size(), 27u);
    ASSERT_EQ(host.parts.size(), full.parts.size());
    for (std::size_t i = 0; i < host.parts.size(); ++i) {
        const test::host_part &a = host.parts[i], &b = full.parts[i];
        SCOPED_TRACE(b.name);
        EXPECT_EQ(a.slot, 18);
        EXPECT_EQ(b.mirror, 0);
        // Compares exactly, without a tolerance: both registrations must hand over the very same
        // numbers.
        EXPECT_EQ(std::tie(a.name, a.x, a.y, a.angle, a.side, a.package, a.text1, a.text2, a.value),
                  std::tie(b.name, b.x, b.y, b.angle, b.side, b.package, b.text1, b.text2, b.value));
    }

    // Counts the items of one layer whose kind is in the list, so that kinds that stand for the
    // same drawing can be counted together.
    const auto count = [](const test::fake_host& h, int layer, std::initializer_list<kind> kinds) {
        return std::count_if(h.items.begin(), h.items.end(), [&](const test::host_item& it) {
            return it.layer == layer && std::find(kinds.begin(), kinds.end(), it.type) != kinds.end();
        });
    };
    // One window from the full read serves both hosts, so equal coordinates fall on equal pixels.
    const test::render_window window = test::window_around(full.bounds(), 1200, 1000);
    for (int layer = 0; layer < static_cast<int>(host.layers.size()); ++layer) {
        SCOPED_TRACE(host.layers[layer].name);
        EXPECT_EQ(count(host, layer, {kind::flash}), count(full, layer, {kind::flash}));
        // A surface arrives as a region through the short registration but may be an arc_region
        // through the full table, so both kinds are counted on that side.
        EXPECT_EQ(count(host, layer, {kind::region}), count(full, layer, {kind::region, kind::arc_region}));
        EXPECT_EQ(count(host, layer, {kind::trace, kind::arc}), count(full, layer, {kind::trace, kind::arc}));
        const std::initializer_list<kind> drawn = {kind::flash, kind::trace, kind::arc, kind::region, kind::arc_region};
        const auto diff = test::compare_masks(test::mask_of(test::paint_host_layer(host, layer, drawn, window), qRgb(255, 255, 255)),
                                              test::mask_of(test::paint_host_layer(full, layer, drawn, window), qRgb(255, 255, 255)));
        EXPECT_LE(diff.share(), 0.01) << diff.differing << " of " << diff.inked;
        std::printf("%s: %ld of %ld inked pixels differ\n", host.layers[layer].name.c_str(), diff.differing, diff.inked);
    }
}

// The surfaces of every layer against odb_counts.py's own reading of the
// archive: each dark surface is one region whose holes cut it, and each
// layer's surfaces draw as the script draws them (at most 1 % of the
// inked pixels differ).
TEST_F(OdbBinding, SurfacesKeepTheirHoles) {
    platform::process_options capture;
    capture.capture_output = true;
    // The script runs twice: "counts" gives numbers per layer and "drawing" gives shapes to paint.
    // Both work from the archive itself, not from what the plug-in reports.
    const auto counted = platform::run_program("python3", {DOVA_ODB_COUNTS_SCRIPT, "counts", fixture_zip().string()}, capture);
    const auto drawn = platform::run_program("python3", {DOVA_ODB_COUNTS_SCRIPT, "drawing", fixture_zip().string()}, capture);
    ASSERT_EQ(counted.exit_code, 0) << "python3 could not read the archive";
    ASSERT_EQ(drawn.exit_code, 0) << "python3 could not read the archive";
    test::fake_host host;
    host.keep_numbers = true;
    ASSERT_EQ(read(host, fixture_zip()), 1);

    int dark_surfaces = 0, islands = 0, holes = 0;
    std::istringstream lines(counted.output);
    // Each line holds a name, then the numbers of dark surfaces, clear surfaces, islands and
    // holes. The loop ends when no further name can be read.
    for (std::string name; lines >> name;) {
        int dark = 0, clear = 0, i = 0, h = 0;
        lines >> dark >> clear >> i >> h;
        dark_surfaces += dark;
        islands += i;
        holes += h;
        EXPECT_EQ(clear, 0) << name;  // the fixture has dark surfaces only
    }
    // A fixed number, so that the comparisons below cannot pass with the script and the plug-in
    // both finding no holes.
    EXPECT_EQ(holes, 123);
    // A surface begins one region however many outlines it has. One with two islands and three
    // holes adds 1 here, 2 to dark_regions and 3 to clear_regions.
    EXPECT_EQ(host.regions_begun, dark_surfaces);
    int dark_regions = 0, clear_regions = 0;
    for (const auto& it : host.items) {
        // Shapes on package layers are left out, so only those on board layers are compared with
        // the script's counts.
        if (it.type != kind::arc_region || host.layers.at(it.layer).package >= 0) continue;
        (it.dark ? dark_regions : clear_regions) += 1;
    }
    EXPECT_EQ(dark_regions, islands);
    EXPECT_EQ(clear_regions, holes);

    const std::vector<test::reference_item> drawing = test::parse_reference_drawing(drawn.output);
    std::set<std::string> names;
    for (const auto& d : drawing) names.insert(d.layer);
    EXPECT_EQ(names.size(), 3u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Stays -1 when the host has no layer of this name, and the ASSERT below then stops before
        // it is used as an index.
        int layer = -1;
        for (int i = 0; i < static_cast<int>(host.layers.size()); ++i)
            if (host.layers[i].name == name) layer = i;
        ASSERT_GE(layer, 0);
        // Close around the layer's own surfaces, so that thin letters have
        // inside pixels to compare.
        std::vector<test::reference_item> own;
        for (const auto& d : drawing)
            if (d.layer == name) own.push_back(d);
        const test::render_window window = test::window_around(test::reference_bounds(own), 2400, 4000);
        const QImage ours = test::paint_host_layer(host, layer, {kind::arc_region}, window);
        const auto diff = test::compare_masks(test::mask_of(ours, qRgb(255, 255, 255)),
                                              test::mask_of(test::paint_reference(drawing, name, window), qRgb(255, 255, 255)));
        // Guards the share below: with almost nothing drawn, a small difference would say little
        // about the surfaces.
        EXPECT_GT(diff.inked, 2000);
        EXPECT_LE(diff.share(), 0.01) << diff.differing << " of " << diff.inked;
        std::printf("%s: %ld of %ld inked pixels differ\n", name.c_str(), diff.differing, diff.inked);
        if (name == "TOP_OVERLAY") {
            std::filesystem::create_directories(DOVA_SCREENSHOTS_DIR);
            EXPECT_TRUE(ours.save(QString::fromStdString(std::string(DOVA_SCREENSHOTS_DIR) + "/odb-top-overlay-surfaces.png")));
        }
    }
}

}  // namespace
