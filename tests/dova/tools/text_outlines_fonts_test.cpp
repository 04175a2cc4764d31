// Text outlines with the installed faces through Qt (offscreen), checked
// against the glyphs as the font file holds them; the face list holds one
// face, so every outline here is made with a single installed face.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <thread>

#include "services/program_texts.h"
#include "tools/text_outlines.h"
#include "ui/text_path.h"

using namespace dova::tools;

namespace {

// Qt's paths, but a machine with a single installed face: outlines must not
// need a second one.
class one_face_maker final : public M_USR_GDI_LIB::text_path_maker {
public:
    bool Build(M_USR_GDI_LIB::TextPath& path, std::u16string_view text, std::u16string_view face) const override {
        return qt.Build(path, text, face);
    }
    std::vector<std::u16string> FaceNames() const override { return {qt.FaceNames().at(0)}; }
    gdi::qt_text_path_maker qt;
};

void install() {
    static const one_face_maker maker;
    static const bool once = (RegisterTextOutlineServices(maker), true);
    (void)once;
    CurrentTextFontFace() = std::u16string(initial_text_font_face);
}

// An entry with its points copied: the service's own go with its next call.
struct outline {
    int32_t kind = 0;
    std::vector<geo_point> points;
};

std::vector<outline> outlines(std::u16string_view text, double height, bool filled) {
    install();
    const std::u16string copy(text);
    const char16_t* p = copy.c_str();
    int32_t count = 0;
    const host_primitive* e = TextOutlineService(0, height, 0.0, &p, 0, &count, filled);
    std::vector<outline> out;
    for (int32_t k = 0; e != nullptr && k < count; ++k)
        out.push_back({e[k].kind, std::vector<geo_point>(e[k].points, e[k].points + e[k].count)});
    return out;
}

geo_rect box_of(const std::vector<outline>& entries) {
    geo_rect b = geo_rect_empty;
    for (const outline& e : entries)
        for (const geo_point p : e.points) {
            b.x1 = std::min(b.x1, p.x);
            b.y1 = std::min(b.y1, p.y);
            b.x2 = std::max(b.x2, p.x);
            b.y2 = std::max(b.y2, p.y);
        }
    return b;
}

}  // namespace

TEST(TextOutlinesFonts, TheAddTextFaceDrawsWithAnInstalledFace) {
    install();
    int32_t faces = 0;
    ASSERT_NE(GetFontFaceList(faces), nullptr);
    EXPECT_EQ(faces, 1);
    const std::vector<std::u16string> installed = gdi::qt_text_path_maker().FaceNames();
    EXPECT_NE(std::find(installed.begin(), installed.end(), u"DejaVu Sans"), installed.end());
    M_USR_GDI_LIB::TextPath path;
    ASSERT_TRUE(gdi::qt_text_path_maker().Build(path, u"O", u"MS Sans Serif"));
    // The cell comes first, closed; the glyph's figures follow, each closed.
    ASSERT_GT(path.count(), 8u);
    EXPECT_EQ(path.types[0], M_USR_GDI_LIB::path_move_to);
    EXPECT_EQ(path.types[3], M_USR_GDI_LIB::path_line_to | M_USR_GDI_LIB::path_close_figure);
    EXPECT_EQ(path.points[2].y, path.points[3].y);
    EXPECT_GT(path.points[2].y, 100);
    EXPECT_EQ(path.types[4], M_USR_GDI_LIB::path_move_to);
    EXPECT_TRUE(path.types.back() & M_USR_GDI_LIB::path_close_figure);
    // Mirrored: the glyph stands above the cell's bottom in y up.
    EXPECT_GT(path.points[4].y, 0);
}

TEST(TextOutlinesFonts, FilledOHasAnOuterContourAndAHole) {
    const auto e = outlines(u"O", 1.0, true);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].kind, 4);
    EXPECT_EQ(e[1].kind, -4);
    const geo_rect outer = box_of({e[0]}), inner = box_of({e[1]});
    EXPECT_LT(outer.x1, inner.x1);
    EXPECT_GT(outer.y2, inner.y2);
    // Line 1 stands in the band from -height up to about -height / 6.
    EXPECT_GT(outer.y1, -1.0);
    EXPECT_LT(outer.y2, -1.0 + 0.8334);
}

TEST(TextOutlinesFonts, ASecondLineStandsOneHeightLower) {
    const auto a = outlines(u"A", 1.0, false);
    const auto b = outlines(u"B", 1.0, false);
    const auto ab = outlines(u"A\nB", 1.0, false);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    ASSERT_EQ(ab.size(), a.size() + b.size());
    for (std::size_t k = 0; k < b.size(); ++k) {
        const outline& two = ab[a.size() + k];
        ASSERT_EQ(two.points.size(), b[k].points.size());
        for (std::size_t i = 0; i < two.points.size(); ++i) {
            EXPECT_DOUBLE_EQ(two.points[i].x, b[k].points[i].x);
            EXPECT_NEAR(two.points[i].y, b[k].points[i].y - 1.0, 1e-12) << k << " " << i;
        }
    }
}

TEST(TextOutlinesFonts, HeightsOutsideTheRangeActAsItsEnds) {
    struct row {
        double asked, used;
    };
    for (const row r : {row{0.0, 1e-4}, row{20.0, 10.0}}) {
        SCOPED_TRACE(r.asked);
        const geo_rect asked = box_of(outlines(u"A", r.asked, false));
        const geo_rect used = box_of(outlines(u"A", r.used, false));
        EXPECT_DOUBLE_EQ(asked.y1, used.y1);
        EXPECT_DOUBLE_EQ(asked.x2, used.x2);
        EXPECT_NEAR(used.y1, -r.used, r.used * 0.2);
    }
}

