// Real files read end to end, as the program reads them: through the built
// boardcore.so with the built gerberread.so and drillread.so, each file
// with the option record the open dialog fills. What each layer holds is
// checked against the recording fake host fed by the same reader code, and
// each layer, drawn alone through the built boardpaint.so, against gerbv's
// rendering of its file.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "child_run.h"
#include "common/progress_stop.h"
#include "document/bindings/boardpaint_binding.h"
#include "document/work/pcb_work.h"
#include "drill_reader.h"
#include "dynlib/dynlib.h"
#include "fake_host.h"
#include "fixture_files.h"
#include "fs/fs.h"
#include "gerber_reader.h"
#include "gerbv_shortfalls.h"
#include "layer_gerbv_compare.h"
#include "process/output_capture.h"
#include "test_support.h"

namespace fs = std::filesystem;
using dova::boardcore::pcb_work;

namespace {

constexpr int32_t gerber_type = 1;
constexpr int32_t drill_type = 10;

// The built boardcore.so and drillread.so's format detection, bound once.
struct built_modules {
    built_modules() {
        ok = core.open_in_program_folder("boardcore.so") && drill.open_in_program_folder("drillread.so");
        if (!ok) return;
        make = reinterpret_cast<boardcore_export_fn<boardcore_export::_ssgetWorkO2>>(core.symbol("_ssgetWorkO2"));
        read = reinterpret_cast<boardcore_export_fn<boardcore_export::_readGerbData>>(core.symbol("_readGerbData"));
        error_ret = reinterpret_cast<boardcore_export_fn<boardcore_export::_readGerbData_error_ret>>(
            core.symbol("_readGerbData_error_ret"));
        add = reinterpret_cast<boardcore_export_fn<boardcore_export::_addLayer>>(core.symbol("_addLayer"));
        destroy = reinterpret_cast<boardcore_export_fn<boardcore_export::_destroyObj>>(core.symbol("_destroyObj"));
        save = reinterpret_cast<boardcore_export_fn<boardcore_export::_saveLLHfile>>(core.symbol("_saveLLHfile"));
        layers = reinterpret_cast<boardcore_export_fn<boardcore_export::_getLayerNum>>(core.symbol("_getLayerNum"));
        detect = reinterpret_cast<drill_detect_fn>(drill.symbol("_ZA2"));
        ok = gerber.open_in_program_folder("gerberread.so");
        kind_of = reinterpret_cast<gerber_detect_fn>(gerber.symbol("_ZA"));
        ok = ok && make && read && error_ret && add && destroy && save && layers && detect && kind_of;
    }
    dova::platform::dynamic_library core, drill, gerber;
    boardcore_export_fn<boardcore_export::_ssgetWorkO2> make = nullptr;
    boardcore_export_fn<boardcore_export::_readGerbData> read = nullptr;
    boardcore_export_fn<boardcore_export::_readGerbData_error_ret> error_ret = nullptr;
    boardcore_export_fn<boardcore_export::_addLayer> add = nullptr;
    boardcore_export_fn<boardcore_export::_destroyObj> destroy = nullptr;
    boardcore_export_fn<boardcore_export::_saveLLHfile> save = nullptr;
    boardcore_export_fn<boardcore_export::_getLayerNum> layers = nullptr;
    drill_detect_fn detect = nullptr;
    gerber_detect_fn kind_of = nullptr;
    bool ok = false;
};

const built_modules& modules() {
    static const built_modules m;
    return m;
}

// A document of the built library, destroyed with the test.
struct document {
    document() {
        int32_t out = -1;
        handle = modules().make(64, 64, &out, nullptr, 1);
    }
    ~document() { modules().destroy(handle); }
    pcb_work& work() const { return *static_cast<pcb_work*>(handle); }
    void* handle = nullptr;
};

std::u16string wide(const fs::path& p) {
    const std::string s = p.string();
    return std::u16string(s.begin(), s.end());  // the fixtures' paths are ASCII
}

// What the program hands the read: a Gerber record with the file deciding
// the format, or a drill record filled from the drill reader's detection.
struct read_setup {
    int32_t type = gerber_type;
    GerberReadOptions gerber;
    DrillReadOptions drill;
    void* options() { return type == drill_type ? static_cast<void*>(&drill) : static_cast<void*>(&gerber); }
};

read_setup setup_for(const fs::path& file, bool is_drill) {
    read_setup s;
    s.gerber.layer_kind = 11;
    s.gerber.draw_flag = 1;
    if (!is_drill) return s;
    s.type = drill_type;
    DrillFormatInfo format;
    modules().detect(wide(file).c_str(), &format);
    s.drill.mode = format.mode;
    s.drill.units = format.units;
    s.drill.zero_suppression = format.zero_suppression;
    s.drill.integer_digits = format.integer_digits;
    s.drill.decimal_digits = format.decimal_digits;
    s.drill.layer_kind = 50;
    s.drill.draw_flag = 1;
    return s;
}

// The same reader code feeding the recording host, with the same record.
// What the reader alone hands a recording host: all items, and the flashes.
struct host_counts {
    size_t items = 0;
    int flashes = -1;
};
host_counts host_read(const fs::path& file, read_setup& s) {
    const auto bytes = dova::platform::read_file(file);
    if (!bytes) return {};
    dova::test::fake_host host;
    if (s.type == drill_type)
        dova::drill::read_drill(*bytes, file.string(), host.callbacks(), host.work(), &s.drill);
    else
        dova::gerber::read_gerber(*bytes, file.string(), host.callbacks(), host.work(), &s.gerber);
    return {host.items.size(), host.count(dova::test::host_item::kind::flash)};
}

// Counted here: the document is the built library's, inspected through
// its fields only.
size_t items_of(const dova::boardcore::gbr_layer& l) {
    size_t n = 0;
    for (const auto& sub : l.sublayers) n += sub->items.size();
    return n;
}

int flashes_of(const dova::boardcore::gbr_layer& l) {
    int n = 0;
    for (const auto& sub : l.sublayers)
        for (const auto& item : sub->items) n += item->kind() == dova::boardcore::item_kind_flash;
    return n;
}

// The layer drawn alone in a colour of its own (a read with the colour 0
// would draw in the background colour) against gerbv's rendering of the
// file. This program draws with its own binding of boardpaint.so; the
// layer's items draw through the library's, bound with the document.
void expect_drawing_matches_gerbv(const fs::path& file, const std::string& fixture_name,
                                  const dova::boardcore::layer_ptr& layer) {
    ASSERT_EQ(dova::boardcore::bind_boardpaint(), 0);
    layer->colour = layer->colour2 = 0x00C0FF;
    layer->visible = 1;
    const dova::test::image_difference d =
        dova::test::compare_layers_with_gerbv(file, {layer}, "read/" + dova::test::param_name(fixture_name));
    if (d.inked > 0 && d.share() <= dova::test::max_layer_differing_share) return;
    if (const char* shortfall = dova::test::gerbv_shortfall_of(fixture_name)) {
        std::printf("%s: %ld inked, %.3f %% differ, known: %s\n", fixture_name.c_str(), d.inked, 100 * d.share(),
                    shortfall);
        return;
    }
    EXPECT_GT(d.inked, 0) << "no ink to compare";
    EXPECT_LE(d.share(), dova::test::max_layer_differing_share)
        << d.differing << " of " << d.inked << " inked pixels differ from gerbv's";
}

// Reads the file into the document and checks what the read left: one more
// layer when the file holds items, its flashes those the host received, its
// drawing gerbv's, an empty history, and the reader state back at rest (a
// layer added now gets its own aperture table).
void read_and_check(document& doc, const fs::path& file, const std::string& fixture_name, bool is_drill) {
    SCOPED_TRACE(fixture_name);
    pcb_work& w = doc.work();
    const int32_t before = w.layer_count();
    read_setup s = setup_for(file, is_drill);
    const std::u16string path = wide(file);
    EXPECT_NE(modules().read(doc.handle, path.c_str(), nullptr, s.type, s.options()), 0);
    const host_counts expected = host_read(file, s);
    const int32_t added = w.layer_count() - std::max(before, 2);
    // A layer exactly when the reader alone hands the host items.
    ASSERT_EQ(added, expected.items > 0 ? 1 : 0) << expected.items << " items read";
    if (expected.items > 0) {
        EXPECT_GT(items_of(*w.layers.back()), 0u);
        EXPECT_EQ(flashes_of(*w.layers.back()), expected.flashes);
        EXPECT_EQ(w.layers.back()->kind, is_drill ? 50u : 11u);
        expect_drawing_matches_gerbv(file, fixture_name, w.layers.back());
    }
    EXPECT_EQ(w.history.step_count(), 0u);
    EXPECT_EQ(w.modified, 1);
    EXPECT_EQ(modules().error_ret(doc.handle), 0) << "a clean file gives no error layer";
}

void expect_reader_at_rest(document& doc) {
    pcb_work& w = doc.work();
    const int32_t index = modules().add(doc.handle, "probe", 0);
    ASSERT_GE(index, 0);
    EXPECT_NE(w.layers.at(static_cast<size_t>(index))->dcode_table, &w.shared_dcode_table);
}

// The boards' files and whether each is a drill file, from the manifest.
std::vector<std::pair<fs::path, bool>> board_files(const fs::path& board) {
    std::vector<std::pair<fs::path, bool>> out;
    QFile manifest(QString::fromStdString((board / "manifest.json").string()));
    if (!manifest.open(QIODevice::ReadOnly)) return out;
    for (const QJsonValue layer : QJsonDocument::fromJson(manifest.readAll()).object()["layers"].toArray()) {
        const QJsonObject o = layer.toObject();
        out.emplace_back(board / o["name"].toString().toStdString(), o["format"].toString() == "drill");
    }
    return out;
}

class BoardRead : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { ASSERT_TRUE(modules().ok) << "boardcore.so or drillread.so not bound"; }
};

