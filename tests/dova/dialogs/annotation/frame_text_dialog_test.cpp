// The frame and text dialog offscreen: what a first opening keeps, the text
// block rebuilt from template, own texts and placeholders, the keyboard,
// and which way of closing runs the generator (on a recording boardcore).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <fstream>
#include <string>
#include <vector>

#include "dialogs/annotation/frame_text_dialog.h"
#include "dialogs/annotation/text_template_settings.h"
#include "test_support.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

using dova::test::click;
using namespace dova::dialogs::annotation;
using dlg = c_dlg_addtext_ex;

// The board the recording core reports, and the elements it was handed.
struct recorded_calls {
    // Counts border elements; the text block is recorded separately in block_names.
    int adds = 0;
    std::vector<std::string> block_names;
};
// The recording functions are plain functions without access to the fixture, so their results live
// at file scope. SetUp clears them, otherwise one test's counts would carry into the next.
recorded_calls calls;

bool empty_board = false;
// Fills four doubles, a lower corner and then an upper one. The empty board is told by an inverted
// box: the second corner (-1, -1) lies below the first (1, 1).
void board_extents(void*, double* out) {
    const double box[4] = {1.0, 1.0, 3.0, 2.0};
    const double nothing[4] = {1.0, 1.0, -1.0, -1.0};
    std::copy(empty_board ? nothing : box, (empty_board ? nothing : box) + 4, out);
}
void record_add(void*, int32_t, const geo_point*, int32_t, int32_t, int32_t) { ++calls.adds; }
// Stores its own copy of the text, so the record stays valid after the caller's buffer is gone,
// and hands the same pointer back.
const char* record_block_name(void*, const char* name) {
    calls.block_names.emplace_back(name);
    return name;
}

class FrameTextDialog : public ::testing::Test {
protected:
    void SetUp() override {
        calls = {};
        empty_board = false;
        // A file holding one empty line exists but has no keys, so a value later found through
        // kept() was written by the dialog, apart from getuserid below.
        std::ofstream(folder.path() / "env_dova.ini").put('\n');
        env.Load(folder.path() / "env_dova.ini");
        core._getPCBDrawLayRect = &board_extents;
        core._EDIT_bmp_gbr_add = &record_add;
        core._give_text_add_ontxtlay = &record_block_name;
        // Seven texts fill the boxes alternately from two id rows: 1040, 1050, 1041, 1051, 1042,
        // 1052, 1043. The seventh text (index 6) is therefore at 1043.
        set.own_texts = {u"one", u"two", u"three", u"four", u"five", u"six", u"seven"};
        set.template_names = {u"Plain", u"Part"};
        set.template_texts = {u"Job", u"P/N $$P/N\r\nRef $$Ref"};
        // Index 1 selects the second template, "Part", so the placeholders are exercised by each
        // test that keeps this set.
        env.WriteInt(frame_text_section, "getuserid", 1);
    }
    // The dialog gets pointers to core, env and set, not copies. Tests therefore change set before
    // calling this when the opening itself should see the change, and the returned dialog must be
    // destroyed before the fixture.
    std::unique_ptr<dlg> open() {
        frame_text_links l;
        l.text.core = &core;
        l.text.env = &env;
        l.text.faces = [] { return std::vector<std::u16string>{}; };
        l.text.lookup = [](std::u16string_view, std::u16string_view, std::u16string_view d) {
            // The third argument is the fallback text, so the dialog shows its built-in wording
            // and needs no language file.
            return std::u16string(d);
        };
        l.templates = &set;
        l.template_file = folder.path() / "text_add_conf2.addbn";
        auto d = std::make_unique<dlg>(std::move(l));
        d->show();
        QApplication::processEvents();
        return d;
    }
    // Gives nullopt for a key that was never written, which differs from a key stored as empty.
    std::optional<std::string> kept(const char* key) const { return env.Lookup(frame_text_section, key); }
    static QString block(dlg& d) { return d.text_block().toPlainText(); }

    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni env;
    BoardcoreExportTable core{};
    TextTemplateSet set;
};

