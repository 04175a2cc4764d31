// The part names from silkscreen windows offscreen over the recording fake
// boardcore, its character search scripted to three shapes, glyphscan
// stood in by a reader that answers by picture file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/parts/silk_names_dialogs.h"
#include "fake_boardcore.h"
#include "fs/fs.h"
#include "test_support.h"

namespace fs = std::filesystem;
using dova::test::fake_boardcore;

namespace {

// The row of silk in the layer list given to the size window. It is the first visible layer, so a
// search uses it without a choice being made.
constexpr int32_t silk_layer = 1;

// The search's three shapes: boardcore's array, written in place.
std::array<char_hit, 3> hits;
// Read at each search, so a test can set it to 0 to play a search that finds nothing; SetUp puts
// the 3 back.
int32_t hit_count = 3;

const char_hit_record* find_chars(void* w, int32_t layer, double size, int32_t* count) {
    // Passed on to the fake for its log only; the count it writes is replaced on the next line.
    fake_boardcore::instance().call<boardcore_export::_findChars>(w, layer, size, count);
    if (count) *count = hit_count;
    // Hands out the test's own array, so whatever the windows write into a record can be read back
    // from hits. The cast holds only while char_hit and char_hit_record share one layout. With no
    // hits the pointer is null.
    return hit_count > 0 ? reinterpret_cast<const char_hit_record*>(hits.data()) : nullptr;
}

// glyphscan's answer by picture: ac1 an R, ac3 a 7, others nothing.
const char* read_glyph(const char* path) {
    // Static because the caller receives a pointer into it, which stays valid until the next call.
    static std::string answer;
    const std::string name = fs::path(path).filename().string();
    answer = name == "ac1.bmp" ? "R" : name == "ac3.bmp" ? "7" : "";
    return answer.c_str();
}

// Two windows share one edit object: the size window starts a search, and its callback fills and
// shows the characters window. The links capture this and read the members when called, so a test
// may change the unit or the reader after SetUp.
class SilkNames : public ::testing::Test {
protected:
    void SetUp() override {
        fake.reset();
        dova::test::fill_boardcore_table(core);
        // Must come after the table is filled, which would otherwise put the fake's own entry
        // back.
        core._findChars = find_chars;
        hits = {};
        hit_count = 3;
        // Shape i covers x from i to i + 0.05 and y from 0.5 to 0.58, the size the tests type, and
        // occurs i + 1 times. The distinct values show which shape a row or a call belongs to.
        for (int i = 0; i < 3; ++i) {
            hits[static_cast<size_t>(i)].x1 = i;
            hits[static_cast<size_t>(i)].y1 = 0.5;
            hits[static_cast<size_t>(i)].x2 = i + 0.05;
            hits[static_cast<size_t>(i)].y2 = 0.58;
            hits[static_cast<size_t>(i)].count = i + 1;
        }
        settings.Load(folder.path() / "env_dova.ini");
        fs::create_directories(pictures());
        // A picture as the search writes them: white on black, 8 bits.
        QImage picture(38, 38, QImage::Format_Indexed8);
        picture.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        picture.fill(0);
        for (int y = 8; y < 30; ++y)
            for (int x = 15; x < 22; ++x) picture.setPixel(x, y, 1);
        // The pictures count from 1 and the shapes from 0, so ac1.bmp belongs to hits[0] and
        // ac3.bmp to hits[2].
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(picture.save(QString::fromStdString((pictures() / ("ac" + std::to_string(i) + ".bmp")).string())));

        silk_names_links l;
        l.core = &core;
        l.work = [this] { return static_cast<void*>(&work); };
        l.unit_factor = [this] { return unit; };
        l.settings = &settings;
        l.redraw_board = [this] { ++redraws; };
        l.after_search = [this] { ++searches_reported; };
        l.set_mark_lines = [this](std::vector<geo_point> p) { marks = std::move(p); };
        l.glyph_reader = [this] { return reader; };
        l.pictures_folder = [this] { return pictures(); };
        // Really deletes the files, so a test can check the folder as well as the count.
        l.clear_pictures = [this] {
            ++clears;
            for (const auto& e : fs::directory_iterator(pictures())) fs::remove(e.path());
        };
        edit = std::make_shared<silk_names_edit>(std::move(l));
        chars = std::make_unique<CDialog_get_pn_from_s_cnf>(edit, text_lookup{});
        // The second visible layer, bottom, is there to show that the first visible one is chosen
        // and not the last.
        size = std::make_unique<CDialog_get_pn_from_silk>(
            edit, [] { return std::vector<silk_layer_choice>{{u"top", false}, {u"silk", true}, {u"bottom", true}}; },
            [this] {
                chars->FillTemplates();
                chars->show();
            },
            text_lookup{});
    }
    void TearDown() override { fake.reset(); }