TEST_P(BoardRead, EveryFileOfTheBoardIntoOneDocument) {
    const auto files = board_files(dova::test::fixture("gerber/boards/" + GetParam()));
    ASSERT_FALSE(files.empty());
    document doc;
    ASSERT_NE(doc.handle, nullptr);
    int with_items = 0;
    for (const auto& [file, is_drill] : files) {
        const int32_t before = doc.work().layer_count();
        read_and_check(doc, file, "gerber/boards/" + GetParam() + "/" + file.filename().string(), is_drill);
        with_items += doc.work().layer_count() > std::max(before, 2);
    }
    EXPECT_EQ(doc.work().layer_count(), 2 + with_items);
    EXPECT_EQ(doc.work().layers[0]->name, "PADS");
    EXPECT_EQ(doc.work().layers[1]->name, "ReadyPads");
    expect_reader_at_rest(doc);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BoardRead,
                         ::testing::Values("8bit-mixtape", "clockblock", "core", "mchck", "usbvil"));

class SingleFileRead : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { ASSERT_TRUE(modules().ok) << "boardcore.so or drillread.so not bound"; }
};

// Drill or Gerber as the open dialog tells them: by the Gerber reader's
// detection (a drill folder may hold Gerber drill drawings).
TEST_P(SingleFileRead, FileIntoADocumentOfItsOwn) {
    const fs::path file = dova::test::fixture(GetParam());
    char mode = 'A', units = 'M', zeros = 'L';
    int32_t int_digits = 3, dec_digits = 3;
    const bool is_drill = modules().kind_of(wide(file).c_str(), &mode, &units, &zeros, &int_digits, &dec_digits) ==
                          file_kind_drill;
    document doc;
    read_and_check(doc, file, GetParam(), is_drill);
    expect_reader_at_rest(doc);
}

