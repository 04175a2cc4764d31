// Projects over the built boardcore.so: a board read from Gerber files,
// saved, emptied by New and opened again; a damaged project.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "project_fixture.h"
#include "dynlib/dynlib.h"
#include "services/gbk_text.h"
#include "shell/files/project_sections.h"

namespace {

namespace fs = std::filesystem;
constexpr int32_t gerber_file_type = 1;

// What the project commands call of boardcore.so; every other entry stays
// the recording fake's.
constexpr const char* project_entries[] = {"_ssgetWorkO2", "_readGerbData", "_saveLLHfile", "_readLLHfile",
                                           "_getLayerParaEx", "_setLayerParaEx", "_getLayerObjNum", "_getLayerNum",
                                           "_clear", "_pcb_modify", "_drawHome", "_destroyObj"};

// boardcore.so's entries by name over the fake's, bound once for the whole
// program; null when the module lacks one of the project entries.
const BoardcoreExportTable* real_boardcore() {
    static dova::platform::dynamic_library lib;
    static BoardcoreExportTable table;
    static const bool bound = [] {
        if (!lib.open_in_program_folder("boardcore.so")) return false;
        dova::test::fill_boardcore_table(table);
#define DOVA_PROJECT_BIND_required(name) \
    if (void* f = lib.symbol(#name)) table.name = reinterpret_cast<boardcore_export_fn<boardcore_export::name>>(f);
#define DOVA_PROJECT_BIND_optional(name) DOVA_PROJECT_BIND_required(name)
#define DOVA_PROJECT_BIND_unbound(name)
#define DOVA_PROJECT_BIND(name, role, result, params) DOVA_PROJECT_BIND_##role(name)
        DOVA_BOARDCORE_EXPORTS(DOVA_PROJECT_BIND)
#undef DOVA_PROJECT_BIND
#undef DOVA_PROJECT_BIND_unbound
#undef DOVA_PROJECT_BIND_optional
#undef DOVA_PROJECT_BIND_required
        for (const char* name : project_entries)
            if (!lib.symbol(name)) return false;
        return true;
    }();
    return bound ? &table : nullptr;
}

struct layer_state {
    std::string name;
    int32_t kind;
    uint32_t colour;
    int32_t items;
    bool operator==(const layer_state&) const = default;
};

class RealProject : public dova::test::ProjectFixture {
protected:
    RealProject() : ProjectFixture(real_boardcore()) {
        if (!real_boardcore()) return;
        // boardcore keeps the host's colour table and reads it for every new
        // layer: it must outlive the document.
        static const dova::env_color_table env = main_settings::default_env_colors();
        int32_t status = -1;
        work_handle = core._ssgetWorkO2(256, 256, &status, &env, 1);
        host.work = work_handle;
        layers = -1;
    }
    ~RealProject() override {
        if (real_boardcore() && work_handle) core._destroyObj(work_handle);
    }

    std::vector<layer_state> board() const {
        layer_para_ex p;
        while (core._getLayerParaEx(work_handle, &p) != 0) {
        }
        std::vector<layer_state> out;
        while (core._getLayerParaEx(work_handle, &p) != 0) {
            int32_t selected = 0;
            out.push_back({p.name ? p.name : "", p.kind, p.colour, core._getLayerObjNum(work_handle, p.index, &selected)});
        }
        return out;
    }
    void read_gerber(const char* name) {
        const std::u16string path = dova::test::fixture(std::string("gerber/boards/8bit-mixtape/") + name).u16string();
        ASSERT_NE(core._readGerbData(work_handle, path.c_str(), nullptr, gerber_file_type, nullptr), 0) << name;
    }
};

TEST_F(RealProject, ASavedProjectOpensWithItsLayersAndTextSettings) {
    ASSERT_NE(real_boardcore(), nullptr) << "boardcore.so lacks a project entry";
    read_gerber("mixtape.gtl");
    read_gerber("mixtape.gbl");
    layer_para_ex p;
    while (core._getLayerParaEx(work_handle, &p) != 0) {
    }
    // Colours of the user's choice, kept by the project.
    uint32_t colour = 0x102030;
    while (core._getLayerParaEx(work_handle, &p) != 0) {
        p.colour = colour += 0x010101;
        core._setLayerParaEx(work_handle, &p);
    }
    const std::vector<layer_state> before = board();
    ASSERT_GE(before.size(), 2u);
    const add_text_values typed{u"2.5", u"0.3", 2, 1, u"DOVA 板"};
    AddTextSettings().create() = typed;

    choose(in_folder("p"));
    run(save_project_as_command);
    ASSERT_TRUE(fs::exists(in_folder("p.dova")));
    EXPECT_EQ(boxes.shown.back(), "owned OK: SAVED!");

    run(new_project_command);
    EXPECT_TRUE(board().empty());
    EXPECT_TRUE(project.empty());
    AddTextSettings().create() = add_text_values{};

    choose(in_folder("p.dova"));
    run(open_project_command);
    EXPECT_EQ(board(), before);
    EXPECT_EQ(AddTextSettings().values(), typed);
    EXPECT_EQ(project, in_folder("p.dova"));
    EXPECT_EQ(core._pcb_modify(work_handle, 0), 0);
}

TEST_F(RealProject, AProjectWithoutTextSettingsLeavesThem) {
    ASSERT_NE(real_boardcore(), nullptr) << "boardcore.so lacks a project entry";
    read_gerber("mixtape.gtl");
    const std::vector<layer_state> before = board();
    choose(in_folder("plain"));
    run(save_project_as_command);
    const add_text_values typed{u"1", u"2", 0, 0, u"kept"};
    AddTextSettings().create() = typed;
    choose(in_folder("plain.dova"));
    run(open_project_command);
    EXPECT_EQ(AddTextSettings().values(), typed);
    EXPECT_EQ(board(), before);
}

TEST_F(RealProject, ATruncatedProjectIsReportedAndSaveAsksForAName) {
    ASSERT_NE(real_boardcore(), nullptr) << "boardcore.so lacks a project entry";
    read_gerber("mixtape.gtl");
    choose(in_folder("whole"));
    run(save_project_as_command);
    std::string bytes;
    {
        std::ifstream in(in_folder("whole.dova"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(in_folder("cut.dova"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    boxes.shown.clear();
    choose(in_folder("cut.dova"));
    run(open_project_command);
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"owned error: Cannot read project\n" + in_folder("cut.dova")});
    EXPECT_TRUE(board().empty());
    EXPECT_TRUE(project.empty());
    // Work done after it is saved under a new name, never over the file.
    read_gerber("mixtape.gtl");
    cancel_dialog();
    run(save_project_command);
    EXPECT_EQ(dialogs.asked.back().substr(0, 9), "Save dova");
    // The damaged file is as it was.
    std::ifstream in(in_folder("cut.dova"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}).size(), bytes.size() / 2);
}

// Save As into a folder that cannot be written: the popup, and the project
// keeps its name (and so the window its title) and stays modified. Root
// writes into a read-only folder anyway; for root a folder that does not
// exist makes the save fail the same way.
TEST_F(RealProject, AFailedSaveAsKeepsNameTitleAndModifiedState) {
    ASSERT_NE(real_boardcore(), nullptr) << "boardcore.so lacks a project entry";
    const BoardcoreExportTable& core = *real_boardcore();
    read_gerber("mixtape.gtl");
    choose(in_folder("named"));
    run(save_project_as_command);
    ASSERT_EQ(project, in_folder("named.dova"));
    ASSERT_EQ(core._pcb_modify(work_handle, 0), 0);
    core._pcb_modify(work_handle, 2);  // changed since the save

    fs::path locked = folder.path() / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    if (std::ofstream(locked / "probe").good()) {
        fs::remove(locked / "probe");
        locked /= "missing";
    }
    expect_popup("project_save_failed");
    choose((locked / "other").string());
    run(save_project_as_command);
    fs::permissions(folder.path() / "locked", fs::perms::owner_all);
    EXPECT_EQ(popups, std::vector<std::string>{"error: file error!"});
    EXPECT_FALSE(fs::exists(locked / "other.dova"));
    EXPECT_EQ(project, in_folder("named.dova"));
    EXPECT_NE(core._pcb_modify(work_handle, 0), 0);
}

}  // namespace
