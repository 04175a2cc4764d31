/*
 * Checks how program settings are loaded, corrected and saved. Each start builds fresh objects
 * over the same two folders, as a new process would, so state passes from one start to the next
 * only through files. A start without the marker file fslan.bn picks the language from the locale
 * and writes the defaults. Out-of-range values are corrected in memory, and only some corrections
 * reach the file, so tests compare the loaded value and the stored text separately.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "dialogs/layers/layer_type_table.h"
#include "fs/fs.h"
#include "services/gbk_text.h"
#include "services/main_settings.h"
#include "services/settings_files.h"
#include "test_support.h"

namespace fs = std::filesystem;
using dova::platform::read_file;
using dova::platform::save_file_atomically;

namespace {

// A program folder with no language files and a user-files folder apart.
class MainSettings : public testing::Test {
protected:
    // Declared first because the paths below are built from it in declaration order.
    dova::platform::temp_folder root = dova::test::make_test_folder();
    fs::path program = root.path() / "bin";
    fs::path user = root.path() / "home";
    fs::path env_path = user / "userfiles" / "env_dova.ini";
    fs::path layer_path = user / "userfiles" / "lay_type.ini";

    // Only the program folder is made; the user folder is left out so that a first start has to
    // create it.
    void SetUp() override { fs::create_directories(program); }

    // One start: fresh objects over the folders, as a new process has.
    main_settings start(std::string_view locale = "", layer_type_table* layers_out = nullptr) {
        settings_files files({program, user});
        layer_type_table layers;
        main_settings settings;
        // Googletest allows one stdout capture at a time, so a test must not call start() while it
        // is capturing itself.
        testing::internal::CaptureStdout();  // files missing at first are traced
        CIni layer_ini;
        // Set before loading, since the folder for the layer file may not exist when the first
        // defaults are saved.
        layer_ini.SetMakeFolderOnSave(true);
        layer_ini.Load(layer_path);
        LoadMainSettings(settings, files, layer_ini, layers, locale);
        testing::internal::GetCapturedStdout();
        if (layers_out) *layers_out = layers;
        return settings;
    }

    // A start over a settings file holding these DOVA_MAIN lines (and the marker).
    main_settings start_with(const std::string& main_lines) {
        // The file is replaced whole, so repeated calls in a loop do not inherit the settings of
        // the row before. The marker makes this a later start, on which the locale no longer picks
        // the language.
        fs::create_directories(env_path.parent_path());
        EXPECT_TRUE(save_file_atomically(env_path, "[DOVA_MAIN]\r\n" + main_lines));
        EXPECT_TRUE(save_file_atomically(user / "fslan.bn", ""));
        return start();
    }

    // Reads the file through a store of its own and uses Lookup, which writes nothing back; a
    // typed read would store a default and alter what is being checked.
    std::optional<std::string> stored(std::string_view section, std::string_view key) {
        CIni file;
        EXPECT_TRUE(file.Load(env_path));
        return file.Lookup(section, key);
    }
};

TEST_F(MainSettings, FirstStartWritesEveryDefaultAndTheMarker) {
    layer_type_table layers;
    const main_settings s = start("zh_TW.UTF-8", &layers);
    EXPECT_EQ(s.language, 2);
    EXPECT_TRUE(fs::exists(user / "fslan.bn"));
    EXPECT_EQ(s.DisplayUnitFactor, 25.4);

    const auto golden = read_file(fs::path(DOVA_SERVICES_GOLDEN_DIR) / "env_dova_first_start.ini");
    ASSERT_TRUE(golden);
    // Compares the whole file, so any new setting or changed default needs the golden file updated
    // too.
    EXPECT_EQ(read_file(env_path), golden);

    ASSERT_EQ(layers.rows.size(), 11u);
    CIni layer_file;
    ASSERT_TRUE(layer_file.Load(layer_path));
    EXPECT_EQ(layer_file.Lookup("LAYER_TYPE_STRINGALL", "SHOWTYPENAME"), "1");
    EXPECT_EQ(layer_file.Lookup("LAYER_TYPE_STRING1", "COLOR"), "16711808");
    EXPECT_EQ(layer_file.Lookup("LAYER_TYPE_STRING11", "COLORREF"), "747011");

    // Traditional Chinese: the full names went to the user's taiwan.ini.
    CIni_utf8 language;
    // The language file is UTF-16, so section names and expected values are widened from GBK
    // before they are compared.
    ASSERT_TRUE(language.Load(user / "Language" / "taiwan.ini"));
    for (int n = 1; n <= 11; ++n)
        EXPECT_EQ(language.Lookup(GbkToWide("LAYER_TYPE_STRING" + std::to_string(n)), u"FULL_NAME"),
                  GbkToWide(builtin_layer_type(n).full_name));

    // A second start keeps what the file then holds, whatever the locale.
    CIni env;
    ASSERT_TRUE(env.Load(env_path));
    ASSERT_TRUE(env.WriteInt("DOVA_MAIN", "language", 0));
    // The locale alone would give 2, so 0 shows that the stored language wins.
    EXPECT_EQ(start("zh_TW.UTF-8").language, 0);
    EXPECT_EQ(stored("DOVA_MAIN", "language"), "0");
}

TEST(FirstRunLanguage, FromTheLocaleEnvironment) {
    // A null entry means the variable is unset. LC_ALL goes before LC_MESSAGES and that before
    // LANG, and an empty value counts as unset: with "" and zh_CN.UTF-8 the result is 1, although
    // LANG says en_US.
    struct row { const char* lc_all; const char* lc_messages; const char* lang; int language; };
    const row rows[] = {
        {nullptr, nullptr, "zh_TW.UTF-8", 2}, {nullptr, nullptr, "zh_CN.GBK", 1},
        {"C", nullptr, "zh_CN.UTF-8", 0},     {nullptr, nullptr, nullptr, 0},
        {"", "zh_CN.UTF-8", "en_US.UTF-8", 1}, {nullptr, nullptr, "zh_TW", 2},
        {nullptr, nullptr, "zh_HK.UTF-8", 0}, {nullptr, nullptr, "en_US.UTF-8", 0},
    };
    const std::array<const char*, 3> names{"LC_ALL", "LC_MESSAGES", "LANG"};
    std::array<std::optional<std::string>, 3> saved;
    // Copied into strings, because a pointer from getenv may become invalid once setenv changes
    // the variable.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (const char* v = std::getenv(names[i])) saved[i] = v;
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.lc_all ? r.lc_all : "-") + " " + (r.lc_messages ? r.lc_messages : "-") + " " +
                     (r.lang ? r.lang : "-"));
        const std::array<const char*, 3> values{r.lc_all, r.lc_messages, r.lang};
        for (std::size_t i = 0; i < names.size(); ++i)
            values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
        // A non-fatal check, so a failing row still reaches the loop that restores the
        // environment.
        EXPECT_EQ(first_run_language(system_locale_name()), r.language);
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        saved[i] ? setenv(names[i], saved[i]->c_str(), 1) : unsetenv(names[i]);
}

TEST_F(MainSettings, StoredValuesAreFixedAsTheirRangesSay) {
    {
        const main_settings s = start_with("UNIT=7\r\n");
        EXPECT_EQ(s.UNIT, 0);
        EXPECT_EQ(s.DisplayUnitFactor, 1.0);
        // Unlike the settings further down, a corrected UNIT is also written back to the file.
        EXPECT_EQ(stored("DOVA_MAIN", "UNIT"), "0");
    }
    struct unit_row { const char* stored; double factor; };
    // "abc" reads as 0 and so takes the factor of unit 0, not the default unit.
    for (const unit_row r : {unit_row{"0", 1.0}, {"1", 1000.0}, {"2", 25.4}, {"-1", 1.0}, {"abc", 1.0}})
        EXPECT_EQ(start_with(std::string("UNIT=") + r.stored + "\r\n").DisplayUnitFactor, r.factor) << r.stored;
    {
        const main_settings s = start_with("img_dpi=700\r\n");
        // 700 becomes 600 in memory while the file keeps 700; 2800 is accepted as it stands.
        EXPECT_EQ(s.img_dpi, 600);
        EXPECT_EQ(stored("DOVA_MAIN", "img_dpi"), "700");
        EXPECT_EQ(start_with("img_dpi=2800\r\n").img_dpi, 2800);
    }
    struct grid_row { const char* stored; double grid; };
    // Values close to 1 snap to exactly 1.0, while 2 and 0 fall back to 0.3937007874015748. The
    // stored text stays as it was.
    for (const grid_row r : {grid_row{"0.9995", 1.0}, {"1.001", 1.0}, {"2", 0.3937007874015748}, {"0", 0.3937007874015748}}) {
        EXPECT_EQ(start_with(std::string("img_grid=") + r.stored + "\r\n").img_grid, r.grid) << r.stored;
        EXPECT_EQ(stored("DOVA_MAIN", "img_grid"), r.stored);
    }
    struct panel_row { int stored; int width; };
    // The width is clamped to 100 through 1000: 50 gives 100, 5000 gives 1000, and 230 passes
    // unchanged.
    for (const panel_row r : {panel_row{50, 100}, {5000, 1000}, {230, 230}}) {
        EXPECT_EQ(start_with("gm_VIEW_SHAPEHEIGHT=" + std::to_string(r.stored) + "\r\n").gm_VIEW_SHAPEHEIGHT, r.width);
        EXPECT_EQ(stored("DOVA_MAIN", "gm_VIEW_SHAPEHEIGHT"), std::to_string(r.stored));
    }
    {
        fs::create_directories(env_path.parent_path());
        ASSERT_TRUE(save_file_atomically(env_path, "[AAA_DOVA]\r\nMAINBCOLORG=0\r\nMAINBCOLORR=7\r\n"));
        const main_settings s = start();
        // A stored green of 0 is replaced by 218, red keeps its 7, and blue, absent from the file,
        // takes its default 220.
        EXPECT_EQ(s.MAINBCOLORG, 218);
        EXPECT_EQ(s.MAINBCOLORR, 7);
        EXPECT_EQ(s.MAINBCOLORB, 220);
    }
    EXPECT_EQ(start_with("pol_ofset_type=2\r\n").pol_ofset_type, 0);
    EXPECT_EQ(stored("DOVA_MAIN", "pol_ofset_type"), "2");
}

TEST(CutGbkText, KeepsWholeCharacters) {
    const std::string hanzi = WideToGbk(u"层");  // two bytes
    // The bytes column is the length expected to remain under the limit of 64. 63 letters plus a
    // two-byte character make 65, and cutting at 64 would split the character, so 63 remain; with
    // 62 letters the total is exactly 64 and all of it stays.
    struct row { const char* name; std::string text; std::size_t bytes; };
    const row rows[] = {
        {"80 ASCII", std::string(80, 'P'), 64},
        {"63 ASCII + hanzi", std::string(63, 'P') + hanzi, 63},
        {"62 ASCII + hanzi", std::string(62, 'P') + hanzi, 64},
        {"32 hanzi + 1", [&] { std::string s; for (int i = 0; i < 33; ++i) s += hanzi; return s; }(), 64},
        {"lone lead byte at the end", std::string(10, 'P') + "\xb2", 11},
        {"short", "PADS", 4},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string cut = cut_gbk_text(r.text, max_pad_layer_name_bytes);
        EXPECT_EQ(cut, r.text.substr(0, r.bytes));
    }
}

TEST_F(MainSettings, PadLayerNamesAreCutOnLoad) {
    const std::string hanzi = WideToGbk(u"层");
    EXPECT_EQ(start_with("PADS_layname=" + std::string(80, 'P') + "\r\n").PADS_layname, std::string(64, 'P'));
    EXPECT_EQ(start_with("Ready_layname=" + std::string(63, 'R') + hanzi + "\r\n").Ready_layname,
              std::string(63, 'R'));
}

TEST_F(MainSettings, SaveWritesOnceAndCallsBothHooks) {
    main_settings s = start();
    CIni env;
    ASSERT_TRUE(env.Load(env_path));
    int writes = 0;
    std::string written;
    // Keeps the bytes in memory and reports success, so the file on disk stays as the first start
    // left it until the test writes it below.
    env.SetWriter([&](const fs::path&, std::string_view bytes) {
        ++writes;
        written = bytes;
        return true;
    });
    int unit_updates = 0;
    std::vector<int> handed;
    s.update_unit_button = [&] { ++unit_updates; };
    s.give_pol_ofst_tp = [&](int type) { handed.push_back(type); };
    // An invalid unit is corrected during the save, in the object as well as in the output: 9
    // becomes 0 and the factor becomes 1.0.
    s.UNIT = 9;
    // Loading would turn a 2 into 0, but saving passes it on unchanged to both the hook and the
    // file.
    s.pol_ofset_type = 2;
    s.grid_step_x = 0.025;
    s.PADS_layname = "FOUND";
    s.EnvColorTable.entries[7] = 111;
    s.EnvColorTable.entries[8] = 222;
    SaveMainSettings(s, env);
    // One write for all settings: saving each value separately would raise this count.
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(unit_updates, 1);
    EXPECT_EQ(handed, std::vector<int>{2});
    EXPECT_EQ(s.UNIT, 0);
    EXPECT_EQ(s.DisplayUnitFactor, 1.0);

    const auto sections = dova::services::parse_ini_text<std::string>(written);
    const auto& main = sections.at("DOVA_MAIN");
    EXPECT_EQ(main.at("UNIT"), "0");
    EXPECT_EQ(main.at("pol_ofset_type"), "2");
    EXPECT_EQ(main.at("grid_step_x"), "0.025");
    EXPECT_EQ(main.at("PADS_layname"), "FOUND");
    // The two colours keyed "" both hold what was written last.
    EXPECT_EQ(sections.at("DOVA_ENVcolor").at(""), "222");

    // The written file loads back to the same values.
    ASSERT_TRUE(save_file_atomically(env_path, written));
    const main_settings back = start();
    EXPECT_EQ(back.UNIT, 0);
    EXPECT_EQ(back.grid_step_x, 0.025);
    EXPECT_EQ(back.PADS_layname, "FOUND");
    // Both entries share one key, so the 111 of entry 7 is lost and both load as 222.
    EXPECT_EQ(back.EnvColorTable.entries[7], 222);
    EXPECT_EQ(back.EnvColorTable.entries[8], 222);
    EXPECT_EQ(back.EnvColorTable.entries[0], 0xFF0000);
}

TEST_F(MainSettings, DamagedSettingsFileGivesDefaults) {
    fs::create_directories(env_path.parent_path());
    // The length 38 is explicit because the text begins with a zero byte. The header has no
    // closing bracket and opens no section, so the lines after it fall into the unnamed one.
    ASSERT_TRUE(save_file_atomically(env_path, std::string("\0\xff[DOVA_MAIN\r\n=\r\nsnap_pixs=\r\nUNIT=1x\r\n", 38)));
    ASSERT_TRUE(save_file_atomically(user / "fslan.bn", ""));
    const main_settings s = start();
    EXPECT_EQ(s.snap_pixs, 60);
    // Read from DOVA_MAIN, "1x" would have given 1; the 2 is the default.
    EXPECT_EQ(s.UNIT, 2);  // the line sits in no DOVA_MAIN section
    EXPECT_EQ(s.language, 1);
}

}  // namespace