std::vector<std::string> single_files() {
    return dova::test::fixture_files({"drill", "gerber-extra"}, [](std::string_view) { return true; });
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SingleFileRead, ::testing::ValuesIn(single_files()),
                         [](const auto& info) { return dova::test::param_name(info.param); });

TEST(PolarityRuns, ClearPolarityReadAsNewLayersGivesOneLayerPerRun) {
    ASSERT_TRUE(modules().ok);
    document doc;
    GerberReadOptions o;
    o.layer_kind = 11;
    o.draw_flag = 1;
    o.lp_new_layer = 1;
    const std::u16string path = wide(dova::test::fixture("gerber-extra/allegro-minnowmax-a1/MinnowMax_lyr2.art"));
    ASSERT_NE(modules().read(doc.handle, path.c_str(), nullptr, gerber_type, &o), 0);
    // %LPD% (the polarity it already has), %LPC% and %LPD%: three runs.
    const pcb_work& w = doc.work();
    ASSERT_EQ(w.layer_count(), 2 + 3);
    for (size_t i = 2; i < w.layers.size(); ++i) {
        EXPECT_GT(items_of(*w.layers[i]), 0u);
        EXPECT_EQ(w.layers[i]->dcode_table, w.layers[2]->dcode_table) << "one aperture table";
    }
}

