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
    for (const char* board : {"core", "8bit-mixtape", "usbvil"}) {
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
    EXPECT_EQ(files, 28);
}

}  // namespace
