// odbimport.so through the run-time binding the host uses: the fixture
// archive end to end, a .tgz of the same tree, the step choice through the
// host table, and failures that leave nothing behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "dynlib/dynlib.h"
#include "fake_host.h"
#include "fs/fs.h"
#include "made_job.h"
#include "odb_archive_support.h"
#include "process/process.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace dova;
using kind = test::host_item::kind;

// _AA returns the length of what it wrote.
using odb_identify_fn = int32_t (*)(char* buffer);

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
    bool had_ = false;
};

fs::path fixture_zip() { return dova::test::fixture("odb/switch-board-altium26/Switch_Board_ODB.zip"); }

// What the host received, in call order per kind, as one text to compare
// two reads by.
std::string call_log(const test::fake_host& host) {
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

class OdbBinding : public ::testing::Test {
protected:
    void SetUp() override {
        const platform::entry_binding table[] = {
            platform::bind_slot("_AA", e.aa), platform::bind_slot("_AB", e.ab), platform::bind_slot("_AC", e.ac),
            platform::bind_slot("_RBK_NW1", e.rbk)};
        ASSERT_EQ(platform::load_and_bind(lib, "odbimport.so", table), platform::bind_ok) << lib.error();
    }
    // _AB of archive on host through its full table (slot 28 taken out
    // when without_chooser); the private folder goes below tmp, which must
    // be empty again afterwards.
    int32_t read(test::fake_host& host, const fs::path& archive, bool without_chooser = false) {
        std::vector<void*> table = host.table();
        if (without_chooser) table[slot_choose_step] = nullptr;
        e.rbk(table.data());
        const std::string path = platform::gbk_from_path(archive);
        const fs::path tmp = folder.path() / "tmp";
        fs::create_directories(tmp);
        int32_t result = 0;
        {
            const tmpdir_override over(tmp);
            char program_folder[] = "/nowhere";
            result = e.ab(path.c_str(), host.work(), nullptr, program_folder);
        }
        EXPECT_TRUE(fs::is_empty(tmp)) << "a private folder was left";
        return result;
    }
    platform::dynamic_library lib;
    odb_entries e;
    platform::temp_folder folder = dova::test::make_test_folder();
};

TEST_F(OdbBinding, IdentifiesItself) {
    char id[reader_id_text_max] = {};
    EXPECT_EQ(e.aa(id), 20);
    EXPECT_STREQ(id, "H_CAD_ODB_READ(V1.0)");
}

TEST_F(OdbBinding, ReadsTheFixtureArchive) {
    test::fake_host host;
    host.keep_numbers = true;
    ASSERT_EQ(read(host, fixture_zip()), 1);

    // The layer folders of the archive that the matrix names, and "Profile".
    platform::process_options capture;
    capture.capture_output = true;
    const auto listing = platform::run_program("7z", {"l", "-ba", "--", fixture_zip().string()}, capture);
    ASSERT_EQ(listing.exit_code, 0);
    std::set<std::string> folders;
    std::istringstream lines(listing.output);
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find("steps/pcb/layers/");
        if (at == std::string::npos) continue;
        std::string name = line.substr(at + 17);
        name = name.substr(0, name.find('/'));
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
        if (name != "COMP_+_TOP" && name != "COMP_+_BOT") folders.insert(name);
    }
    std::set<std::string> layers;
    int drills = 0;
    for (const auto& l : host.layers) {
        if (l.package >= 0) continue;
        if (l.name != "Profile") layers.insert(l.name);
        if (l.kind == 50) ++drills;
    }
    EXPECT_EQ(host.board_layer_count(), 13);
    EXPECT_EQ(layers, folders);
    EXPECT_EQ(drills, 2);

    ASSERT_FALSE(host.apertures.empty());
    for (std::size_t n = 0; n < host.apertures.size(); ++n)
        EXPECT_EQ(host.apertures[n].number, static_cast<int32_t>(10 + n)) << "aperture " << n;
    EXPECT_EQ(host.packages.size(), 7u);
    EXPECT_EQ(host.parts.size(), 27u);
    ASSERT_EQ(host.steps.size(), 1u);
    EXPECT_EQ(host.steps[0].name, "PCB");
    EXPECT_TRUE(host.step_choices.empty());
    EXPECT_EQ(host.calls_out_of_order, 0);

    // The same tree as a .tgz: 7z leaves a .tar, unpacked by a second run.
    const fs::path tree = folder.path() / "tree";
    fs::create_directories(tree);
    odb::test::run_in(tree, "7z", {"x", "-bd", "-y", "--", fixture_zip().string()});
    odb::test::run_in(tree, "tar", {"czf", (folder.path() / "Switch_Board_ODB.tgz").string(), "odb"});
    test::fake_host again;
    again.keep_numbers = true;
    ASSERT_EQ(read(again, folder.path() / "Switch_Board_ODB.tgz"), 1);
    EXPECT_EQ(call_log(again), call_log(host));
}