TEST(ErrorLayer, TraceStrokedWithAMacroApertureGivesAnErrorLayer) {
    ASSERT_TRUE(modules().ok);
    const auto folder = dova::test::make_test_folder();
    const fs::path file = folder.path() / "macro_stroke.gbr";
    {
        // D11, a macro of two discs, has no pen shape to stroke with.
        std::ofstream f(file);
        f << "%FSLAX26Y26*%\n%MOIN*%\n%AMTWO*1,1,0.02,0,0*1,1,0.02,0.01,0*%\n%ADD10C,0.01*%\n%ADD11TWO*%\n"
             "D10*\nX0Y0D02*\nX1000000Y0D01*\nD11*\nX1000000Y1000000D01*\nX0Y1000000D01*\nM02*\n";
    }
    document doc;
    GerberReadOptions o;
    o.layer_kind = 11;
    const std::u16string path = wide(file);
    EXPECT_NE(modules().read(doc.handle, path.c_str(), nullptr, gerber_type, &o), 0);
    ASSERT_EQ(doc.work().layer_count(), 3);
    EXPECT_EQ(modules().error_ret(doc.handle), 1);
    ASSERT_EQ(doc.work().layer_count(), 4);
    const dova::boardcore::gbr_layer& error = *doc.work().layers.back();
    EXPECT_EQ(error.name, "ERROR macro_stroke.gbr");
    EXPECT_EQ(error.dcode_table, doc.work().layers[2]->dcode_table);
    // The two strokes of D11 and a flash at each of their end points.
    EXPECT_EQ(items_of(error), 6u);
    EXPECT_EQ(flashes_of(error), 4);
}

// A copper layer of `rows` x 200 pads and a trace along each row: a file
// of a few megabytes whose read reports many percentages.
void write_large_gerber(const fs::path& path, int rows) {
    std::ofstream out(path, std::ios::binary);
    out << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0300*%\n%ADD11C,0.0080*%\n";
    for (int r = 0; r < rows; ++r) {
        out << "D10*\n";
        for (int c = 0; c < 200; ++c) out << 'X' << c * 500 << 'Y' << r * 500 << "D03*\n";
        out << "D11*\nX0Y" << r * 500 << "D02*\nX99500Y" << r * 500 << "D01*\n";
    }
    out << "M02*\n";
}

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The host's progress: stops once the read reports stop_at percent.
std::vector<int32_t> percents;
int32_t stop_at = 101;
int32_t host_progress(int32_t percent) {
    percents.push_back(percent);
    return percent >= stop_at ? boardcore_progress_stop : boardcore_progress_go_on;
}

