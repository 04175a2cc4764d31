// The QR code text dialog offscreen over the recording fake boardcore:
// reading a code from the selection (scripted), the last text file, and
// the code drawn on OK.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

#include "dialogs/annotation/qr_text_dialog.h"
#include "fake_boardcore.h"
#include "fs/fs.h"
#include "test_support.h"

namespace fs = std::filesystem;
using dova::test::fake_boardcore;

namespace {

// What the scripted read answers, and what the draws were given.
const char* read_text = nullptr;
// The layer the scripted read reports, used only while read_text is set. The dialog later passes
// this number plus 10 as the draw's mode.
int32_t read_on_layer = -1;
// Keeps the arguments of one draw. The text is copied into a string, so it can be checked after
// the dialog and its buffers are gone.
struct drawn_code {
    int32_t mode;
    std::string text;
    int32_t count, kind, polarity;
};
std::vector<drawn_code> drawn;
bool draw_adds_layer = false;

// The call is passed to the fake first so that it appears in the log the tests count. The outputs
// are then overwritten: with no read_text the answer is null, count 0 and layer -1.
const char* select_qr(void* w, int32_t* count, qr_decode_fn decoder, int32_t* layer) {
    fake_boardcore::instance().call<boardcore_export::_si_selectobjs_qr>(w, count, decoder, layer);
    *count = read_text ? 1 : 0;
    *layer = read_text ? read_on_layer : -1;
    return read_text;
}
// The parameter is typed as points, but for a QR code it carries zero-terminated text, hence the
// cast.
void draw_code(void* w, int32_t mode, const geo_point* text, int32_t count, int32_t kind, int32_t polarity) {
    drawn.push_back({mode, reinterpret_cast<const char*>(text), count, kind, polarity});
    if (draw_adds_layer) fake_boardcore::instance().work(w).layers.emplace_back("tmpLayer", 0);
}
// Never has to decode anything, since the read is scripted. It only gives the dialog a decoder
// that is not null.
const char* some_decoder(int32_t*, const uint8_t*, int32_t, int32_t) { return nullptr; }

// Writes the low byte of each unit first, as the remembered text file has it: "A" becomes 41 00.
std::string utf16le(const std::u16string& s) {
    std::string b;
    for (char16_t u : s) {
        b.push_back(static_cast<char>(u & 0xFF));
        b.push_back(static_cast<char>(u >> 8));
    }
    return b;
}

class QrTextDialog : public ::testing::Test {
protected:
    // The scripted answers and the recorded draws are globals that outlive a test, so they are
    // cleared here. The two replacements must come after the table is filled, or filling it would
    // overwrite them.
    void SetUp() override {
        fake.reset();
        dova::test::fill_boardcore_table(core);
        core._si_selectobjs_qr = select_qr;
        core._EDIT_bmp_gbr_add = draw_code;
        read_text = nullptr;
        read_on_layer = -1;
        drawn.clear();
        draw_adds_layer = false;
        fake.work(&work).layers.emplace_back("top", 0);
        positions.Load(folder.path() / "env_dova.ini");
    }
    void TearDown() override { fake.reset(); }

    // Each call makes a new dialog over the same folder, so a second open() sees the text and
    // position the first one left. The decoder is copied here and must be set beforehand, while
    // the selection is looked up whenever the dialog asks.
    std::unique_ptr<CCDialog_add_qrcode> open() {
        qr_text_links l;
        l.core = &core;
        l.work = [this] { return static_cast<void*>(&work); };
        l.decoder = decoder;
        l.polarity = [] { return 1; };
        l.has_selection = [this] { return selection; };
        l.user_files = folder.path();
        l.register_new_layers = [this] { ++registered; };
        l.update_undo_redo = [this] { ++undo_updates; };
        l.trace = [this](const std::string& t) { traces.push_back(t); };
        auto d = std::make_unique<CCDialog_add_qrcode>(
            l, [](std::u16string_view, std::u16string_view, std::u16string_view def) { return std::u16string(def); },
            &positions);
        d->show();
        return d;
    }
    fs::path last_file() const { return folder.path() / "qrcodetext.bn"; }
    // The marker tells a missing file apart from an empty one.
    std::string last_bytes() const { return dova::platform::read_file(last_file()).value_or("<none>"); }

    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable core{};
    int work = 0;
    qrmaker_decode_fn decoder = some_decoder;
    bool selection = true;
    int registered = 0, undo_updates = 0;
    std::vector<std::string> traces;
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni positions;
};

}  // namespace

