// Loading reader plug-ins and the order of one read: which entry sets are
// taken, how callbacks reach the plug-in, what the read leaves behind.
#include <cmath>
#include <cstring>
#include <set>

#include "dynlib/dynlib.h"
#include "model/gbr_item_flash.h"
#include "reader_host_fixture.h"

using namespace dova::boardcore;
using dova::test::fake_log;
using dova::test::fake_reader_file;
using dova::test::fake_reader_read;

namespace {

using ReaderPluginLoad = dova::test::reader_host_case;
using ReaderHost = dova::test::reader_host_case;

// The tests judge unloading by asking the loader about the file itself, since a null module
// pointer alone would not show that the library has left the process.
bool mapped(const std::string& fake) { return dova::platform::library_is_loaded(fake_reader_file(fake)); }

// Type 2 has no plug-in, so the load returns null, yet the scale goes from 3.0 back to 1.0. The
// reset therefore doesn't depend on a library being found or accepted.
TEST_F(ReaderPluginLoad, TypeWithoutPluginLoadsNothingButResetsTheScale) {
    reader_unit_scale = 3.0;
    EXPECT_EQ(load_reader_plugin(2), nullptr);
    EXPECT_EQ(reader_unit_scale, 1.0);
}

TEST_F(ReaderPluginLoad, EntrySetsAreJudgedByType) {
    struct row {
        const char* name;
        int32_t type;
        const char* fake;
        bool accepted;
    };
    const row rows[] = {
        {"Gerber reader without _AA", 1, "fake_reader_gerber", true},
        {"Gerber type needs _AC_ex2", 1, "fake_reader_plain", false},
        {"ODB++ with _AA and _AC", 5, "fake_reader_plain", true},
        {"ODB++ without _AA", 5, "fake_reader_plain_no_aa", false},
        {"IPC-2581 without _AA", 7, "fake_reader_plain_no_aa", false},
        {"drill with _AA and _AC", 10, "fake_reader_plain", true},
        {"DXF with _AB_add and _AB_end", 6, "fake_reader_cad", true},
        {"DXF without _AB_end", 6, "fake_reader_cad_no_end", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        use_reader_plugin_file(r.type, fake_reader_file(r.fake));
        std::unique_ptr<reader_plugin_module> plugin = load_reader_plugin(r.type);
        EXPECT_EQ(plugin != nullptr, r.accepted);
        if (!r.accepted) {
            // Checked while the null pointer is still in hand, so the refusal itself must have
            // unloaded the library.
            EXPECT_FALSE(mapped(r.fake)) << "a refused plug-in is unloaded at once";
        }
        // For an accepted row this is what unloads the library, because the module object owns it.
        // For a refused row the pointer is already null and nothing happens.
        plugin.reset();
        EXPECT_FALSE(mapped(r.fake));
    }
}

// The printed name belongs to the type, not to the path that was tried: the override ends in
// missing.so, yet type 1 reports gerberread.so. Type 10 prints one more line before its error.
TEST_F(ReaderPluginLoad, MissingLibraryPrintsItsTraceLine) {
    const struct {
        int32_t type;
        const char* printed;
    } rows[] = {
        {1, "error dlopen - gerberread.so\r\n"},
        {5, "error dlopen - odbimport.so\r\n"},
        {6, "error dlopen - cadimport.so\r\n"},
        {7, "error dlopen - ipcimport.so\r\n"},
        {10, "read  ---drl\r\nerror dlopen - drillread.so\r\n"},
    };
    // A fresh, empty folder guarantees that missing.so does not exist. The folder object has to
    // outlive the loop because each row builds its path from it.
    const dova::platform::temp_folder empty = dova::test::make_test_folder();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.type);
        use_reader_plugin_file(r.type, (empty.path() / "missing.so").string());
        testing::internal::CaptureStdout();
        EXPECT_EQ(load_reader_plugin(r.type), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), r.printed);
    }
}