// A read the host stops through its progress callback leaves the project
// bytes those before the read; the same file read without a stop comes in
// whole.
TEST(ReadStop, AGerberReadStoppedHalfWayLeavesTheProjectBytesAsTheyWere) {
    const built_modules& e = modules();
    ASSERT_TRUE(e.ok) << "boardcore.so not bound";
    const dova::platform::temp_folder folder;
    const fs::path big = folder.path() / "pour.gbr", before = folder.path() / "before.dova",
                   after = folder.path() / "after.dova";
    write_large_gerber(big, 150);

    const document doc;
    void* const work = doc.handle;
    GerberReadOptions options;
    options.layer_kind = 11;
    options.draw_flag = 1;
    // A board to keep: one real layer read first.
    const fs::path copper = dova::test::fixture("gerber/boards/core/core.GTL");
    stop_at = 101;
    ASSERT_NE(e.read(work, wide(copper).c_str(), host_progress, gerber_type, &options), 0);
    const int32_t layers_before = e.layers(work);
    ASSERT_EQ(e.save(work, before.string().c_str(), 0, nullptr), 0);

    percents.clear();
    stop_at = 50;
    EXPECT_EQ(e.read(work, wide(big).c_str(), host_progress, gerber_type, &options), 0);
    ASSERT_FALSE(percents.empty());
    EXPECT_GE(percents.back(), 50) << "the read must have reached half way";
    EXPECT_LT(percents.back(), 100);
    EXPECT_EQ(e.layers(work), layers_before);
    ASSERT_EQ(e.save(work, after.string().c_str(), 0, nullptr), 0);
    EXPECT_TRUE(file_bytes(after) == file_bytes(before)) << "the stopped read changed the project";

    // Not stopped, the same read comes in: the stop was the read's own.
    stop_at = 101;
    EXPECT_NE(e.read(work, wide(big).c_str(), host_progress, gerber_type, &options), 0);
    EXPECT_EQ(e.layers(work), layers_before + 1);
}

// A megabyte of repeat codes asks for tens of millions of holes: the read
// is refused at the holes one read hands over, says so on the standard
// output, and the window's memory stays bounded. Run in a child so the peak
// is the read's own.
TEST(DrillCeiling, AMegabyteOfRepeatsIsRefusedWithItsReasonInBoundedMemory) {
    constexpr long long max_peak_bytes = dova::test::peak_bound(500LL << 20);
    ASSERT_TRUE(modules().ok);
    const dova::platform::temp_folder folder = dova::test::make_test_folder();
    const fs::path file = folder.path() / "repeats.drl";
    {
        std::ofstream out(file, std::ios::binary);
        std::string text = "M48\nINCH\nT1C0.01\n%\nT1\nX0Y0\n";
        while (text.size() < (std::size_t{1} << 20)) text += "R99999X0.0001\n";
        out << text;
    }
    read_setup s = setup_for(file, true);
    std::string said;
    const dova::test::child_figures figures = dova::test::run_in_child([&] {
        document doc;
        dova::platform::output_capture capture;
        const int32_t read = modules().read(doc.handle, wide(file).c_str(), nullptr, s.type, s.options());
        const std::string text = capture.finish();
        if (read != 0) return 1;
        if (text.find("drillread: the file holds more than 2000000 holes, slots and routes") == std::string::npos)
            return 2;
        return 0;
    });
    std::printf("1 MB of drill repeats: refused in %.2f s, peak %.1f MB\n", figures.seconds,
                figures.peak_rss_bytes / 1048576.0);
    EXPECT_TRUE(figures.exited);
    EXPECT_EQ(figures.exit_code, 0) << "1: the read was not refused, 2: it did not say why";
    EXPECT_LE(figures.peak_rss_bytes, max_peak_bytes);
}

}  // namespace