    fs::path pictures() const { return folder.path() / "tmps"; }
    // The size window's OK with the texts typed.
    void search(const QString& w, const QString& h) {
        size->show();
        size->set_text(CDialog_get_pn_from_silk::id_width, w);
        size->set_text(CDialog_get_pn_from_silk::id_height, h);
        QTest::mouseClick(size->item(1), Qt::LeftButton);
    }
    QString cell(int row, int column) const { return chars->list().topLevelItem(row)->text(column); }
    void type_enter(const QString& text) {
        // Fetched anew each time, since the editor follows the current row; it must be open before
        // anything is typed.
        QLineEdit& e = chars->editor();
        ASSERT_TRUE(e.isVisible());
        // Typed over the selected text (QTest types ASCII only).
        e.setText(text);
        QTest::keyClick(&e, Qt::Key_Return);
    }
    int current_row() const { return chars->list().indexOfTopLevelItem(chars->list().currentItem()); }

    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable core{};
    int work = 0;
    double unit = 1.0;
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni settings;
    glyphscan_file_fn reader = read_glyph;
    int redraws = 0, searches_reported = 0, clears = 0;
    std::vector<geo_point> marks;
    std::shared_ptr<silk_names_edit> edit;
    std::unique_ptr<CDialog_get_pn_from_s_cnf> chars;
    std::unique_ptr<CDialog_get_pn_from_silk> size;
};

}  // namespace

TEST_F(SilkNames, ASearchListsTheShapesWithGlyphscansSuggestions) {
    search("0.05", "0.08");
    EXPECT_FALSE(size->isVisible());
    // The height, not the width, is passed as the size. The log prints doubles with 17 digits,
    // hence the tail of 0.08.
    EXPECT_EQ(fake.calls_named("_findChars("), std::vector<std::string>{"_findChars(ptr,1,0.080000000000000002,ptr)"});
    EXPECT_EQ(searches_reported, 1);
    ASSERT_TRUE(chars->isVisible());
    ASSERT_EQ(chars->list().topLevelItemCount(), 3);
    EXPECT_EQ(cell(0, 1), "R");
    EXPECT_EQ(cell(1, 1), "");
    EXPECT_EQ(cell(2, 1), "7");
    EXPECT_EQ(cell(2, 2), "3") << "occurrences";
    EXPECT_EQ(hits[0].first, 'R') << "the suggestion is the candidate's character";
    EXPECT_FALSE(chars->list().topLevelItem(0)->icon(0).isNull()) << "the picture is shown";
    // The characters so far applied, then the first row chosen: its box
    // marked and centred, the editor open on it.
    EXPECT_EQ(fake.count_calls("_findChars_set(ptr,1,0,"), 1);
    EXPECT_EQ(current_row(), 0);
    ASSERT_EQ(marks.size(), 8u);
    // Points 2 and 4 pick out the far edges of shape 0's box, x2 = 0.05 and y2 = 0.58.
    EXPECT_EQ(marks[2].x, 0.05);
    EXPECT_EQ(marks[4].y, 0.58);
    EXPECT_EQ(fake.count_calls("_moveLPtoMiddle(ptr,0,0.5,0.050000000000000003,0.57999999999999996)"), 1);
    EXPECT_EQ(chars->editor().text(), "R");
    // The settings keep the text as it was typed, not a converted number.
    EXPECT_EQ(settings.GetString("usr_ato_silkwh_find", "ww", ""), "0.05");
    EXPECT_EQ(settings.GetString("usr_ato_silkwh_find", "hh", ""), "0.08");
    // Saves a picture for the eye; no check depends on it.
    fs::create_directories(DOVA_SCREENSHOTS_DIR);
    chars->grab().save(QString::fromStdString((fs::path(DOVA_SCREENSHOTS_DIR) / "silk_characters_fake.png").string()));
}

TEST_F(SilkNames, EnterNamesAndMovesDownTheLastRowStaysAnEmptyTextClears) {
    search("0.05", "0.08");
    type_enter("U12");
    EXPECT_STREQ(hits[0].text, "U12");
    EXPECT_EQ(cell(0, 1), "U12");
    // One call from filling the list and one from Enter on row 0.
    EXPECT_EQ(fake.count_calls("_findChars_set(ptr,1,0,"), 2) << "filled, then row 0 applied";
    EXPECT_EQ(current_row(), 1);
    type_enter("C");
    EXPECT_EQ(current_row(), 2);
    // An empty text clears the suggestion.
    QLineEdit& e = chars->editor();
    e.clear();
    QTest::keyClick(&e, Qt::Key_Return);
    // An emptied name resets both the single character and the text, so the 7 suggested by
    // glyphscan does not survive.
    EXPECT_EQ(hits[2].first, 0);
    EXPECT_STREQ(hits[2].text, "");
    EXPECT_EQ(cell(2, 1), "");
    EXPECT_EQ(fake.count_calls("_findChars_set(ptr,1,2,"), 1);
    EXPECT_EQ(current_row(), 2) << "the last row stays";
    EXPECT_TRUE(e.isVisible());
    // Up goes back a row, the editor on it.
    QTest::keyClick(&e, Qt::Key_Up);
    EXPECT_EQ(current_row(), 1);
    EXPECT_EQ(chars->editor().text(), "C");
    // Code -5 finishes the search, which only closing the window may send; moving between rows
    // must not.
    EXPECT_EQ(fake.count_calls("_findChars_set(ptr,1,-5,"), 0) << "nothing finished yet";
}