// The fixture has cleared the overrides and this case sets none, so both types load their real
// libraries. The entries checked are those by which a plug-in is taken and its registration form
// is chosen.
TEST_F(ReaderPluginLoad, RealReadersLoadFromTheProgramFolder) {
    program_dir = "/some/folder";
    testing::internal::CaptureStdout();
    const auto gerber = load_reader_plugin(1);
    const auto drill = load_reader_plugin(10);
    // The output is captured only to keep the loader's trace lines out of the test log, and the
    // text is dropped.
    testing::internal::GetCapturedStdout();
    ASSERT_NE(gerber, nullptr);
    EXPECT_NE(gerber->entries.AB_wide, nullptr);
    EXPECT_NE(gerber->entries.AC_ex2, nullptr);
    // With this entry null, the real Gerber reader is registered through AC_ex2 and not handed the
    // slot table.
    EXPECT_EQ(gerber->entries.RBK_NW1, nullptr);
    ASSERT_NE(drill, nullptr);
    EXPECT_NE(drill->entries.AC, nullptr);
    EXPECT_NE(drill->entries.AB_wide, nullptr);
    // Loading copies program_dir to the variable that plug-ins are given as their host folder.
    EXPECT_EQ(reader_host_folder, "/some/folder");
}

// The state and the chooser get values that differ from the fixture's defaults first. If a failed
// read cleared or replaced them, the later comparisons would show it.
TEST_F(ReaderHost, NoPluginGivesZeroAndChangesNothing) {
    reader_state = reader_plugin;
    const auto chooser = [](const char*) -> int32_t { return 4; };
    host_step_chooser = chooser;
    // The log's counters run on across cases in the process, so only the difference from this
    // starting value has meaning.
    const int reads = fake_log().reads;
    EXPECT_EQ(read_with_plugin(*work, "x", nullptr, 2, nullptr), 0);
    // The script would return 7, so a result of 0 also shows that it didn't run. Type 5 normally
    // takes its options as the step chooser, but here the null options must not replace the
    // chooser set above.
    EXPECT_EQ(read_with("fake_reader_plain_no_aa", 5, [](fake_reader_read&) { return 7; }), 0);
    EXPECT_EQ(fake_log().reads, reads) << "a refused plug-in is never read with";
    EXPECT_EQ(reader_state.load(), reader_plugin);
    // The plus sign turns the captureless lambda into a plain function pointer, which can be
    // compared with the stored one.
    EXPECT_EQ(host_step_chooser, +chooser);
    EXPECT_EQ(dcode_keep_numbers.load(), 0);
    EXPECT_TRUE(work->layers.empty());
    EXPECT_FALSE(mapped("fake_reader_plain_no_aa"));
}

// The slots a table carries: exactly those reader_slot names.
TEST_F(ReaderHost, PluginWithRbkGetsTheTableWhateverItsType) {
    const std::set<int> named{slot_open_layer,     slot_begin_aperture,  slot_aperture_circle, slot_aperture_rect,
                              slot_aperture_polygon, slot_aperture_track, slot_end_aperture,   slot_add_flash,
                              slot_add_trace,      slot_add_region,      slot_add_arc,         slot_add_text,
                              slot_progress,       slot_add_package,     slot_package_element, slot_add_part,
                              slot_add_part_texts, slot_set_unit_scale,  slot_add_flash_ex,    slot_add_part_ex,
                              slot_add_test_points, slot_close_step,     slot_repeat_step,     slot_add_arc_region,
                              slot_add_arc_trace,  slot_choose_step};
    // A set drops duplicates, so a size of 26 proves that no two of these slot constants share a
    // number.
    ASSERT_EQ(named.size(), 26u);
    // The pairs cover a Gerber type and an ODB++ type. Having RBK_NW1 decides the form of
    // registration in both, ahead of the form the type would otherwise use.
    for (const auto& [fake, type] : {std::pair{"fake_reader_gerber_rbk", 1}, std::pair{"fake_reader_rbk", 5}}) {
        SCOPED_TRACE(fake);
        std::vector<void*> table;
        std::string registration;
        EXPECT_EQ(read_with(fake, type,
                            [&](fake_reader_read& r) {
                                // The table is copied out so that it can be examined after the
                                // read has returned.
                                table = r.table;
                                registration = r.registration;
                                return 3;
                            }),
                  3);
        EXPECT_EQ(registration, "RBK_NW1");
        // This stops the case on a wrong size, because the loop below indexes the table without a
        // bounds check.
        ASSERT_EQ(table.size(), static_cast<size_t>(reader_host_table_size));
        // The comparison works in both directions: a named slot must be filled, and a slot outside
        // the set must be null.
        for (int slot = 0; slot < reader_host_table_size; ++slot)
            EXPECT_EQ(table[static_cast<size_t>(slot)] != nullptr, named.count(slot) == 1) << "slot " << slot;
    }
}