TEST(TextOutlinesFonts, LineFeedsPast160StayInTheLastLine) {
    const std::size_t a = outlines(u"A", 1.0, false).size();
    ASSERT_GT(a, 0u);
    std::u16string text = u"A";
    for (int i = 0; i < 170; ++i) text += u"\nA";
    const auto e = outlines(text, 1.0, false);
    // 161 lines: 160 of one "A", the last holding the other 11 with their LFs.
    EXPECT_EQ(e.size(), 171 * a);
    const geo_rect b = box_of(e);
    EXPECT_GT(b.y1, -161.0);
    EXPECT_LT(b.y1, -160.0);
    // "A" with a final LF is one line, drawn as "A" is.
    const auto lf = outlines(u"A\n", 1.0, false);
    EXPECT_EQ(lf.size(), a);
    EXPECT_DOUBLE_EQ(box_of(lf).y1, box_of(outlines(u"A", 1.0, false)).y1);
}

TEST(TextOutlinesFonts, CallbackPutsTheSecondTextOneHeightLowerUnderItsBox) {
    install();
    const char* texts[] = {"A", "A"};
    const geo_point* list = TextOutlineCallback(1.0, texts, 2);
    std::vector<std::vector<geo_point>> contours(1);
    std::size_t i = 0;
    for (; i < 100000; ++i) {
        if (list[i].x <= -100) {
            if (contours.back().empty()) break;  // the final separator
            contours.emplace_back();
        } else {
            contours.back().push_back(list[i]);
        }
    }
    contours.pop_back();
    ASSERT_GE(contours.size(), 3u);
    const std::vector<geo_point> box = contours.front();
    contours.erase(contours.begin());
    ASSERT_EQ(contours.size() % 2, 0u);
    const std::size_t half = contours.size() / 2;
    geo_rect all = geo_rect_empty;
    for (std::size_t k = 0; k < contours.size(); ++k) {
        if (k >= half) {
            ASSERT_EQ(contours[k].size(), contours[k - half].size());
        }
        for (std::size_t i = 0; i < contours[k].size(); ++i) {
            const geo_point p = contours[k][i];
            all = {std::min(all.x1, p.x), std::min(all.y1, p.y), std::max(all.x2, p.x), std::max(all.y2, p.y)};
            if (k < half) continue;
            const geo_point q = contours[k - half][i];
            EXPECT_DOUBLE_EQ(p.x, q.x);
            EXPECT_NEAR(p.y, q.y - 1.0, 1e-12);
        }
    }
    const std::vector<geo_point> closed = {{all.x1, all.y1}, {all.x1, all.y2}, {all.x2, all.y2}, {all.x2, all.y1},
                                           {all.x1, all.y1}};
    ASSERT_EQ(box.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(box[k].x, closed[k].x) << k;
        EXPECT_EQ(box[k].y, closed[k].y) << k;
    }
}

// Each glyph's filled contours and holes against the font file read by
// fontTools: a lost hole, a hole drawn as copper or a split contour shows.
TEST(TextOutlinesFonts, FilledContoursMatchTheFontFile) {
    const std::string chars = "OAB8%ig";
    const std::string command = "/usr/bin/python3 " DOVA_GLYPH_SCRIPT
                                " /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf '" + chars + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::map<int, std::pair<int, int>> font_file;
    int code = 0, filled = 0, holes = 0;
    while (std::fscanf(pipe, "%d %d %d", &code, &filled, &holes) == 3) font_file[code] = {filled, holes};
    ASSERT_EQ(pclose(pipe), 0) << "needs python3-fonttools and fonts-dejavu-core (scripts/deps.sh)";
    ASSERT_EQ(font_file.size(), chars.size());
    for (const char c : chars) {
        SCOPED_TRACE(std::string(1, c));
        const auto e = outlines(std::u16string(1, static_cast<char16_t>(c)), 1.0, true);
        const auto plus = std::count_if(e.begin(), e.end(), [](const outline& x) { return x.kind == 4; });
        const auto minus = std::count_if(e.begin(), e.end(), [](const outline& x) { return x.kind == -4; });
        EXPECT_EQ(plus, font_file[c].first);
        EXPECT_EQ(minus, font_file[c].second);
        EXPECT_EQ(static_cast<std::size_t>(plus + minus), e.size());
    }
}

// Boardcore may outline texts on several threads: each thread's list is
// its own and holds its own text.
TEST(TextOutlinesFonts, ThreadsCallingTheCallbackGetTheirOwnOutlines) {
    install();
    auto flatten = [](const char* text) {
        const char* texts[] = {text};
        const geo_point* list = TextOutlineCallback(1.0, texts, 1);
        std::vector<geo_point> out;
        // Up to the final separator, which follows a separator.
        for (std::size_t i = 0;; ++i) {
            out.push_back(list[i]);
            if (i > 0 && list[i].x <= -100 && list[i - 1].x <= -100) break;
        }
        return out;
    };
    const std::vector<geo_point> o = flatten("O8");
    const std::vector<geo_point> w = flatten("W%i");
    ASSERT_NE(o.size(), w.size());
    std::vector<int> wrong(2, 0);
    auto run = [&](int who, const char* text, const std::vector<geo_point>& want) {
        for (int round = 0; round < 40; ++round) {
            const std::vector<geo_point> got = flatten(text);
            if (got.size() != want.size() ||
                !std::equal(got.begin(), got.end(), want.begin(),
                            [](geo_point a, geo_point b) { return a.x == b.x && a.y == b.y; }))
                ++wrong[who];
        }
    };
    std::thread one(run, 0, "O8", std::cref(o));
    std::thread two(run, 1, "W%i", std::cref(w));
    one.join();
    two.join();
    EXPECT_EQ(wrong[0], 0);
    EXPECT_EQ(wrong[1], 0);
}