TEST_F(QrTextDialog, ACodeReadIsShownAndReplacedTheLastTextKept) {
    ASSERT_TRUE(dova::platform::save_file_atomically(last_file(), utf16le(u"OLD")));
    read_text = "PN:\xD6\xD0";  // "PN:中" in code page 936
    read_on_layer = 2;
    auto d = open();
    EXPECT_EQ(d->windowTitle(), "Replace QR code");
    EXPECT_EQ(d->text(CCDialog_add_qrcode::id_text), QString::fromUtf8("PN:中"));
    // The trace holds the text as the bytes that were read, before any conversion to Unicode.
    EXPECT_EQ(traces, std::vector<std::string>{"QR GET FROM:1:PN:\xD6\xD0\r\n"});
    d->set_text(CCDialog_add_qrcode::id_text, QString::fromUtf8("PN:中2"));
    QTest::mouseClick(d->item(1), Qt::LeftButton);
    EXPECT_EQ(d->result(), 1);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].mode, 12) << "layer 2 + 10";
    // The literal is split because "\xD02" would be taken as one longer hex escape.
    EXPECT_EQ(drawn[0].text, "PN:\xD6\xD0" "2");
    EXPECT_EQ(drawn[0].count, 0);
    EXPECT_EQ(drawn[0].kind, 2002);
    EXPECT_EQ(drawn[0].polarity, 1);
    EXPECT_EQ(undo_updates, 1);
    EXPECT_EQ(last_bytes(), utf16le(u"OLD")) << "a code read is never remembered";
}

TEST_F(QrTextDialog, WithoutAReadTheLastTextIsShownRememberedAndAddedAsNew) {
    ASSERT_TRUE(dova::platform::save_file_atomically(last_file(), utf16le(u"JOB-7\r\nline 2")));
    auto d = open();
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8("二维码内容"));
    EXPECT_EQ(d->text(CCDialog_add_qrcode::id_text), "JOB-7\nline 2");
    // The selection was asked once and had no code, which is why the dialog fell back to the file.
    EXPECT_EQ(fake.count_calls("_si_selectobjs_qr("), 1);
    d->set_text(CCDialog_add_qrcode::id_text, QString::fromUtf8("新 JOB"));
    QTest::mouseClick(d->item(1), Qt::LeftButton);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].mode, 9) << "-1 + 10: new objects";
    // The draw gets the text in code page 936, where 新 is D0 C2, while the file below keeps the
    // same text as UTF-16.
    EXPECT_EQ(drawn[0].text, "\xD0\xC2 JOB");
    EXPECT_EQ(last_bytes(), utf16le(u"新 JOB"));
    EXPECT_TRUE(traces.empty());
    // Lines end in CR LF in the code and the file, as the edit writes them.
    d = open();
    d->set_text(CCDialog_add_qrcode::id_text, "A\nB");
    QTest::mouseClick(d->item(1), Qt::LeftButton);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].text, "A\r\nB");
    EXPECT_EQ(last_bytes(), utf16le(u"A\r\nB"));
}