TEST_F(OdbBinding, WithoutChooserTheFirstStepIsRead) {
    const fs::path tree = folder.path() / "tree";
    odb::test::write_made_job(tree, "two", {"PANEL", "PCB"});
    odb::test::run_in(tree, "tar", {"czf", (folder.path() / "two.tgz").string(), "two"});
    test::fake_host host;
    host.chosen_step = 1;  // never asked: the slot is not in the table
    ASSERT_EQ(read(host, folder.path() / "two.tgz", true), 1);
    EXPECT_TRUE(host.step_choices.empty());
    ASSERT_EQ(host.steps.size(), 1u);
    EXPECT_EQ(host.steps[0].name, "PANEL");

    test::fake_host cancelling;
    cancelling.chosen_step = -1;
    EXPECT_EQ(read(cancelling, folder.path() / "two.tgz"), 0);
    EXPECT_EQ(cancelling.step_choices, std::vector<std::string>{"PANEL\r\nPCB\r\n"});
    EXPECT_TRUE(cancelling.steps.empty());
    EXPECT_TRUE(cancelling.layers.empty());
}

TEST_F(OdbBinding, FailuresReturnZeroAndLeaveNothing) {
    const fs::path not_archive = folder.path() / "board.tgz";
    ASSERT_TRUE(platform::save_file_atomically(not_archive, "this is no archive\n"));
    const fs::path tree = folder.path() / "tree";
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
        const odb::test::path_override no_7z(empty, false);
        test::fake_host host;
        EXPECT_EQ(read(host, fixture_zip()), 0);
        EXPECT_TRUE(host.layers.empty());
    }
    test::fake_host host;
    e.rbk(host.table().data());
    EXPECT_EQ(e.ab(nullptr, host.work(), nullptr, nullptr), 0);
}

TEST_F(OdbBinding, ReadsThroughTheShortRegistrationToo) {
    test::fake_host host;
    const reader_callbacks c = host.callbacks();
    e.rbk(std::vector<void*>(reader_host_table_size, nullptr).data());
    e.ac(c.open_layer, c.begin_aperture, c.aperture_circle, c.aperture_rect, c.aperture_polygon, c.aperture_track,
         c.end_aperture, c.add_flash, c.add_trace, c.add_region, c.add_arc, c.add_text, nullptr, c.progress,
         c.add_package, c.package_element, c.add_part, c.add_part_texts);
    const std::string path = platform::gbk_from_path(fixture_zip());
    EXPECT_EQ(e.ab(path.c_str(), host.work(), nullptr, nullptr), 1);
    EXPECT_EQ(host.board_layer_count(), 13);
    EXPECT_EQ(host.packages.size(), 7u);
    EXPECT_TRUE(host.parts.empty());  // parts go through slot 21, which _AC does not give
}

}  // namespace