TEST_F(ReaderHost, RegistrationFormsByType) {
    const struct {
        const char* fake;
        int32_t type;
        const char* registration;
    } rows[] = {{"fake_reader_gerber", 1, "AC_ex2"}, {"fake_reader_plain", 10, "AC"}, {"fake_reader_plain", 7, "AC"},
                {"fake_reader_cad", 6, "AC_cad"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fake);
        reader_callbacks got;
        std::string registration;
        read_with(row.fake, row.type, [&](fake_reader_read& r) {
            got = r.callbacks;
            registration = r.registration;
            return 1;
        });
        EXPECT_EQ(registration, row.registration);
        EXPECT_NE(got.open_layer, nullptr);
        EXPECT_NE(got.add_text, nullptr);
        if (row.type == 1) {
            EXPECT_NE(got.next_layer, nullptr);
            EXPECT_NE(got.progress, nullptr) << "no progress given: one that reports nothing";
        }
        if (row.type == 6) {
            EXPECT_NE(got.add_polyline, nullptr);
        }
        if (row.type == 10) {
            EXPECT_NE(got.add_part_texts, nullptr);
        }
    }
}

// The progress callback is a plain function pointer without a context argument, so the percentage
// has to be passed to the test through a variable at namespace scope.
int32_t percent_seen = -1;
int32_t record_progress(int32_t percent) {
    percent_seen = percent;
    return 1;  // go on
}

TEST_F(ReaderHost, GerberReadTakesTheOptionRecordAndEndsIdle) {
    program_dir = "/prog";
    GerberReadOptions options;
    options.layer_kind = 12;
    options.colour = 0x123456;
    options.draw_flag = 0;
    const char16_t path[] = u"/boards/top.gbr";
    int32_t state_during = -1;
    const void* path_seen = nullptr;
    std::string folder_seen;
    const int32_t result = read_with(
        "fake_reader_gerber", 1,
        [&](fake_reader_read& r) {
            // Sampled inside the script, since the state is back to idle by the time read_with
            // returns.
            state_during = reader_state;
            path_seen = r.path;
            folder_seen = r.host_folder;
            // A leftover tag is planted here so that the check for 0 after the read proves a
            // reset.
            current_item_tag = 5;
            r.callbacks.progress(40);
            // The plug-in asks for kind 11 while the options say 12. The layer ends up with 12, so
            // the option record wins over the callback's argument.
            void* sub = r.callbacks.next_layer(r.work, "/boards/top.gbr", 11);
            return r.callbacks.add_flash(sub, -1, 10, 1, 1.0, 2.0, 0.0);
        },
        path, &options, record_progress);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(state_during, reader_gerber);
    EXPECT_EQ(reader_state.load(), reader_idle);
    EXPECT_EQ(current_item_tag.load(), 0);
    EXPECT_EQ(path_seen, path) << "the path reaches _AB unchanged";
    EXPECT_EQ(folder_seen, "/prog");
    EXPECT_EQ(percent_seen, 40);
    // With two pad layers in front, the file's own layer has index 2.
    ASSERT_EQ(work->layer_count(), 3) << "the pad layers, then the file's";
    EXPECT_EQ(work->layers[2]->name, "top.gbr");
    EXPECT_EQ(work->layers[2]->kind, 12u);
    EXPECT_EQ(work->layers[2]->colour, 0x123456u);
    EXPECT_EQ(work->layers[2]->visible, 0);
    EXPECT_FALSE(mapped("fake_reader_gerber")) << "unloaded after its read";
}

