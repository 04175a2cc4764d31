// QR codes drawn on a board with the QR tool of the built boardcore.so,
// selected, and read back through _si_selectobjs_qr with the decoder of the
// built qrmaker.so, both bound by name. The picture boardcore hands the
// decoder is also saved and read by zbarimg, a reader of its own.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "built_boardcore.h"
#include "common/outside_entries.h"
#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "process/process.h"

using dova::test::built_library;
namespace fs = std::filesystem;

namespace {

constexpr int32_t qr_kind = 2002;    // _EDIT_bmp_gbr_add's QR code
constexpr int32_t first_layer_mode = 10;  // _EDIT_bmp_gbr_add's mode of layer 0
constexpr int32_t add_rectangle = 2;      // _EDIT_add's rectangle
constexpr int32_t move_to_one_layer = 1006;  // _EDIT_sellecDO
constexpr char gbk_text[] = "\xD6\xD0\xCE\xC4\xB0\xE5";

template <boardcore_export E>
boardcore_export_fn<E> entry() {
    return built_library().entry<E>();
}

qrmaker_decode_fn bound_decoder = nullptr;
std::string pgm_path;  // where the next picture handed to the decoder is saved

// The bound decoder, the picture it is given saved first as a PGM (top row
// first, 1 white, 0 black).
const char* saving_decoder(int32_t* count, const uint8_t* last_row, int32_t stride, int32_t height) {
    if (!pgm_path.empty()) {
        std::string pgm = "P5\n" + std::to_string(stride) + " " + std::to_string(height) + "\n255\n";
        for (int32_t r = 0; r < height; ++r)
            for (int32_t c = 0; c < stride; ++c) pgm.push_back(last_row[-static_cast<std::ptrdiff_t>(r) * stride + c] ? '\xFF' : '\0');
        EXPECT_TRUE(dova::platform::save_file_atomically(pgm_path, pgm));
    }
    return bound_decoder(count, last_row, stride, height);
}

class QrOnTheBoard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(built_library().ok()) << "boardcore.so not bound";
        ASSERT_TRUE(qrmaker.open_in_program_folder("qrmaker.so")) << qrmaker.error();
        bound_decoder = reinterpret_cast<qrmaker_decode_fn>(qrmaker.symbol("_getqrstr"));
        ASSERT_NE(bound_decoder, nullptr);
        ASSERT_NE(work, nullptr);
        pgm_path.clear();
    }
    int32_t add_layer(const char* name) { return entry<boardcore_export::_addLayer>()(work, name, 11); }
    // The code of the text drawn over the box on the layer, as the QR tool
    // draws it: a rectangle selected, then replaced by the symbol.
    void draw_code(int32_t layer, const std::string& text, const double (&box)[4]) {
        entry<boardcore_export::_EDIT_sellectClear>()(work);
        entry<boardcore_export::_EDIT_add>()(work, layer, 0, box, 0, add_rectangle);
        entry<boardcore_export::_EDIT_sellectLayObjectAll>()(work, layer);
        entry<boardcore_export::_EDIT_bmp_gbr_add>()(work, first_layer_mode + layer,
                                                      reinterpret_cast<const geo_point*>(text.c_str()),
                                                      static_cast<int32_t>(text.size()), qr_kind, 1);
        entry<boardcore_export::_EDIT_sellectClear>()(work);
    }
    const char* read(int32_t& count, int32_t& layer, qr_decode_fn decoder = saving_decoder) {
        return entry<boardcore_export::_si_selectobjs_qr>()(work, &count, decoder, &layer);
    }
    dova::platform::dynamic_library qrmaker;
    const dova::test::built_document doc{1000, 1000};
    void* work = doc.handle();
};

TEST_F(QrOnTheBoard, DrawnCodesComeBackByteForByte) {
    const int32_t a = add_layer("qr a");
    const int32_t b = add_layer("qr b");
    draw_code(a, "abc", {0, 0, 0.5, 0.5});
    draw_code(b, gbk_text, {1, 0, 1.6, 0.6});
    const dova::platform::temp_folder folder;
    struct row {
        const char* name;
        int32_t layer;
        std::string text;
    };
    const row rows[] = {{"abc", a, "abc"}, {"code page 936 text", b, gbk_text}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        entry<boardcore_export::_EDIT_sellectClear>()(work);
        entry<boardcore_export::_EDIT_sellectLayObjectAll>()(work, r.layer);
        pgm_path = (folder.path() / "handed.pgm").string();
        int32_t count = -3, layer = -3;
        const char* text = read(count, layer);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), r.text);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(layer, r.layer);
    }
    // zbarimg reads the picture boardcore handed over for the last code as
    // the same text (it reports code page 936 bytes as UTF-8).
    entry<boardcore_export::_EDIT_sellectClear>()(work);
    entry<boardcore_export::_EDIT_sellectLayObjectAll>()(work, a);
    int32_t count = 0, layer = 0;
    ASSERT_NE(read(count, layer), nullptr);
    dova::platform::process_options o;
    o.capture_output = true;
    const dova::platform::process_result z =
        dova::platform::run_program("zbarimg", {"--raw", "-q", pgm_path}, o);
    ASSERT_TRUE(z.started) << "zbarimg is missing (zbar-tools)";
    EXPECT_EQ(z.exit_code, 0) << z.output;
    // Its last line is the text; the lines before are zbar's own notes
    // (a missing system bus, say) on its error output.
    const std::string out = z.output;
    const size_t start = out.size() >= 2 ? out.rfind('\n', out.size() - 2) : std::string::npos;
    EXPECT_EQ(start == std::string::npos ? out : out.substr(start + 1), "abc\n") << out;
}

TEST_F(QrOnTheBoard, TwoCodesNoCodeAndHostileArguments) {
    const int32_t a = add_layer("two");
    const int32_t b = add_layer("moved");
    draw_code(a, "first", {0, 0, 0.5, 0.5});
    draw_code(b, "second", {1, 0, 1.5, 0.5});
    // The second code moved into the first one's layer.
    entry<boardcore_export::_EDIT_sellectLayObjectAll>()(work, b);
    const double to[] = {static_cast<double>(a), 0};
    entry<boardcore_export::_EDIT_sellecDO>()(work, move_to_one_layer, to, 0);
    entry<boardcore_export::_EDIT_sellectClear>()(work);
    entry<boardcore_export::_EDIT_sellectLayObjectAll>()(work, a);
    int32_t count = 0, layer = 0;
    const char* text = read(count, layer);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(std::string(text) == "first" || std::string(text) == "second") << text;
    EXPECT_EQ(layer, a);

    // A plain rectangle is no code.
    const int32_t c = add_layer("plain");
    entry<boardcore_export::_EDIT_sellectClear>()(work);
    const double box[] = {3, 3, 3.5, 3.5};
    entry<boardcore_export::_EDIT_add>()(work, c, 0, box, 0, add_rectangle);
    entry<boardcore_export::_EDIT_sellectLayObjectAll>()(work, c);
    count = layer = 7;
    EXPECT_EQ(read(count, layer), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(layer, -1);

    // Hostile arguments: null work, decoder and outs.
    count = layer = 7;
    EXPECT_EQ(entry<boardcore_export::_si_selectobjs_qr>()(nullptr, &count, saving_decoder, &layer), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(layer, -1);
    EXPECT_EQ(read(count, layer, nullptr), nullptr);
    EXPECT_EQ(entry<boardcore_export::_si_selectobjs_qr>()(work, nullptr, saving_decoder, nullptr), nullptr);
}

}  // namespace