TEST_F(FrameTextDialog, AFirstOpeningShowsAndWritesEveryDefault) {
    auto d = open();
    struct field {
        int id;
        const char* key;
        const char* value;
    } const fields[] = {
        {dlg::id_length, "s1", "300"},       {dlg::id_adjustment, "s2", "+100"}, {dlg::id_width, "s3", "300"},
        {dlg::id_corner, "s4", "20"},        {dlg::id_thickness, "s5", "0.3"},   {dlg::id_breaks_x, "s6", "3"},
        {dlg::id_breaks_y, "s7", "3"},       {dlg::id_gap, "s8", "2"},           {dlg::id_height, "s9", "0.2"},
        {dlg::id_stroke, "s10", "0.06"},     {dlg::id_part_number, "ss11", "PN-0001"},
        {dlg::id_reference, "ss12", "REF-0001"},
    };
    // Each default is checked twice, in the field and in the settings, because the opening must
    // write what it shows.
    for (const field& f : fields) {
        SCOPED_TRACE(f.key);
        EXPECT_EQ(d->text(f.id), QString::fromLatin1(f.value));
        EXPECT_EQ(kept(f.key), f.value);
    }
    EXPECT_TRUE(d->checked(dlg::id_full));
    EXPECT_TRUE(d->checked(dlg::id_bottom_left));
    EXPECT_FALSE(d->checked(dlg::id_centre_lines));
    const std::string folder_text = FrameFolder().string();
    EXPECT_EQ(d->text(dlg::id_folder).toStdString(), folder_text);
    for (const char* key : {"add_centerline", "add_angleline", "getfontid", "m_font_empty"})
        EXPECT_EQ(kept(key), "0") << key;
    EXPECT_EQ(kept("outlinefileid"), "-1") << "no frame file chosen";
    EXPECT_EQ(kept("state"), "1");
    EXPECT_EQ(kept("setp"), "1");
    EXPECT_EQ(kept("getuserid"), "1");
    EXPECT_EQ(kept("folder"), folder_text);
    // All twenty flags are written, although only seven own texts exist here.
    for (int k = 0; k < 20; ++k) EXPECT_EQ(kept(("sen" + std::to_string(k)).c_str()), "0") << k;

    // The boxes of the seven own texts show, in the row-by-row order; the
    // rest stay hidden.
    EXPECT_TRUE(d->item(1040)->isVisible());
    EXPECT_EQ(d->text(1050), QStringLiteral("two"));
    EXPECT_EQ(d->text(1043), QStringLiteral("seven"));
    EXPECT_FALSE(d->item(1053)->isVisible());
    EXPECT_EQ(d->combo(dlg::id_font).itemText(0), QStringLiteral("DOVA Line"));
    // Only the $$ names are replaced: "P/N $$P/N" keeps its leading label and becomes "P/N
    // PN-0001". The template's \r\n reads back from the widget as \n.
    EXPECT_EQ(block(*d), QStringLiteral("P/N PN-0001\nRef REF-0001"));
    dova::test::save_screenshot(*d, "frame_text_dialog");
}

TEST_F(FrameTextDialog, TypingAPartNumberRebuildsTheBlockAtEachKey) {
    auto d = open();
    // This hand-typed text must be gone after the next key in the part number field, since the
    // block is rebuilt from the template and not edited in place.
    d->text_block().setPlainText(QStringLiteral("typed by the user"));
    QLineEdit* part = qobject_cast<QLineEdit*>(d->item(dlg::id_part_number));
    part->setFocus();
    // Puts the cursor behind the text without selecting it, so the typed letters are appended to
    // PN-0001 and do not replace it.
    part->end(false);
    QTest::keyClick(part, 'A');
    EXPECT_EQ(block(*d), QStringLiteral("P/N PN-0001A\nRef REF-0001"));
    QTest::keyClick(part, 'B');
    EXPECT_EQ(block(*d), QStringLiteral("P/N PN-0001AB\nRef REF-0001"));
    EXPECT_EQ(kept("ss11"), "PN-0001AB");
}

TEST_F(FrameTextDialog, SixTickedOwnTextsMakeTwoLines) {
    auto d = open();
    // A short text leaves most of its wide box outside the button's hit area.
    auto tick = [&d](int id) { qobject_cast<QAbstractButton*>(d->item(id))->click(); };
    // The ids follow the box order, so these five ticks are texts one to five. They share one line
    // under the template, separated by two spaces.
    for (int id : {1040, 1050, 1041, 1051, 1042}) tick(id);
    EXPECT_EQ(block(*d), QStringLiteral("P/N PN-0001\nRef REF-0001\none  two  three  four  five"));
    // The line break comes after five ticked texts, not after a fixed box: text six stays
    // unticked, yet seven starts the new line. The flags follow the text's index, so sen6 is set
    // and sen5 is not.
    tick(1043);  // the seventh text: the sixth ticked
    EXPECT_EQ(block(*d), QStringLiteral("P/N PN-0001\nRef REF-0001\none  two  three  four  five\nseven"));
    EXPECT_EQ(kept("sen6"), "1");
    EXPECT_EQ(kept("sen5"), "0");
}

