// The part, pin and net lists, the body line and the single-part codes,
// through the flat shells built into the test and read by offset as a host
// reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "common/boardcore_api.h"
#include "document/bindings/polycalc_binding.h"
#include "net_board.h"

using namespace dova::boardcore;
using dova::test::mm;
using dova::test::net_board;

extern "C" {
// The int pointer works both ways in this call: -1 on entry copies the host's marks back into the
// parts, and otherwise the number of records comes out through it.
part_list_record* _getPtocs(void*, int32_t*) noexcept;
const part_pin_record* _getPartPins(void*, int32_t*) noexcept;
const part_pin_record* _getPartPinsEx(void*, int32_t*) noexcept;
// Here the int is a mode: 1 on entry writes the host's texts back to the nets, while 0 or a count
// left from an earlier call asks for the list.
net_list_record* _giveNetList(void*, int32_t*) noexcept;
const geo_point* _getPartBodyLine(void*, int32_t, int32_t*) noexcept;
// The last argument is a code that decides how the double pointer is read: 0 as text for the name,
// 2 as an int mount kind, 3 as a double value, 11 as a list of ints. The first int is a part
// number counted from 1, except for code 11, where it is the length of the list.
void _givePsName_single(void*, int32_t, const double*, int32_t) noexcept;
}

