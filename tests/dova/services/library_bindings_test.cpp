// The binders of boardcore and the outside libraries, each run against a
// temporary program folder that holds the libraries a case needs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "dynlib/dynlib.h"
#include "fake_boardcore.h"
#include "services/library_bindings.h"
#include "test_support.h"
#include "text/text.h"

namespace {

namespace fs = std::filesystem;
using namespace dova;

fs::path test_module(const char* name) { return fs::path(DOVA_TEST_MODULES_DIR) / name; }
fs::path built_module(const char* name) { return fs::path(DOVA_BIN_DIR) / name; }

// A program folder of copies: a copy is a file of its own, so every folder
// loads its own instance of the fake with an empty log.
class program_folder {
public:
    // With a leaf name the libraries go into a subfolder, which lets a case choose the characters
    // in the path.
    explicit program_folder(const char* leaf = nullptr) {
        path_ = leaf ? root_.path() / leaf : root_.path();
        fs::create_directories(path_);
    }
    program_folder& with(const fs::path& module, const char* as) {
        // copy_file throws if the target exists, so a folder can take each library name only once.
        fs::copy_file(module, path_ / as);
        return *this;
    }
    program_folder& with_readers() {
        return with(built_module("gerberread.so"), "gerberread.so").with(built_module("drillread.so"), "drillread.so");
    }
    // A fake boardcore (or one of its variants) with the real readers.
    program_folder& with_fake_board(const char* fake_module = "fake_boardcore.so") {
        return with(test_module(fake_module), "boardcore.so").with_readers();
    }
    const fs::path& path() const { return path_; }
    // The binder takes its folder as GBK text, while the path itself is UTF-8.
    std::string gbk() const { return platform::utf8_to_gbk(path_.string()); }

private:
    // Owns the temporary folder and must live as long as path_, which points at it or into it.
    platform::temp_folder root_ = test::make_test_folder();
    fs::path path_;
};

// Pairs a binder with the lines it traces. The callback captures this, so a bound object must stay
// where it was built: a copy would still write to the first one's trace. The trace is declared
// first so that it exists before the binder can call back and outlives it.
struct bound {
    std::vector<std::string> trace;
    LibraryBindings bindings;
    explicit bound(const program_folder& folder)
        : bindings(folder.gbk(), [this](std::string_view line) { trace.emplace_back(line); }) {}
};

// The log of the fake loaded from the folder (the same file is the same
// loaded instance).
std::vector<std::string> fake_log(const program_folder& folder) {
    // Opening the file again only reaches the binder's instance while that one is still loaded; if
    // nothing has loaded it, this starts a fresh one with an empty log. Problems are returned as a
    // log line, so that a failed comparison shows the reason.
    platform::dynamic_library lib;
    if (!lib.open(folder.path() / "boardcore.so")) return {"cannot open: " + lib.error()};
    auto control = reinterpret_cast<fake_boardcore_control_fn>(lib.symbol("fake_boardcore_control"));
    if (!control) return {"no control entry"};
    // The first call, without a buffer, gives the length of the log; one more byte leaves room for
    // the closing zero. The second call fills the buffer, and c_str() below cuts the text at that
    // zero.
    std::string text(std::size_t(control(fake_control_log, nullptr, 0)) + 1, '\0');
    control(fake_control_log, text.data(), static_cast<int32_t>(text.size()));
    std::vector<std::string> lines;
    std::istringstream in(text.c_str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The calls a successful bind makes with default host values, in this order: the program folder,
// the outline callback (null by default) and the two pad layer names. The first argument selects
// which value is being handed over.
std::vector<std::string> host_value_calls(const std::string& folder_gbk) {
    return {"_getVersio(0,0,0,\"" + folder_gbk + "\")", "_getVersio(1,0,0,null)",
            "_getVersio(21,0,0,\"PADS\")", "_getVersio(22,0,0,\"ReadyPads\")"};
}

// Counts null slots among the required and optional rows. The table macro expands COUNT_ROW once
// per export, and the row's role picks the macro that adds 1 or nothing, so rows marked unbound do
// not count.
std::size_t empty_bound_slots(const BoardcoreExportTable& t) {
    std::size_t n = 0;
#define COUNT_required(name) n += t.name == nullptr;
#define COUNT_optional(name) n += t.name == nullptr;
#define COUNT_unbound(name)
#define COUNT_ROW(name, role, result, params) COUNT_##role(name)
    DOVA_BOARDCORE_EXPORTS(COUNT_ROW)
#undef COUNT_ROW
    return n;
}

TEST(BoardcoreBinding, CompleteLibraryBindsEverySlotAndHandsOverTheHostValues) {
    program_folder folder;
    folder.with_fake_board();
    bound b(folder);
    const boardcore_bind_result r = b.bindings.BindBoardcoreLibrary({});
    EXPECT_EQ(r.code, boardcore_bound);
    EXPECT_TRUE(r.missing_required.empty());
    EXPECT_TRUE(r.missing_optional.empty());
    EXPECT_EQ(empty_bound_slots(b.bindings.boardcore()), 0u);
    // Binding boardcore also binds the two readers: these slots are filled without a separate
    // call.
    EXPECT_NE(b.bindings.outside()._ZA, nullptr);
    EXPECT_NE(b.bindings.outside()._ZA2, nullptr);
    EXPECT_TRUE(b.trace.empty());
    EXPECT_EQ(fake_log(folder), host_value_calls(folder.gbk()));

    // The slots lead into the loaded library.
    b.bindings.boardcore()._getLayerNum(nullptr);
    // A non-null slot could still point at the wrong function; the new last line of the log proves
    // that this one reaches its export.
    EXPECT_EQ(fake_log(folder).back(), "_getLayerNum(null)");
}

TEST(BoardcoreBinding, MissingRequiredExportGivesFourAndTellsBoardcoreNothing) {
    program_folder folder;
    folder.with_fake_board("fake_boardcore_no_zoom.so");
    bound b(folder);
    const boardcore_bind_result r = b.bindings.BindBoardcoreLibrary({});
    EXPECT_EQ(r.code, boardcore_required_missing);
    EXPECT_EQ(r.missing_required, std::vector<std::string_view>{"_zoom"});
    EXPECT_TRUE(r.missing_optional.empty());
    EXPECT_EQ(b.bindings.boardcore()._zoom, nullptr);
    EXPECT_NE(b.bindings.boardcore()._drawHome, nullptr);  // the others stay bound
    // An empty log means the binder looked up every required export before its first call into the
    // library. Handing over values while binding would break this.
    EXPECT_TRUE(fake_log(folder).empty());
}

TEST(BoardcoreBinding, MissingOptionalExportLeavesItsSlotEmptyAndNamesIt) {
    program_folder folder;
    folder.with_fake_board("fake_boardcore_no_si_out_pdf.so");
    bound b(folder);
    const boardcore_bind_result r = b.bindings.BindBoardcoreLibrary({});
    EXPECT_EQ(r.code, boardcore_bound);
    EXPECT_TRUE(r.missing_required.empty());
    // An optional gap is only reported: the result is still bound, and the four host values are
    // still handed over.
    EXPECT_EQ(r.missing_optional, std::vector<std::string_view>{"_si_out_pdf"});
    EXPECT_EQ(b.bindings.boardcore()._si_out_pdf, nullptr);
    EXPECT_EQ(fake_log(folder), host_value_calls(folder.gbk()));
}

TEST(BoardcoreBinding, MissingDrillreadLeavesOnlyItsSlotEmpty) {
    program_folder folder;
    folder.with(test_module("fake_boardcore.so"), "boardcore.so")
        .with(built_module("gerberread.so"), "gerberread.so");
    bound b(folder);
    // The readers do not decide the result: without drillread there is one trace line and one
    // empty slot, yet boardcore still gets its four calls.
    EXPECT_EQ(b.bindings.BindBoardcoreLibrary({}).code, boardcore_bound);
    EXPECT_NE(b.bindings.outside()._ZA, nullptr);
    EXPECT_EQ(b.bindings.outside()._ZA2, nullptr);
    ASSERT_EQ(b.trace.size(), 1u);
    EXPECT_NE(b.trace[0].find("drillread"), std::string::npos) << b.trace[0];
    EXPECT_EQ(fake_log(folder).size(), 4u);
}

TEST(BoardcoreBinding, ProgramFolderWithCodePage936CharactersBindsAll) {
    program_folder folder("程序 dir");
    folder.with_fake_board();
    // Without this difference the case would pass even if the binder took the GBK bytes for UTF-8.
    ASSERT_NE(folder.gbk(), folder.path().string());  // the text really differs from UTF-8
    bound b(folder);
    EXPECT_EQ(b.bindings.BindBoardcoreLibrary({}).code, boardcore_bound);
    EXPECT_NE(b.bindings.outside()._ZA, nullptr);
    EXPECT_NE(b.bindings.outside()._ZA2, nullptr);
    EXPECT_TRUE(b.trace.empty());
    EXPECT_EQ(fake_log(folder), host_value_calls(folder.gbk()));
}

TEST(BoardcoreBinding, LibraryInTheWorkingFolderIsNeverLoaded) {
    program_folder working;
    working.with_fake_board();
    program_folder empty;
    const fs::path before = fs::current_path();
    // The working folder now holds every library while the binder is given an empty one, so
    // anything that gets bound was found by a search outside the program folder.
    fs::current_path(working.path());
    bound b(empty);
    const boardcore_bind_result r = b.bindings.BindBoardcoreLibrary({});
    // Restored before the first check, because a failing ASSERT returns at once and would leave
    // later tests in this folder.
    fs::current_path(before);
    EXPECT_EQ(r.code, boardcore_required_missing);
    EXPECT_FALSE(r.library_error.empty());
    // With no library to search, every required export is missing. The 183 empty slots below are
    // these 175 plus the 8 optional ones, so both numbers change when rows are added to or removed
    // from the export table.
    EXPECT_EQ(r.missing_required.size(), 175u);
    EXPECT_EQ(empty_bound_slots(b.bindings.boardcore()), 183u);
    EXPECT_EQ(b.bindings.outside()._ZA, nullptr);
    ASSERT_EQ(b.trace.size(), 3u);  // drillread, gerberread, boardcore
    EXPECT_EQ(b.trace[2].rfind("GetLastError ", 0), 0u) << b.trace[2];
    EXPECT_NE(b.trace[2].find(empty.path().string() + "/boardcore.so"), std::string::npos);
    // The log helper loads this copy itself, so an empty log shows that the binder made no calls
    // into it.
    EXPECT_TRUE(fake_log(working).empty());
}

TEST(BoardcoreBinding, HostValuesComeFromTheCaller) {
    program_folder folder;
    folder.with_fake_board();
    bound b(folder);
    boardcore_host_values host;
    host.pads_layer_name = "\xBA\xB8\xC5\xCC";  // code page 936 bytes pass unchanged
    host.ready_pads_layer_name = "Ready";
    // Only the address matters: the fake logs a pointer as "ptr" or "null", and nothing calls
    // through this one.
    int marker = 0;
    host.text_outline_callback = &marker;
    ASSERT_EQ(b.bindings.BindBoardcoreLibrary(host).code, boardcore_bound);
    const auto log = fake_log(folder);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1], "_getVersio(1,0,0,ptr)");
    EXPECT_EQ(log[2], "_getVersio(21,0,0,\"\xBA\xB8\xC5\xCC\")");
    EXPECT_EQ(log[3], "_getVersio(22,0,0,\"Ready\")");
}

TEST(OutsideBinding, GlyphscanBindsOnceAndKeepsItsSlots) {
    program_folder folder;
    folder.with(test_module("glyphscan.so"), "glyphscan.so");
    bound b(folder);
    b.bindings.BindGlyphScanLibrary();
    // A copy, not a reference, so that the slots can be compared after the second bind.
    const OutsideEntryTable first = b.bindings.outside();
    ASSERT_NE(first._glyphscanass, nullptr);
    ASSERT_NE(first._glyphscanassfile, nullptr);
    EXPECT_STREQ(first._glyphscanassfile("/tmps/ac1.bmp"), "A");
    EXPECT_TRUE(b.trace.empty());

    // A second call loads nothing: the file is gone and nothing is traced.
    fs::remove(folder.path() / "glyphscan.so");
    b.bindings.BindGlyphScanLibrary();
    EXPECT_TRUE(b.trace.empty());
    EXPECT_EQ(b.bindings.outside()._glyphscanass, first._glyphscanass);
    EXPECT_EQ(b.bindings.outside()._glyphscanassfile, first._glyphscanassfile);
}

TEST(OutsideBinding, MissingLibrariesAndEntriesAreTracedAndLeaveSlotsEmpty) {
    program_folder empty;
    bound b(empty);
    b.bindings.BindQrmakerLibrary();
    b.bindings.BindGlyphScanLibrary();
    EXPECT_EQ(b.trace, (std::vector<std::string>{"error dlopen - ", "error dlopen - "}));
    EXPECT_EQ(b.bindings.outside()._getqrstr, nullptr);
    EXPECT_EQ(b.bindings.outside()._glyphscanass, nullptr);

    // A library without _glyphscanass: traced, and tried again next time.
    program_folder wrong;
    // The fake boardcore serves as a library that loads but lacks the wanted entry. Two calls give
    // two trace lines, so only a successful bind is remembered.
    wrong.with(test_module("fake_boardcore.so"), "glyphscan.so");
    bound w(wrong);
    w.bindings.BindGlyphScanLibrary();
    w.bindings.BindGlyphScanLibrary();
    EXPECT_EQ(w.trace, (std::vector<std::string>{" glyphscanass get error ", " glyphscanass get error "}));
    EXPECT_EQ(w.bindings.outside()._glyphscanassfile, nullptr);
}

TEST(OutsideBinding, RealReadersDetectTheFormatOfFixtures) {
    program_folder folder;
    folder.with_readers();
    bound b(folder);
    b.bindings.BindGerberreadLibrary();
    b.bindings.BindDrillreadLibrary();
    const OutsideEntryTable& e = b.bindings.outside();
    ASSERT_NE(e._ZA, nullptr);
    ASSERT_NE(e._ZA2, nullptr);

    // The callers' presets, read back as the file's format.
    char notation = 'A', units = 'M', zeros = 'L';
    int32_t idig = 3, ddig = 3;
    const std::u16string gerber = test::fixture("gerber/boards/usbvil/pic18f14k50.gtl").u16string();
    EXPECT_EQ(e._ZA(gerber.c_str(), &notation, &units, &zeros, &idig, &ddig), file_kind_rs274x);
    EXPECT_EQ(std::string({notation, units, zeros}), "AEL");
    EXPECT_EQ(idig, 2);
    EXPECT_EQ(ddig, 4);

    const std::u16string drill = test::fixture("drill/kicad4-chibi2024/chibi_2024.drl").u16string();
    // An ASSERT, because the drill details below mean nothing if the file was not recognised as a
    // drill file.
    ASSERT_EQ(e._ZA(drill.c_str(), &notation, &units, &zeros, &idig, &ddig), file_kind_drill);
    // Starts at zero so that the values of 1, 2 and 4 expected below must come from the reader.
    DrillFormatInfo info{0, 0, 0, 0, 0};
    e._ZA2(drill.c_str(), &info);
    EXPECT_EQ(info.mode, 1);
    EXPECT_EQ(info.units, 1);
    EXPECT_EQ(info.zero_suppression, drill_zeros_leading);
    EXPECT_EQ(info.integer_digits, 2);
    EXPECT_EQ(info.decimal_digits, 4);

    EXPECT_EQ(e._ZA(u"/no/such/file.gbr", &notation, &units, &zeros, &idig, &ddig), file_kind_unknown);
}

TEST(BoardcoreBinding, BuiltBoardcoreBindsOnceItExportsEveryRow) {
    // The exports are checked directly first, and all missing names are collected, so that one
    // failure lists every gap instead of only the first.
    platform::dynamic_library lib;
    ASSERT_TRUE(lib.open(built_module("boardcore.so"))) << lib.error();
    std::string missing;
    std::size_t count = 0;
    for (const auto& row : boardcore_export_rows) {
        // The name goes through std::string because the lookup takes a zero-terminated C string.
        if (lib.symbol(std::string(row.name).c_str())) continue;
        ++count;
        missing += " " + std::string(row.name);
    }
    ASSERT_EQ(count, 0u) << "boardcore.so lacks exports:" << missing;

    program_folder folder;
    folder.with(built_module("boardcore.so"), "boardcore.so").with_readers();
    bound b(folder);
    EXPECT_EQ(b.bindings.BindBoardcoreLibrary({}).code, boardcore_bound);
}

}  // namespace