TEST_F(SilkNames, ChineseNamesAreStoredAsCodePage936CutAtACharacter) {
    search("0.05", "0.08");
    type_enter(QString::fromUtf8("电阻"));
    // Two characters become two bytes each in code page 936, while the cell goes on showing the
    // Unicode text.
    EXPECT_EQ(std::string(hits[0].text), "\xB5\xE7\xD7\xE8");
    EXPECT_EQ(cell(0, 1), QString::fromUtf8("电阻"));
    // Eleven characters of two bytes: ten fit in 21 bytes.
    chars->list().setCurrentItem(chars->list().topLevelItem(1));
    type_enter(QString::fromUtf8("电阻电阻电阻电阻电阻电"));
    // Eleven characters need 22 bytes. Cutting at 21 would leave half of the last one, so the cut
    // goes back to 20.
    EXPECT_EQ(std::string(hits[1].text).size(), 20u);
    EXPECT_EQ(std::string(hits[1].text), std::string("\xB5\xE7\xD7\xE8") + "\xB5\xE7\xD7\xE8" + "\xB5\xE7\xD7\xE8" +
                                             "\xB5\xE7\xD7\xE8" + "\xB5\xE7\xD7\xE8");
    // The cut walks by characters, not bytes. In the second row B5 begins a pair whose other half
    // lies beyond 2 bytes, so both are dropped. If 0x80 were taken as a lead byte it would swallow
    // B5 and leave E7 alone.
    const struct {
        const char* name;
        std::string in;
        size_t max;
        std::string out;
    } cuts[] = {
        {"ascii", "ABCDEF", 4, "ABCD"},
        {"a character across the limit", "A\xB5\xE7", 2, "A"},
        {"0x80 is one byte", "\x80\xB5\xE7", 3, "\x80\xB5\xE7"},
        {"a lead byte without its partner", "AB\xB5", 5, "AB"},
    };
    for (const auto& c : cuts) EXPECT_EQ(silk_names_edit::cut_gbk(c.in, c.max), c.out) << c.name;
}

TEST_F(SilkNames, AddSendsTheTypedTextAsAGlyphInCodePage936) {
    search("0.05", "0.08");
    chars->set_text(CDialog_get_pn_from_s_cnf::id_glyph_name, QString::fromUtf8("电阻"));
    QTest::mouseClick(chars->item(CDialog_get_pn_from_s_cnf::id_add), Qt::LeftButton);
    const auto args = fake.last_args<boardcore_export::_findChars_set>();
    // Stops the test if there was no such call, because the result is dereferenced below.
    ASSERT_TRUE(args);
    EXPECT_EQ(std::get<1>(*args), silk_layer);
    // Code -6 stands where a shape's index otherwise goes and marks the call as adding a glyph.
    EXPECT_EQ(std::get<2>(*args), -6);
    EXPECT_EQ(fake.calls_named("_findChars_set(ptr,1,-6,").size(), 1u);
    // An empty text adds nothing.
    chars->set_text(CDialog_get_pn_from_s_cnf::id_glyph_name, "");
    QTest::mouseClick(chars->item(CDialog_get_pn_from_s_cnf::id_add), Qt::LeftButton);
    EXPECT_EQ(fake.count_calls("_findChars_set(ptr,1,-6,"), 1);
    // The redraw button redraws while there are shapes.
    const int before = redraws;
    QTest::mouseClick(chars->item(CDialog_get_pn_from_s_cnf::id_redraw), Qt::LeftButton);
    EXPECT_EQ(redraws, before + 1);
}