TEST_F(ReaderHost, UnitScaleHoldsForOneRead) {
    double scale_at_start = 0;
    const auto flash_at = [&](double x, double y, bool millimetres) {
        // The coordinates and the flag are captured by value because flash_at has returned by the
        // time the script runs. scale_at_start is captured by reference and outlives both reads.
        return [&, x, y, millimetres](fake_reader_read& r) {
            scale_at_start = reader_unit_scale;
            // The factor turns millimetres into inches: 25.4 becomes 1.0 and 50.8 becomes 2.0. It
            // has to be set before the flash is added, since scaling happens in the callback.
            if (millimetres) r.callbacks.set_unit_scale(1 / 25.4);
            void* sub = r.callbacks.open_layer(r.work, "top", 11);
            return r.callbacks.add_flash(sub, -1, 10, 1, x, y, 30.0);
        };
    };
    read_with("fake_reader_rbk", 5, flash_at(25.4, 50.8, true));
    read_with("fake_reader_rbk", 5, flash_at(1.0, 1.0, false));
    // The second read overwrote this value, so 1.0 means that the factor set by the first read did
    // not carry over.
    EXPECT_EQ(scale_at_start, 1.0);
    // Two pad layers plus one layer from each read. The pad layers are not added again by the
    // second read.
    ASSERT_EQ(work->layer_count(), 4);
    const auto& first = static_cast<const gbr_item_flash&>(*work->layers[2]->sublayers[0]->items[0]);
    const auto& second = static_cast<const gbr_item_flash&>(*work->layers[3]->sublayers[0]->items[0]);
    EXPECT_NEAR(first.pos.x, 1.0, 1e-12);
    EXPECT_NEAR(first.pos.y, 2.0, 1e-12);
    EXPECT_EQ(first.angle, 30.0) << "angles are never scaled";
    EXPECT_EQ(second.pos.x, 1.0);
}

TEST_F(ReaderHost, OdbReadKeepsApertureNumbersAndClosesSteps) {
    int32_t keep_during = -1;
    std::vector<int32_t> numbers;
    read_with("fake_reader_rbk", 5, [&](fake_reader_read& r) {
        const reader_callbacks& c = r.callbacks;
        keep_during = dcode_keep_numbers;
        void* sub = c.open_layer(r.work, "top", 11);
        // All three apertures have the same circle, and two also share number 10. Without number
        // keeping, equal shapes could be merged or renumbered; here each end_aperture returns the
        // number it was given and the table grows to three entries.
        for (int32_t number : {10, 10, 12}) {
            EXPECT_NE(c.begin_aperture(sub, number, "r"), nullptr);
            c.aperture_circle(sub, 1, 0, 0, 0.01);
            numbers.push_back(c.end_aperture(sub));
        }
        // The line ending in the name is deliberate: the step is stored as "pcb", so close_step
        // strips it.
        const reader_step_record first{"pcb\r\n", 0, 0, 0, 0};
        c.close_step(r.work, &first);
        c.open_layer(r.work, "top", 11);
        const reader_step_record second{"panel", 0, 0, 0, 0};
        c.close_step(r.work, &second);
        return 1;
    });
    EXPECT_EQ(keep_during, 1);
    EXPECT_EQ(dcode_keep_numbers.load(), 0);
    EXPECT_EQ(numbers, (std::vector<int32_t>{10, 10, 12})) << "an equal aperture is not reused, nor renumbered";
    EXPECT_EQ(work->shared_dcode_table.apertures().size(), 3);
    ASSERT_EQ(work->steps.size(), 2u);
    EXPECT_EQ(work->steps[0].name, "pcb");
    EXPECT_EQ(work->steps[1].name, "panel");
    // Unlike a Gerber read, which ends idle, an ODB++ read leaves this state behind.
    EXPECT_EQ(reader_state.load(), reader_plugin);
}

