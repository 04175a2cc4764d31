// Layer types from file names over the built-in layer-type table, and the
// boards of the fixtures against the layer types their manifests name.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

#include "dialogs/layers/layer_type_recognition.h"
#include "dialogs/layers/layer_type_table.h"
#include "test_support.h"

namespace {

layer_type_table builtin_table() {
    layer_type_table t;
    for (int n = 1; n <= layer_type_row_count; ++n) t.rows.push_back(builtin_layer_type(n));
    return t;
}

LayerTypeEntry row(int32_t code, const char* aliases, int32_t colour) {
    LayerTypeEntry r;
    r.type_code = code;
    r.alias_list = aliases;
    r.colour = colour;
    r.draw = code;  // tells the winner's draw flag apart
    return r;
}

constexpr int32_t untouched = -7;

TEST(LayerTypeRecognition, SplitsTheFileNameAfterTheLastSlashFirst) {
    struct split_case {
        const char16_t* path;
        const char16_t* name;
        const char16_t* extension;
    };
    const split_case cases[] = {
        {u"C:\\jobs\\board.gtl", u"board", u"gtl"},
        {u"/jobs/a.b/board.top.gbl", u"board.top", u"gbl"},
        {u"a/b\\c.gtl", u"b\\c", u"gtl"},  // '/' wins even with '\' after it
        {u"drill", u"drill", u"drill"},
        {u"/jobs/.gko", u"", u"gko"},
    };
    for (const split_case& c : cases) {
        const file_name_parts parts = SplitNameAndExtension(c.path);
        EXPECT_EQ(parts.name, c.name);
        EXPECT_EQ(parts.extension, c.extension);
    }
}

TEST(LayerTypeRecognition, BuiltInTableNamesFilesByTheirAliases) {
    const layer_type_table table = builtin_table();
    struct name_case {
        const char* name;
        int32_t type;
        int32_t colour;  // untouched when no row matches
    };
    const name_case cases[] = {
        {"C:\\jobs\\board.gtl", 11, 0x80FF00},
        {"/jobs/Board.GBS", 22, 0xC08000},   // case does not matter
        {"drill", 50, 0xFF80FF},             // matched as drill.drill
        {"DRL", 50, 0xFF80FF},
        {"/jobs/top_layer.art", 11, 0x80FF00},  // "TOP" stands free in the name
        {"/jobs/readme.md", 0, untouched},
        {"/jobs/board.fr4", 0, untouched},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t colour = untouched;
        int32_t draw = untouched;
        EXPECT_EQ(RecognizeLayerType(table, c.name, &colour, &draw), c.type);
        EXPECT_EQ(colour, c.colour);
        EXPECT_EQ(draw, c.type == 0 ? untouched : 1);
    }
}

TEST(LayerTypeRecognition, RowsNearerTheEndWinTiesAndAFullMatchWinsOverAll) {
    layer_type_table table;
    table.rows = {row(1, "TOP", 0x10), row(2, "SIDE", 0x20), row(3, "BOT", 0x30), row(4, "*", 0x40)};
    struct tie_case {
        const char* name;
        int32_t type;
    };
    const tie_case cases[] = {
        {"top_side.x", 2},    // both score 2: the later row is tried first and stays
        {"top_side.top", 1},  // the first row matches the extension fully
        {"bot.x", 3},
        {"other.x", 0},       // the last row's "*" is never tried
    };
    for (const tie_case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t colour = untouched;
        int32_t draw = untouched;
        EXPECT_EQ(RecognizeLayerType(table, c.name, &colour, &draw), c.type);
        EXPECT_EQ(draw, c.type == 0 ? untouched : c.type);
        EXPECT_EQ(colour, c.type == 0 ? untouched : 0x10 * c.type);
    }
    table.rows.resize(1);  // a table of one row tries none
    EXPECT_EQ(RecognizeLayerType(table, "top.top", nullptr, nullptr), 0);
}

// The layer type code of a manifest's side and type.
int32_t manifest_type(const QString& side, const QString& type) {
    static const std::map<QString, int32_t> codes{
        {"top copper", 11},        {"bottom copper", 21},      {"top silkscreen", 15}, {"bottom silkscreen", 25},
        {"top soldermask", 12},    {"bottom soldermask", 22},  {"top solderpaste", 14}, {"bottom solderpaste", 24},
        {"all outline", 60},       {"all drill", 50},
    };
    const auto found = codes.find(side + " " + type);
    return found == codes.end() ? -1 : found->second;
}

TEST(LayerTypeRecognition, FixtureBoardsGetTheTypesTheirManifestsName) {
    const layer_type_table table = builtin_table();
    // Names no alias of the table covers: the user sets their type.
    const std::map<std::string, int32_t> unnamed{{"core.MIL", 0}, {"mixtape.gml", 0}};
    int files = 0;
    // Protel extensions (core, 8bit-mixtape, usbvil) and KiCad layer names
    // in ".gbr" and ".pho" files (clockblock, mchck).
    for (const char* board : {"core", "8bit-mixtape", "usbvil", "clockblock", "mchck"}) {
        const std::filesystem::path folder = dova::test::fixture(std::string("gerber/boards/") + board);
        QFile manifest(QString::fromStdString((folder / "manifest.json").string()));
        ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
        for (const QJsonValue layer : QJsonDocument::fromJson(manifest.readAll()).object()["layers"].toArray()) {
            const QJsonObject o = layer.toObject();
            const std::string name = o["name"].toString().toStdString();
            SCOPED_TRACE(name);
            const auto exception = unnamed.find(name);
            const int32_t expected = exception != unnamed.end()
                                         ? exception->second
                                         : manifest_type(o["side"].toString(), o["type"].toString());
            EXPECT_EQ(RecognizeLayerType(table, (folder / name).string(), nullptr, nullptr), expected);
            ++files;
        }
    }
    EXPECT_EQ(files, 46);
}

// Layer names as CAD tools write them into file names, a shorter alias of
// another row standing free in them too ("Top" in "Soldermask_Top").
TEST(LayerTypeRecognition, CadToolLayerNamesGetTheirTypes) {
    const layer_type_table table = builtin_table();
    struct name_case {
        const char* name;
        int32_t type;
    };
    const name_case cases[] = {
        // KiCad, old and new layer names, Protel extensions too
        {"board-F_Cu.gbr", 11}, {"board-B_Cu.gbr", 21}, {"board-F_Mask.gbr", 12}, {"board-B_Mask.gbr", 22},
        {"board-F_SilkS.gbr", 15}, {"board-F_Silkscreen.gbr", 15}, {"board-B_Silkscreen.gbr", 25},
        {"board-F_Paste.gbr", 14}, {"board-B_Paste.gbr", 24}, {"board-Edge_Cuts.gbr", 60}, {"board-NPTH.drl", 50},
        {"board-F_Silkscreen.gto", 15}, {"board-F_Mask.gts", 12},
        // Allegro
        {"TOP.art", 11}, {"BOTTOM.art", 21}, {"Solder_Mask_Top.art", 12}, {"Solder_Mask_Bottom.art", 22},
        {"silk_screen_top.art", 15}, {"silk_screen_bottom.art", 25}, {"Paste_Top.art", 14},
        {"Paste_Bottom.art", 24}, {"OUTLINE.art", 60}, {"MinnowMax_RevA1_NCDRILL.drl", 50},
        // Altium (the fixture board's file names)
        {"PCB1_Copper_Signal_Top.gbr", 11}, {"PCB1_Copper_Signal_Bot.gbr", 21}, {"PCB1_Soldermask_Top.gbr", 12},
        {"PCB1_Soldermask_Bot.gbr", 22}, {"PCB1_Legend_Top.gbr", 15}, {"PCB1_Legend_Bot.gbr", 25},
        {"PCB1_Paste_Top.gbr", 14}, {"PCB1_Paste_Bot.gbr", 24}, {"PCB1_Profile.gbr", 60},
        {"PCB1_Board_Shape.gbr", 60}, {"PCB1_PTH_Drill.gbr", 50}, {"PCB1_NPTH_Drill.gbr", 50},
        // EasyEDA
        {"Gerber_TopLayer.GTL", 11}, {"Gerber_TopSolderMaskLayer.GTS", 12}, {"Gerber_BoardOutlineLayer.GKO", 60},
        {"Gerber_TopSilkscreenLayer", 15}, {"Gerber_BottomSolderMaskLayer", 22},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecognizeLayerType(table, c.name, nullptr, nullptr), c.type);
    }
}

TEST(LayerTypeRecognition, AmongEqualScoresTheLongerAliasWins) {
    layer_type_table table;
    table.rows = {row(1, "SOLDER_TOP", 0x10), row(2, "TOP", 0x20), row(3, "*", 0x30)};
    // Row 2 is tried first and scores 2 with "TOP"; row 1's longer alias
    // stands free in the name as well and takes it.
    EXPECT_EQ(RecognizeLayerType(table, "board_solder_top.x", nullptr, nullptr), 1);
    EXPECT_EQ(RecognizeLayerType(table, "board_top.x", nullptr, nullptr), 2);
}

}  // namespace