// Whichever way the window closes, the names are learned once, the marks
// emptied and the pictures removed.
TEST_F(SilkNames, EveryCloseFinishesOnce) {
    const struct {
        const char* name;
        std::function<void(CDialog_get_pn_from_s_cnf&)> close;
    } ways[] = {
        {"OK", [](CDialog_get_pn_from_s_cnf& d) { QTest::mouseClick(d.item(1), Qt::LeftButton); }},
        {"Cancel", [](CDialog_get_pn_from_s_cnf& d) { QTest::mouseClick(d.item(2), Qt::LeftButton); }},
        {"close box", [](CDialog_get_pn_from_s_cnf& d) { d.close(); }},
        {"Esc", [](CDialog_get_pn_from_s_cnf& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // The same windows serve all four passes, so the log and the counter start afresh in each.
        fake.clear_log();
        clears = 0;
        search("0.05", "0.08");
        ASSERT_TRUE(chars->isVisible());
        // The pending search is what makes the close finish; the second close further down finds
        // none and does nothing.
        ASSERT_TRUE(edit->pending());
        way.close(*chars);
        EXPECT_FALSE(chars->isVisible());
        EXPECT_EQ(fake.count_calls("_findChars_set(ptr,1,-5,"), 1);
        EXPECT_EQ(clears, 1);
        EXPECT_TRUE(fs::is_empty(pictures()));
        EXPECT_TRUE(marks.empty());
        // A second close does nothing more.
        chars->show();
        chars->close();
        EXPECT_EQ(fake.count_calls("_findChars_set(ptr,1,-5,"), 1);
        EXPECT_EQ(clears, 1);
        // The finish removed the pictures, so the next pass needs files again. These are copies of
        // the settings file, not images, which is enough because read_glyph goes by the file name
        // alone.
        for (int i = 1; i <= 3; ++i) fs::copy_file(folder.path() / "env_dova.ini", pictures() / ("ac" + std::to_string(i) + ".bmp"),
                                                   fs::copy_options::overwrite_existing);
    }
}

TEST_F(SilkNames, ADraggedBoxSetsTheSizeInTheShownUnitAClickLeavesIt) {
    unit = 25.4;  // mm
    // The size comes in inches and is shown times the unit factor: 1.2 / 25.4 becomes 1.200000.
    // The negative height comes from dragging the other way and loses its sign.
    size->SetCharSize(1.2 / 25.4, -1.8 / 25.4);
    EXPECT_EQ(size->text(CDialog_get_pn_from_silk::id_width), "1.200000");
    EXPECT_EQ(size->text(CDialog_get_pn_from_silk::id_height), "1.800000");
    // One side of zero is enough to leave both fields alone, even though the height of 0.5 would
    // do. The next call is tiny on both sides and is ignored too.
    size->SetCharSize(0, 0.5);
    size->SetCharSize(1e-8, 1e-8);
    EXPECT_EQ(size->text(CDialog_get_pn_from_silk::id_width), "1.200000");
    EXPECT_EQ(size->text(CDialog_get_pn_from_silk::id_height), "1.800000");
}

TEST_F(SilkNames, ATinySizeOrNoLayerOnlyStoresTheSizeNoShapesFinishAtOnce) {
    search("0.00001", "0.00001");
    // Without the bracket the prefix also covers _findChars_set, so neither a search nor a finish
    // was sent.
    EXPECT_EQ(fake.count_calls("_findChars"), 0);
    EXPECT_EQ(settings.GetString("usr_ato_silkwh_find", "ww", ""), "0.00001");
    EXPECT_FALSE(size->isVisible());

    size->show();  // the combo refilled: the first visible layer chosen
    auto* combo = qobject_cast<QComboBox*>(size->item(CDialog_get_pn_from_silk::id_layer));
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), silk_layer);
    // No layer chosen: OK still stores the new width but does not search.
    combo->setCurrentIndex(-1);
    size->set_text(CDialog_get_pn_from_silk::id_width, "0.05");
    QTest::mouseClick(size->item(1), Qt::LeftButton);
    EXPECT_EQ(fake.count_calls("_findChars"), 0) << "no layer";
    EXPECT_EQ(settings.GetString("usr_ato_silkwh_find", "ww", ""), "0.05");

    hit_count = 0;
    search("0.05", "0.08");
    EXPECT_EQ(fake.count_calls("_findChars("), 1);
    // With no shapes there is no window whose close could finish the search, so it is finished at
    // once and nothing stays pending.
    EXPECT_EQ(fake.count_calls("_findChars_set(ptr,1,-5,"), 1);
    EXPECT_FALSE(chars->isVisible());
    EXPECT_FALSE(edit->pending());
}

TEST_F(SilkNames, WithoutGlyphscanTheRowsHaveNoSuggestions) {
    // Takes effect although the links were made in SetUp, because they ask for the reader at each
    // use.
    reader = nullptr;
    search("0.05", "0.08");
    ASSERT_EQ(chars->list().topLevelItemCount(), 3);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(cell(r, 1), "") << r;
    type_enter("R");
    // Only the suggestions depend on the reader; the typed name still reaches the shape's record.
    EXPECT_STREQ(hits[0].text, "R") << "naming by hand still works";
}