TEST_F(FrameTextDialog, EnterMakesALineInTheBlockAndNothingElsewhere) {
    auto d = open();
    d->text_block().setFocus();
    // Without this the new line would go in wherever the cursor stands, and the expected text has
    // it at the end.
    d->text_block().moveCursor(QTextCursor::End);
    QTest::keyClick(&d->text_block(), Qt::Key_Return);
    EXPECT_EQ(block(*d), QStringLiteral("P/N PN-0001\nRef REF-0001\n"));
    QWidget* length = d->item(dlg::id_length);
    length->setFocus();
    // None of these keys may close the dialog from a single-line field. A result still at 0
    // together with a visible window shows that neither OK nor Cancel was taken.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(length, key);
    QTest::keyClick(&d->text_block(), Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->result(), 0);
    EXPECT_EQ(calls.adds, 0);
}

TEST_F(FrameTextDialog, CancelRunsNothingAndOkRunsTheGenerator) {
    {
        // The inner scope destroys the cancelled dialog before the second one opens. Its calls are
        // checked to be none, so the counts after OK belong to OK alone.
        auto d = open();
        click(*d, 2);
        EXPECT_EQ(d->result(), 2);
        EXPECT_EQ(calls.adds, 0);
        EXPECT_TRUE(calls.block_names.empty());
    }
    auto d = open();
    click(*d, 1);
    EXPECT_EQ(d->result(), 1);
    // One full border (rounded by the corner field's 20) and the block named.
    EXPECT_EQ(calls.adds, 1);
    // The core is handed \r\n line ends, while the widget's plain text has \n.
    EXPECT_EQ(calls.block_names, std::vector<std::string>{"P/N PN-0001\r\nRef REF-0001"});
}

TEST_F(FrameTextDialog, AMissingTemplateFileIsToldAndTheDialogStillWorks) {
    // An empty set stands for a template file that could not be read; it has to be in place before
    // open(), as the dialog reads it while opening.
    set = TextTemplateSet{};
    dova::test::scripted_box box;
    box.expect(ui::id_ok);
    // The scripted box must be installed before open(), because the message appears during the
    // opening and needs an answer there.
    const ui::scoped_message_box scoped(box);
    auto d = open();
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_EQ(box.texts[0], QStringLiteral("read error ?"));
    EXPECT_EQ(d->combo(dlg::id_templates).count(), 0);
    EXPECT_FALSE(d->item(1040)->isVisible());
    d->set_text(dlg::id_part_number, QStringLiteral("X"));
    // With no template to build from, the typed text is what reaches the core. It is set after the
    // part number, since changing that field can rebuild the block.
    d->text_block().setPlainText(QStringLiteral("own words"));
    click(*d, 1);
    EXPECT_EQ(d->result(), 1);
    EXPECT_EQ(calls.adds, 1);
    EXPECT_EQ(calls.block_names, std::vector<std::string>{"own words"});
    EXPECT_EQ(kept("ss11"), "X");
}

TEST_F(FrameTextDialog, AnEmptyBoardGetsNothing) {
    empty_board = true;
    auto d = open();
    click(*d, 1);
    // OK still closes the dialog with its normal result; the empty board only keeps the border and
    // the text from being added.
    EXPECT_EQ(d->result(), 1);
    EXPECT_EQ(calls.adds, 0);
    EXPECT_TRUE(calls.block_names.empty());
    EXPECT_EQ(env.Lookup("CDialog_form_addsideline", "b"), std::nullopt) << "no line settings kept";
}

TEST_F(FrameTextDialog, SettingsRunTheTemplateDialogAndTheBoxesShowItsTexts) {
    auto d = open();
    // The template settings remove the first own text.
    ui::dialogs().add(c_dlg_addtext_ex2::template_id, [this](QWidget*) {
        set.own_texts.erase(set.own_texts.begin());
        return int(ui::id_ok);
    });
    click(*d, dlg::id_settings);
    // Replaces the handler with an empty one, because the lambda holds a pointer to this fixture
    // and must not be called after the test ends.
    ui::dialogs().add(c_dlg_addtext_ex2::template_id, {});
    EXPECT_EQ(d->text(1040), QStringLiteral("two"));
    // The texts moved up by one: "seven" went from index 6 to index 5, whose box is 1052.
    EXPECT_EQ(d->text(1052), QStringLiteral("seven"));
    // The seventh box keeps its text until the dialog opens again.
    EXPECT_TRUE(d->item(1043)->isVisible());
    EXPECT_EQ(d->text(1043), QStringLiteral("seven"));
}

}  // namespace