TEST_F(ReaderHost, StepChooserOfTheLastOdbReadServesLaterReads) {
    EXPECT_EQ(host_callbacks(nullptr).choose_step("a\nb"), 0) << "no ODB++ read yet";
    // Static storage lets the lambda below write to the string without capturing it. A capturing
    // lambda could not be converted to the function pointer the host expects.
    static std::string offered;
    const auto cancel = [](const char* names) -> int32_t {
        offered = names;
        return -1;
    };
    int32_t during_odb = 0;
    // For type 5 the options argument is itself the chooser function, passed as a void pointer.
    read_with(
        "fake_reader_rbk", 5, [&](fake_reader_read& r) { return during_odb = r.callbacks.choose_step("a\nb"); },
        "job.tgz", reinterpret_cast<void*>(+cancel));
    EXPECT_EQ(during_odb, -1) << "a cancelled choice passes on unchanged";
    EXPECT_EQ(offered, "a\nb");
    int32_t during_gerber = 0;
    // No chooser is given to this read, so the -1 and the new text in offered can only come from
    // the one that the ODB++ read stored.
    read_with("fake_reader_gerber_rbk", 1, [&](fake_reader_read& r) {
        return during_gerber = r.callbacks.choose_step("c");
    }, u"x.gbr");
    EXPECT_EQ(during_gerber, -1);
    EXPECT_EQ(offered, "c");
}

// The same add_layer call gives different results depending on the last read: the layer uses the
// shared aperture table after ODB++ and a different one after Gerber.
TEST_F(ReaderHost, UserLayersShareTheTableAfterAnOdbReadOnly) {
    read_with("fake_reader_rbk", 5, [](fake_reader_read&) { return 1; });
    const int32_t after_odb = work->add_layer("user", 0);
    EXPECT_EQ(work->layer(after_odb)->dcode_table, &work->shared_dcode_table);
    read_with("fake_reader_gerber", 1, [](fake_reader_read&) { return 1; }, u"x.gbr");
    const int32_t after_gerber = work->add_layer("user2", 0);
    EXPECT_NE(work->layer(after_gerber)->dcode_table, &work->shared_dcode_table);
}

// A DXF import spans several calls. The first read keeps the module loaded, cad_read_again uses it
// with a new scale, and cad_read_end unloads it. Outside that span both functions return 0.
TEST_F(ReaderHost, DxfPluginStaysUntilItsImportEnds) {
    EXPECT_EQ(cad_read_again(*work, 0.5), 0) << "nothing kept yet";
    EXPECT_EQ(read_with("fake_reader_cad", 6, [](fake_reader_read&) { return 2; }), 2);
    EXPECT_TRUE(cad_plugin_kept());
    EXPECT_TRUE(mapped("fake_reader_cad"));
    // A read of another type between: the kept module keeps its own entries.
    read_with("fake_reader_gerber", 1, [](fake_reader_read&) { return 1; }, u"x.gbr");
    // Taken after the reads above, so the comparison counts only the one repeated read.
    const int again = fake_log().read_again;
    EXPECT_EQ(cad_read_again(*work, 0.5), 1);
    EXPECT_EQ(fake_log().read_again, again + 1);
    EXPECT_EQ(fake_log().again_scale, 0.5);
    const int ends = fake_log().read_end;
    EXPECT_EQ(cad_read_end(), 1);
    EXPECT_EQ(fake_log().read_end, ends + 1);
    EXPECT_FALSE(mapped("fake_reader_cad"));
    EXPECT_EQ(cad_read_again(*work, 0.5), 0);
    // Ending twice does no harm, which the fixture relies on: its TearDown calls cad_read_end
    // after every case, whether or not something is kept.
    EXPECT_EQ(cad_read_end(), 0);
}

}  // namespace