TEST_F(QrTextDialog, EmptyTextNothingSelectedAndNoDecoder) {
    auto d = open();
    // There is neither a code nor a remembered file, so the text is empty, and OK must neither
    // draw nor create the file.
    QTest::mouseClick(d->item(1), Qt::LeftButton);
    EXPECT_EQ(d->result(), 1) << "ends with OK, so the board is redrawn";
    EXPECT_TRUE(drawn.empty());
    EXPECT_FALSE(fs::exists(last_file()));

    // Without a selection there is no box for the code: nothing drawn, the
    // text still remembered.
    selection = false;
    d = open();
    d->set_text(CCDialog_add_qrcode::id_text, "A");
    QTest::mouseClick(d->item(1), Qt::LeftButton);
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(last_bytes(), utf16le(u"A"));

    // Without qrmaker boardcore is never asked to read.
    selection = true;
    decoder = nullptr;
    // Clears the calls of the dialogs opened above, so the count covers this open() alone.
    fake.clear_log();
    d = open();
    EXPECT_EQ(fake.count_calls("_si_selectobjs_qr"), 0);
    EXPECT_EQ(d->text(CCDialog_add_qrcode::id_text), "A");
    QTest::mouseClick(d->item(2), Qt::LeftButton);
    EXPECT_EQ(d->result(), 2);
    EXPECT_TRUE(drawn.empty());
}

TEST_F(QrTextDialog, LongTextsAreCutAndTheFileReadToItsLimit) {
    auto d = open();
    d->set_text(CCDialog_add_qrcode::id_text, QString(8200, QChar('x')));
    QTest::mouseClick(d->item(1), Qt::LeftButton);
    ASSERT_EQ(drawn.size(), 1u);
    // The 8200 letters are cut to 8191, and the file gets the same cut text at two bytes a letter.
    EXPECT_EQ(drawn[0].text.size(), 8191u);
    EXPECT_EQ(last_bytes().size(), 2u * 8191u);

    // A longer file is read to 8,192 units; an odd last byte is dropped.
    ASSERT_TRUE(dova::platform::save_file_atomically(last_file(), utf16le(std::u16string(8300, u'y'))));
    d = open();
    // Reading allows one unit more than OK writes, 8192 against 8191, so a file made elsewhere can
    // show a slightly longer text.
    EXPECT_EQ(d->text(CCDialog_add_qrcode::id_text).size(), 8192);
    // Five bytes: two whole units and a lone "c", which cannot form a unit.
    ASSERT_TRUE(dova::platform::save_file_atomically(last_file(), utf16le(u"ab") + "c"));
    d = open();
    EXPECT_EQ(d->text(CCDialog_add_qrcode::id_text), "ab");
}

TEST_F(QrTextDialog, ACodeOnABoardWithoutLayersRegistersItsLayer) {
    fake.work(&work).layers.clear();
    // The fake draw now adds a layer, so the board goes from none to one during OK, and that
    // change is what calls for registering.
    draw_adds_layer = true;
    auto d = open();
    d->set_text(CCDialog_add_qrcode::id_text, "A");
    QTest::mouseClick(d->item(1), Qt::LeftButton);
    EXPECT_EQ(registered, 1);
    // On a board with layers nothing new is registered.
    d = open();
    d->set_text(CCDialog_add_qrcode::id_text, "B");
    QTest::mouseClick(d->item(1), Qt::LeftButton);
    // The first draw left its layer on the board. The second draw adds another, but the board was
    // no longer empty, so the count stays at 1.
    EXPECT_EQ(registered, 1);
}

TEST_F(QrTextDialog, TheWindowPositionRoundTrips) {
    auto d = open();
    d->move(d->pos() + QPoint(40, 30));
    const QRect placed = d->frameGeometry();
    // Closed with Cancel, which shows that the position is stored without OK as well.
    QTest::mouseClick(d->item(2), Qt::LeftButton);
    EXPECT_EQ(positions.GetInt("all_win_pos", "CCDialog_add_qrcode_L", -1), placed.left());
    d = open();
    EXPECT_EQ(d->frameGeometry(), placed);
}