namespace {

// Reads by copying bytes, because the records are packed: doubles sit at offsets such as 100 and
// 148, which are not multiples of eight, and dereferencing a cast pointer there would be
// undefined.
template <class T>
T field(const void* record, size_t offset) {
    T v;
    std::memcpy(&v, static_cast<const char*>(record) + offset, sizeof v);
    return v;
}
// Reads a pointer stored in the record and copies its text. It must not be used on a field that
// may be null, such as the net name of an unconnected pin.
std::string text_at(const void* record, size_t offset) {
    return std::string(field<const char*>(record, offset));
}

// A board with one package of a pad at (1, 0) inch and a numbered-0 pin.
struct parts_board : net_board {
    // 25.4 mm is the 1 inch that the lists report. This member is initialised before the
    // constructor body runs, so the body can add pin 0 to the finished package.
    pcb_package& pkg = package("PKG", {{25.4, 0}});
    parts_board() { pkg.pin_sublayer(0, "unnumbered").add_flash(dova::test::pad_aperture, polarity_dark, 0, 0, 0); }
    void* handle() { return w.get(); }
};

TEST(PartQueries, NoPartsGiveNothing) {
    parts_board b;
    int32_t count = 5;
    EXPECT_EQ(_getPtocs(b.handle(), &count), nullptr);
    EXPECT_EQ(count, 0);
    // -1 asks for copy-back instead of a list, with no earlier list to copy from. The pin list has
    // no such meaning for -1 and sets the count to 0, as the next call shows.
    count = -1;
    EXPECT_EQ(_getPtocs(b.handle(), &count), nullptr);
    EXPECT_EQ(count, -1) << "the copy-back keeps the count";
    EXPECT_EQ(_getPartPins(b.handle(), &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(_getPartBodyLine(b.handle(), 0, &count), nullptr);
    EXPECT_EQ(count, 0);
    int32_t mode = 0;
    EXPECT_EQ(_giveNetList(b.handle(), &mode), nullptr);
    EXPECT_EQ(mode, 0);
    // A null handle or a null count also yields null; neither is dereferenced.
    EXPECT_EQ(_getPtocs(nullptr, &count), nullptr);
    EXPECT_EQ(_getPtocs(b.handle(), nullptr), nullptr);
}

TEST(PartQueries, PartListRecordBytes) {
    parts_board b;
    // Placed in millimetres and listed in inches: 25.4 and 50.8 become 1.0 and 2.0 at offsets 80
    // and 88.
    pcb_part& p = b.part("R1", 25.4, 50.8, 89.95, b.pkg, 1);
    p.text1 = "first";
    p.text2 = "second";
    p.value = 12.5;
    p.mount_kind = 2;
    p.extra_int = 7;
    b.part("R2", 0, 0, 0, b.pkg, 0);
    // Holds part indexes counted from 0, so 1 selects R2. R1 reads 0 at offset 156 and R2 reads 1.
    b.w->selected_parts = {1, 9};
    int32_t count = 0;
    const part_list_record* list = _getPtocs(b.handle(), &count);
    ASSERT_EQ(count, 2);
    const void* r = &list[0];
    // The name and the package name are character arrays inside the record, 36 bytes each, so the
    // next field starts at 72. The texts further down are pointers.
    EXPECT_STREQ(static_cast<const char*>(r), "R1");
    EXPECT_STREQ(static_cast<const char*>(r) + 36, "PKG");
    EXPECT_EQ(field<int32_t>(r, 72), 1);
    EXPECT_EQ(field<int32_t>(r, 76), 2);
    EXPECT_DOUBLE_EQ(field<double>(r, 80), 1.0);
    EXPECT_DOUBLE_EQ(field<double>(r, 88), 2.0);
    EXPECT_EQ(field<int32_t>(r, 96), 90);
    EXPECT_EQ(field<double>(r, 100), 0.1);
    EXPECT_EQ(field<double>(r, 108), 0.1);
    EXPECT_EQ(field<int32_t>(r, 116), 0) << "surface: no pin has a hole";
    EXPECT_EQ(field<int32_t>(r, 120), 1) << "pin 0 is not counted";
    EXPECT_EQ(field<int32_t>(r, 124), 0);
    EXPECT_EQ(field<int32_t>(r, 128), 0);
    // The two texts are stored in reverse order: text2 at 132, then text1 at 140.
    EXPECT_EQ(text_at(r, 132), "second");
    EXPECT_EQ(text_at(r, 140), "first");
    EXPECT_EQ(field<double>(r, 148), 12.5);
    EXPECT_EQ(field<int32_t>(r, 156), 0);
    EXPECT_EQ(field<int32_t>(r, 160), 0);
    EXPECT_EQ(field<int32_t>(r, 164), 7);
    EXPECT_EQ(field<int32_t>(&list[1], 156), 1) << "selected; index 9 ignored";
}

TEST(PartQueries, AnglesRoundToWholeDegrees) {
    const struct {
        double angle;
        int32_t listed;
    } rows[] = {{89.95, 90}, {89.85, 89}, {-0.05, 0}, {-89.95, -90}, {0, 0}, {270.04, 270}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.angle);
        parts_board b;
        b.part("A", 0, 0, row.angle, b.pkg, 0);
        int32_t count = 0;
        EXPECT_EQ(_getPtocs(b.handle(), &count)->angle, row.listed);
    }
}

TEST(PartQueries, HostMarksCopiedBack) {
    parts_board b;
    for (const char* n : {"A", "B", "C"}) b.part(n, 0, 0, 0, b.pkg, 0);
    int32_t count = 0;
    part_list_record* list = _getPtocs(b.handle(), &count);
    ASSERT_EQ(count, 3);
    // Of the host's marks 1 and 5, only 1 sets the part's mark; the 5 ends up as 0.
    list[1].mark = 1;
    list[2].mark = 5;
    // The list is older than this change and still holds 0 for part A, so the copy-back clears the
    // mark.
    b.w->parts[0].marked = 1;
    // The last list has three records and D is the fourth part. Its mark is cleared too, not left
    // as it was.
    b.part("D", 0, 0, 0, b.pkg, 0).marked = 1;  // beyond the last list
    count = -1;
    EXPECT_EQ(_getPtocs(b.handle(), &count), nullptr);
    EXPECT_EQ(count, -1);
    const int32_t expected[] = {0, 1, 0, 0};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(b.w->parts[i].marked, expected[i]) << i;
}

TEST(PartQueries, LongNamesAreCutBetweenCharacters) {
    parts_board b;
    // Names are cut to 35 bytes, which leaves room for the NUL in the 36-byte field.
    const std::string forty(40, 'n');
    // 34 bytes, then a two-byte character that would end past byte 35.
    const std::string paired = std::string(34, 'a') + "\xB0\xA1" + "z";
    b.part(forty.c_str(), 0, 0, 0, b.pkg, 0);
    b.part(paired.c_str(), 0, 0, 0, b.pkg, 0);
    // Renamed after the parts were made; both refer to the package itself, so the list shows the
    // new name, cut to 35.
    b.pkg.name = std::string(70, 'p');
    int32_t count = 0;
    const part_list_record* list = _getPtocs(b.handle(), &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::string(list[0].name), forty.substr(0, 35));
    EXPECT_EQ(std::string(list[0].package), std::string(35, 'p'));
    EXPECT_EQ(std::string(list[1].name), std::string(34, 'a')) << "the pair is not parted";

    b.w->nets.emplace_back().number = 1;
    // Net texts hold 63 bytes and a NUL. In the second one the two-byte characters fill bytes 33
    // to 36, well before the cut, which falls among the single-byte letters. All 63 bytes are
    // therefore used and both pairs stay whole.
    b.w->nets[0].pin_texts = {std::string(70, 'x'), std::string(33, 'b') + "\xB0\xA1\xB0\xA1" + std::string(40, 'c')};
    int32_t mode = 0;
    net_list_record* nets = _giveNetList(b.handle(), &mode);
    ASSERT_EQ(mode, 1);
    EXPECT_EQ(std::string(nets[0].text1), std::string(63, 'x'));
    EXPECT_EQ(std::string(nets[0].text2).size(), 63u);
    EXPECT_EQ(std::string(nets[0].text2).substr(33, 4), "\xB0\xA1\xB0\xA1");
}

TEST(PartQueries, PinCentresTurnAfterTheMirror) {
    struct row {
        const char* name;
        double angle;
        int32_t mirror;
        // Worked for "90 mirrored": the pin at (1, 0) is mirrored to (-1, 0), then turned to (0,
        // -1). In the other order the turn would give (0, 1), which the mirror in x leaves alone.
        // That row is the one that tells the two orders apart.
        double dx, dy;  // from the part's position [in]
    };
    const row rows[] = {
        {"plain", 0, 0, 1, 0},
        {"90", 90, 0, 0, 1},
        {"90 mirrored", 90, 1, 0, -1},
        {"180", 180, 0, -1, 0},
        {"mirrored", 0, 1, -1, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        parts_board b;
        // 50.8 and 76.2 mm are 2 and 3 inches, the position to which the offsets are added.
        b.part("U", 50.8, 76.2, r.angle, b.pkg, 0, r.mirror);
        int32_t count = 0;
        const part_pin_record* pins = _getPartPins(b.handle(), &count);
        ASSERT_EQ(count, 1) << "pin 0 gives no record";
        EXPECT_NEAR(pins[0].x, 2 + r.dx, 1e-12);
        EXPECT_NEAR(pins[0].y, 3 + r.dy, 1e-12);
    }
}

TEST(PartQueries, PinListBytesKeptUntilSomethingChanges) {
    parts_board b;
    // Giving the pin a hole makes the package through-hole, which the record shows as 1 at offset
    // 48 along with the hole size at 36.
    b.pkg.set_pin_hole(1, {1, 0}, 0.04);
    pcb_part& p = b.part("U7", 0, 0, 0, b.pkg, 1);
    // Pairs of pin number and net number: pin 1 is on net 2, whose name comes from nets[1].
    p.pin_nets = {1, 2};
    b.w->nets.resize(2);
    b.w->nets[1].number = 2;
    b.w->nets[1].name = "GND";
    int32_t count = 0;
    const part_pin_record* first = _getPartPins(b.handle(), &count);
    ASSERT_EQ(count, 1);
    const void* r = first;
    EXPECT_EQ(text_at(r, 0), "U7");
    EXPECT_EQ(text_at(r, 8), "P1");
    EXPECT_EQ(field<int32_t>(r, 16), 1);
    EXPECT_DOUBLE_EQ(field<double>(r, 20), 1.0);
    EXPECT_DOUBLE_EQ(field<double>(r, 28), 0.0);
    EXPECT_DOUBLE_EQ(field<double>(r, 36), 0.04);
    EXPECT_EQ(field<int32_t>(r, 44), 1);
    EXPECT_EQ(field<int32_t>(r, 48), 1) << "through-hole package";
    EXPECT_EQ(field<int32_t>(r, 52), 2);
    EXPECT_EQ(text_at(r, 56), "GND");
    EXPECT_EQ(field<int32_t>(r, 64), 0);
    EXPECT_EQ(field<int32_t>(r, 68), 0);
    EXPECT_EQ(field<int64_t>(r, 72), 0);

    // Compares the pointers, not the contents: an unchanged board hands out the very same records.
    EXPECT_EQ(_getPartPins(b.handle(), &count), first) << "nothing changed: the same list";
    // A rename through the single code: the next call has the new name,
    // and the record taken before still reads its old text.
    const char* old_name = first->part_name;
    // Part number 1 is index 0, and the text travels through the double pointer because code 0
    // reads it as characters.
    _givePsName_single(b.handle(), 1, reinterpret_cast<const double*>("U8"), 0);
    EXPECT_STREQ(old_name, "U7");
    const part_pin_record* after = _getPartPins(b.handle(), &count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(after->part_name, "U8");
    EXPECT_EQ(b.w->parts[0].name, "U8");
}

TEST(PartQueries, PinNetsFromPairs) {
    parts_board b;
    pcb_package& two = b.package("TWO", {{0, 0}, {1, 0}});
    b.part("A", 0, 0, 0, two, 0).pin_nets = {2};          // one int: no pair
    // Two pairs: pin 2 on net 5 and pin 1 on net 1. The pairs need not follow pin order.
    b.part("B", 0, 0, 0, two, 0).pin_nets = {2, 5, 1, 1};  // 5: beyond the nets
    // With a single net on the board, net 5 keeps its number in the record but has a null name, as
    // a pin without a net has.
    b.w->nets.resize(1);
    b.w->nets[0].name = "N1";
    int32_t count = 0;
    const part_pin_record* pins = _getPartPins(b.handle(), &count);
    // Two parts of two pins each, listed part by part and in pin order, so the records of B are 2
    // and 3.
    ASSERT_EQ(count, 4);
    EXPECT_EQ(pins[0].net, 0);
    EXPECT_EQ(pins[1].net, 0);
    EXPECT_EQ(pins[1].net_name, nullptr);
    EXPECT_EQ(pins[2].net, 1);
    EXPECT_STREQ(pins[2].net_name, "N1");
    EXPECT_EQ(pins[3].net, 5);
    EXPECT_EQ(pins[3].net_name, nullptr);
    // These indexes count from 0, unlike the part numbers given to the single codes.
    EXPECT_EQ(pins[3].part_index, 1);
    EXPECT_EQ(pins[3].pin_index, 1);
}

TEST(PartQueries, ExtendedListAddsTaggedDrillFlashes) {
    parts_board b;
    b.part("U1", 0, 0, 0, b.pkg, 0);
    gbr_layer& drill = b.layer(50);
    net_board::pad(drill, 10, 5, dova::test::hole_aperture);
    net_board::pad(drill, 20, 5, dova::test::hole_aperture);
    // A drill flash's tag is its net number. The first gets a record on net 1; the second, with
    // tag 0, gets none.
    drill.first_sublayer().items[0]->tag = 1;
    drill.first_sublayer().items[1]->tag = 0;
    b.w->nets.resize(1);
    b.w->nets[0].name = "VIA";
    int32_t count = 0;
    const part_pin_record* pins = _getPartPinsEx(b.handle(), &count);
    // One pin of U1 and one tagged flash. The flash comes after the pins, with NC for both names,
    // pin number 0 and -1 at offset 48.
    ASSERT_EQ(count, 2);
    const void* r = &pins[1];
    EXPECT_EQ(text_at(r, 0), "NC");
    EXPECT_EQ(text_at(r, 8), "NC");
    EXPECT_EQ(field<int32_t>(r, 16), 0);
    EXPECT_NEAR(field<double>(r, 20), mm(10), 1e-12);
    EXPECT_NEAR(field<double>(r, 28), mm(5), 1e-12);
    EXPECT_NEAR(field<double>(r, 36), mm(0.8), 1e-9);
    EXPECT_EQ(field<int32_t>(r, 44), 3);
    EXPECT_EQ(field<int32_t>(r, 48), -1);
    EXPECT_EQ(field<int32_t>(r, 52), 1);
    EXPECT_EQ(text_at(r, 56), "VIA");
    EXPECT_EQ(field<int32_t>(r, 64), 0);
    EXPECT_EQ(_getPartPins(b.handle(), &count)->part_name, std::string("U1"));
    EXPECT_EQ(count, 1) << "the plain list has no drill records";
}

TEST(PartQueries, NetListBytesAndWriteBack) {
    // Net extraction needs the polygon library bound first, so a failure stops the test here.
    ASSERT_EQ(bind_polycalc(), 0);
    parts_board b;
    gbr_layer& top = b.layer(11);
    // The track starts on the first pad and ends at x 30, so those two items form one net. The pad
    // at x 50 touches neither and forms the second.
    net_board::pad(top, 10, 5);
    net_board::track(top, 10, 5, 30, 5);
    net_board::pad(top, 50, 5);
    pcb_package& one = b.package("ONE", {{0, 0}});
    // Each part has one pin at its origin: U1 lands on the pad, U2 on the free end of the track,
    // and both join net 1.
    b.part("U1", 10, 5, 0, one, 0);
    b.part("U2", 30, 5, 0, one, 0);
    ASSERT_TRUE(b.w->extract_nets());
    ASSERT_EQ(b.w->nets.size(), 2u);
    // The kind decides the letter at offset 12: net 1 keeps its own and reads S, while 1 reads P.
    b.w->nets[1].kind = 1;

    int32_t mode = 0;
    net_list_record* list = _giveNetList(b.handle(), &mode);
    ASSERT_EQ(mode, 2);
    const void* r = list;
    EXPECT_EQ(field<int32_t>(r, 0), 1);
    EXPECT_EQ(text_at(r, 4), "$_1");
    EXPECT_EQ(text_at(r, 12), "S");
    EXPECT_EQ(field<int32_t>(r, 20), 2);
    EXPECT_EQ(field<int32_t>(r, 24), 0);
    EXPECT_EQ(field<int32_t>(r, 44), 1) << "the top layer, index 0";
    // The two host texts are 64-byte arrays at 56 and 120, empty for a new net. They end at 184,
    // where the pointer to the pins begins.
    EXPECT_EQ(static_cast<const char*>(r)[56], 0);
    EXPECT_EQ(static_cast<const char*>(r)[120], 0);
    const int32_t* ints = field<const int32_t*>(r, 184);
    ASSERT_NE(ints, nullptr);
    // Pairs of part number and pin number: part 1 pin 1, then part 2 pin 1. A net that no part
    // touches has a null pointer here, as the second net shows.
    EXPECT_EQ(std::vector<int32_t>(ints, ints + field<int32_t>(r, 192)), (std::vector<int32_t>{1, 1, 2, 1}));
    EXPECT_EQ(field<int32_t>(r, 196), 2) << "the pad and the track";
    // The extents include the copper's width: the pad reaches 0.75 mm left of its centre at 10,
    // giving 9.25, and the 0.3 mm track reaches half its width past 30, giving 30.15.
    EXPECT_NEAR(field<double>(r, 200), mm(10 - 0.75), 1e-6);
    EXPECT_NEAR(field<double>(r, 208), mm(30 + 0.15), 1e-6);
    EXPECT_EQ(text_at(&list[1], 12), "P");
    EXPECT_EQ(field<const int32_t*>(&list[1], 184), nullptr);
    // The net's point may be that of either pin, so both x 10 and x 30 are accepted.
    const double first_point_x = field<double>(r, 28);
    EXPECT_TRUE(std::fabs(first_point_x - mm(10)) < 1e-6 || std::fabs(first_point_x - mm(30)) < 1e-6);

    // A second build gives the same counts and extents.
    std::vector<net_list_record> first(list, list + mode);
    list = _giveNetList(b.handle(), &mode);
    ASSERT_EQ(mode, 2);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(list[i].item_count, first[i].item_count);
        EXPECT_EQ(list[i].min_x, first[i].min_x);
        EXPECT_EQ(list[i].max_x, first[i].max_x);
    }

    // Write-back: an empty first text leaves the net without texts.
    std::strcpy(list[0].text1, "U1-1");
    std::strcpy(list[0].text2, "U2-1");
    std::strcpy(list[1].text2, "ignored");
    // The texts are taken from the list handed out last, which the host has edited in place. The
    // call returns null and resets the mode to 0, so the next call lists again.
    mode = 1;
    EXPECT_EQ(_giveNetList(b.handle(), &mode), nullptr);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(b.w->nets[0].pin_texts, (std::vector<std::string>{"U1-1", "U2-1"}));
    EXPECT_TRUE(b.w->nets[1].pin_texts.empty());
    list = _giveNetList(b.handle(), &mode);
    EXPECT_STREQ(list[0].text2, "U2-1");

    // A host field without its NUL: 63 bytes are read, never the 64th.
    std::memset(list[0].text1, 'q', sizeof list[0].text1);
    // An empty second text is kept as an empty entry when the first one has content, so the net
    // gets two texts and not one.
    list[0].text2[0] = 0;
    mode = 1;
    _giveNetList(b.handle(), &mode);
    EXPECT_EQ(b.w->nets[0].pin_texts, (std::vector<std::string>{std::string(63, 'q'), ""}));
}

TEST(PartQueries, BodyLineOnTheBoard) {
    parts_board b;
    // The body is in the package's own inches. Its second point (1, 0) turns by 90 to (0, 1), and
    // the part's position of 1 inch moves it to (1, 1).
    b.pkg.body = {{0, 0}, {1, 0}, {1, 1}};
    b.part("U", 25.4, 0, 90, b.pkg, 0);
    pcb_package& bare = b.w->packages.add_package("BARE");
    b.part("V", 0, 0, 0, bare, 0);
    // A part without any package. It has no body line, and the part list must still describe it,
    // with an empty package name and zeros.
    b.w->parts.emplace_back("W", 0.0, 0.0, 0.0, nullptr, 0);
    int32_t count = 0;
    const geo_point* line = _getPartBodyLine(b.handle(), 0, &count);
    ASSERT_EQ(count, 3);
    EXPECT_NEAR(line[1].x, 1, 1e-12);
    EXPECT_NEAR(line[1].y, 1, 1e-12);
    EXPECT_EQ(_getPartBodyLine(b.handle(), 2, &count), nullptr) << "no package";
    EXPECT_EQ(count, 0);
    // The index counts from 0, so 3 is one past the last part; it and -1 give null.
    EXPECT_EQ(_getPartBodyLine(b.handle(), 3, &count), nullptr);
    EXPECT_EQ(_getPartBodyLine(b.handle(), -1, &count), nullptr);

    int32_t n = 0;
    // Started from 0, so this call asks for the list; the check on record 2 covers the part
    // without a package.
    const part_list_record* list = _getPtocs(b.handle(), &n);
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(list[2].package, "");
    EXPECT_EQ(list[2].package_mount_kind, 0);
    EXPECT_EQ(list[2].pin_count, 0);
}

TEST(PartQueries, SingleCodesRenameSetKindAndFlagThroughHole) {
    ASSERT_EQ(bind_polycalc(), 0);
    parts_board b;
    gbr_layer& drill = b.layer(50);
    net_board::pad(drill, 10, 0, dova::test::hole_aperture);
    pcb_package& one = b.package("ONE", {{0, 0}});
    // Part ON sits on the hole at x 10, OFF stands clear at x 30, and UNLISTED shares ON's
    // position, so that only its absence from the list can keep it from being flagged.
    b.part("ON", 10, 0, 0, one, 0).mount_kind = 0;
    b.part("OFF", 30, 0, 0, one, 0).mount_kind = 2;
    b.part("UNLISTED", 10, 0, 0, one, 0).mount_kind = 0;

    const int32_t flag[] = {0, 0, 1};  // the layer, then parts 0 and 1
    // 3 is the number of ints in the list here, not a part number, and the layer and part indexes
    // inside it count from 0.
    _givePsName_single(b.handle(), 3, reinterpret_cast<const double*>(flag), 11);
    EXPECT_EQ(b.w->parts[0].mount_kind, 1) << "its pad touches the hole";
    EXPECT_EQ(b.w->parts[1].mount_kind, 2) << "apart: keeps its own";
    EXPECT_EQ(b.w->parts[2].mount_kind, 0) << "not listed";

    const int32_t kind = 2;
    double value = 0;
    // Code 2 reads an int from the start of the value, so the int is copied into the double's
    // first bytes. Assigning it would store the bit pattern of 2.0 instead.
    std::memcpy(&value, &kind, sizeof kind);
    _givePsName_single(b.handle(), 3, &value, 2);
    EXPECT_EQ(b.w->parts[2].mount_kind, 2);
    // Code 3 reads the double itself, so no copying of bytes is needed.
    value = 45.5;
    _givePsName_single(b.handle(), 2, &value, 3);
    EXPECT_EQ(b.w->parts[1].value, 45.5);
    // With three parts, numbers 4 and 0 fall outside 1 to 3 and change nothing. Number 2 renames
    // index 1.
    _givePsName_single(b.handle(), 4, reinterpret_cast<const double*>("X"), 0);
    _givePsName_single(b.handle(), 0, reinterpret_cast<const double*>("X"), 0);
    _givePsName_single(b.handle(), 2, reinterpret_cast<const double*>("R9"), 0);
    EXPECT_EQ(b.w->parts[0].name, "ON");
    EXPECT_EQ(b.w->parts[1].name, "R9");
}

}  // namespace

namespace {

// Reads every text and int a record points to (the sanitizers catch a
// freed one).
size_t read_all(const part_pin_record* pins, int32_t n) {
    // The summed lengths serve two ends: strlen touches the bytes of each text, and the total can
    // be compared before and after the changes. The net name may be null and is skipped then; the
    // other two names must be present.
    size_t total = 0;
    for (int32_t i = 0; i < n; ++i) {
        total += std::strlen(pins[i].part_name) + std::strlen(pins[i].pin_name);
        if (pins[i].net_name) total += std::strlen(pins[i].net_name);
    }
    return total;
}

TEST(PartQueries, RecordsTakenBeforeChangesReadCleanlyAfter) {
    ASSERT_EQ(bind_polycalc(), 0);
    parts_board b;
    gbr_layer& top = b.layer(11);
    // 25.4 mm is where the package's pin lies for a part at the origin, so pad, pin and hole
    // coincide and the pin gets a net name to read later.
    net_board::pad(top, 25.4, 0);
    gbr_layer& drill = b.layer(50);
    net_board::pad(drill, 25.4, 0, dova::test::hole_aperture);
    drill.first_sublayer().items[0]->tag = 1;
    // A short text would live inside the string object itself; these are long enough to have
    // storage of their own, which is released when the part is changed or cleared.
    b.part("A-long-enough-to-leave-the-small-string-buffer", 0, 0, 0, b.pkg, 0).text1 =
        "a first text long enough to be stored on the heap";
    ASSERT_TRUE(b.w->extract_nets());
    // Fills the pin list up to 40 ints with ones, so that index 39 has a known value to read back
    // at the end.
    b.w->nets[0].pins.resize(40, 1);
    int32_t pins = 0, pins_ex = 0, parts = 0, nets = 0;
    // All four lists are held at the same time. Building one must not disturb another, and the two
    // pin lists differ by the tagged drill flash.
    const part_pin_record* pin_list = _getPartPins(b.handle(), &pins);
    const part_pin_record* pin_list_ex = _getPartPinsEx(b.handle(), &pins_ex);
    const part_list_record* part_list = _getPtocs(b.handle(), &parts);
    const net_list_record* net_list = _giveNetList(b.handle(), &nets);
    ASSERT_EQ(pins, 1);
    ASSERT_EQ(pins_ex, 2);
    ASSERT_EQ(parts, 1);
    ASSERT_EQ(nets, 1);
    const size_t pin_text = read_all(pin_list, pins) + read_all(pin_list_ex, pins_ex);

    // Each of these steps replaces or frees something the lists were built from: a part name, a
    // text, the nets, and at last the whole board.
    _givePsName_single(b.handle(), 1, reinterpret_cast<const double*>("B"), 0);
    b.w->parts[0].text1 = "changed";
    ASSERT_TRUE(b.w->extract_nets());
    b.w->clear();

    EXPECT_EQ(read_all(pin_list, pins) + read_all(pin_list_ex, pins_ex), pin_text);
    EXPECT_STREQ(pin_list[0].net_name, "$_1");
    EXPECT_STREQ(part_list[0].text1, "a first text long enough to be stored on the heap");
    EXPECT_STREQ(net_list[0].name, "$_1");
    EXPECT_EQ(net_list[0].ints[39], 1);
    // The kept pin list is not handed out again once the board is empty, although the old records
    // can still be read.
    EXPECT_EQ(_getPartPins(b.handle(), &pins), nullptr) << "rebuilt after the clear: no parts";
    EXPECT_EQ(pins, 0);
}

}  // namespace
