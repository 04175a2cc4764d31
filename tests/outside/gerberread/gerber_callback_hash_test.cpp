// Every argument of every callback the reader makes, and the read's result,
// folded into one hash per input file and pinned: a change meant to make
// the reader faster must leave each bit of what the host gets as it was.
// The inputs are the real fixture files, the hand-made cases, the fuzz
// seeds and a generated board-like file, each read whole with the file's
// own format and with a forced one, cut short at four places and with
// single bytes changed. A failing file prints its row to paste into the
// table when the change of output is intended.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fixture_files.h"
#include "fs/fs.h"
#include "generated_inputs.h"
#include "gerber_reader.h"
#include "hostile_inputs.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace dova;

// FNV-1a over the bytes of each argument: doubles by their bit patterns, so
// -0.0 and +0.0 or a last-bit change count as different.
struct hashing_host {
    // The 64-bit FNV offset basis. It is set once per host and not between reads, so several reads
    // made with one host run together into a single hash.
    uint64_t h = 14695981039346656037ull;
    // Real addresses change from run to run, but an offset within this array does not, which is
    // what makes handles fit for a pinned hash. The bytes themselves are never read.
    char layers[64] = {};  // sub-layer handles: their offset is the layer's number
    // Counted up before use, so the first layer gets handle 1. It also carries on over the reads
    // of one file: if the first read opens two layers, the second read starts with handle 3.
    int next_layer = 0;
    // Handed out by end_aperture as 500, 501 and so on, whatever D-code the aperture came with.
    // The number arriving with a flash, trace or arc is hashed, so a reader that mixed up the two
    // would change the result.
    int32_t next_number = 500;

    // Each step depends on all bytes before it, so the order of the calls counts as much as their
    // arguments. Xor comes before the multiplication; the other order would be plain FNV-1 and
    // change every pinned value.
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t k = 0; k < n; ++k) h = (h ^ b[k]) * 1099511628211ull;
    }
    // The width of the type is part of the hash: 7 as int32_t adds four bytes, as int64_t eight.
    // Changing an argument's type therefore moves the pins even when its value stays the same. Use
    // it for plain numbers only, since a pointer would bring in an address and a struct its
    // padding.
    template <class T>
    void value(T v) {
        bytes(&v, sizeof v);
    }
    // The terminating zero goes in too, so that "ab" then "c" differs from "a" then "bc". A null
    // pointer adds the four bytes of the int -1 and an empty string one zero byte, which keeps
    // those two apart.
    void text(const char* s) { s ? bytes(s, std::strlen(s) + 1) : value(-1); }
    // Expects a handle that layer() gave out; the offset is widened to a fixed size before it is
    // hashed.
    void sub(void* s) { value(static_cast<int64_t>(static_cast<char*>(s) - layers)); }
    // The count goes in first, so two lists cannot run into each other: three points followed by
    // one hash differently from two followed by two. Coordinates are hashed one by one, in the
    // order given, so a reversed outline or another starting corner counts as a change.
    void points(const geo_point* p, int32_t n) {
        value(n);
        for (int32_t k = 0; k < n; ++k) value(p[k].x), value(p[k].y);
    }
    // The first 63 layers get handles of their own, and later ones share the last, which keeps the
    // pointer inside the array. The calls that open those later layers are still hashed with name
    // and kind.
    void* layer() { return next_layer < 63 ? &layers[++next_layer] : &layers[63]; }
};

// The callbacks are plain function pointers and cannot capture a host, and progress is not even
// given a handle, so they find the host here. It is set only while hash_read is reading, which
// also means that two reads must not run at the same time.
hashing_host* current = nullptr;

// The slot number goes first, so that callbacks with the same kinds of arguments cannot be taken
// for each other.
void call(int slot, void* sub) {
    current->value(slot);
    current->sub(sub);
}

// Fills the table with callbacks that hash their arguments and answer with fixed or counted
// values, so that the reader sees the same host in each run. The slot numbers are labels that go
// into the hash; renumbering one moves the pin of every file that uses that callback. add_text and
// add_arc_trace are not set here.
reader_callbacks hashing_callbacks() {
    reader_callbacks c;
    // The work pointer is left unnamed because hash_read passes null for it. The handle returned
    // here is what the later calls for this layer are recognised by.
    c.open_layer = [](void*, const char* name, int32_t kind) -> void* {
        current->value(1), current->text(name), current->value(kind);
        return current->layer();
    };
    // Takes the same arguments as open_layer; only the label, 16 instead of 1, tells the two apart
    // in the hash.
    c.next_layer = [](void*, const char* name, int32_t kind) -> void* {
        current->value(16), current->text(name), current->value(kind);
        return current->layer();
    };
    // Gives the layer's own handle back as the aperture's, so primitives are hashed under the
    // number of the layer they belong to. A new handle here would use up layer numbers.
    c.begin_aperture = [](void* sub, int32_t dcode, const char* name) -> void* {
        call(2, sub), current->value(dcode), current->text(name);
        return sub;
    };
    c.aperture_circle = [](void* sub, int32_t pol, double x, double y, double d) -> int32_t {
        call(3, sub), current->value(pol), current->value(x), current->value(y), current->value(d);
        return 1;
    };
    c.aperture_rect = [](void* sub, int32_t pol, double x, double y, double w, double h) -> int32_t {
        call(4, sub), current->value(pol), current->value(x), current->value(y), current->value(w), current->value(h);
        return 1;
    };
    c.aperture_polygon = [](void* sub, int32_t pol, geo_point* p, int32_t n) -> int32_t {
        call(5, sub), current->value(pol), current->points(p, n);
        return 1;
    };
    // The width comes before the two end points, and swapping the ends changes the hash although
    // the drawn track would look the same.
    c.aperture_track = [](void* sub, int32_t pol, double w, double x1, double y1, double x2, double y2) -> int32_t {
        call(6, sub), current->value(pol), current->value(w), current->value(x1), current->value(y1);
        current->value(x2), current->value(y2);
        return 1;
    };
    // The returned number depends only on how many apertures were ended before, in this read and
    // the earlier ones of the same file. An aperture sent twice therefore shifts the numbers of
    // all that follow.
    c.end_aperture = [](void* sub) -> int32_t {
        call(7, sub);
        return current->next_number++;
    };
    // The argument named ignored is hashed like the rest, here and in the trace, region and arc
    // callbacks, so a change in it shows too.
    c.add_flash = [](void* sub, int32_t ignored, int32_t dcode, int32_t pol, double x, double y, double a) -> int32_t {
        call(8, sub), current->value(ignored), current->value(dcode), current->value(pol);
        current->value(x), current->value(y), current->value(a);
        return 1;
    };
    c.add_trace = [](void* sub, int32_t ignored, int32_t dcode, int32_t pol, geo_point* p, int32_t n) -> int32_t {
        call(9, sub), current->value(ignored), current->value(dcode), current->value(pol), current->points(p, n);
        return 1;
    };
    c.add_region = [](void* sub, int32_t ignored, int32_t pol, geo_point* p, int32_t n) -> int32_t {
        call(10, sub), current->value(ignored), current->value(pol), current->points(p, n);
        return 1;
    };
    // Both angles are hashed as they come, without bringing them into one turn: an arc from 0 to
    // 360 and one from 360 to 720 count as different.
    c.add_arc = [](void* sub, int32_t ignored, int32_t dcode, int32_t pol, double cx, double cy, double d, double a0,
                   double a1) -> int32_t {
        call(11, sub), current->value(ignored), current->value(dcode), current->value(pol);
        current->value(cx), current->value(cy), current->value(d), current->value(a0), current->value(a1);
        return 1;
    };
    c.add_arc_region = [](void* sub, int32_t ignored, int32_t pol, arc_vertex* v, int32_t n) -> int32_t {
        call(26, sub), current->value(ignored), current->value(pol), current->value(n);
        // Goes field by field rather than over the whole arc_vertex, because padding between its
        // members could hold anything and would make the hash unsteady.
        for (int32_t k = 0; k < n; ++k) {
            current->value(v[k].width), current->value(v[k].x), current->value(v[k].y);
            current->value(v[k].diameter), current->value(v[k].start_angle), current->value(v[k].end_angle);
        }
        return 1;
    };
    // Has no handle, so it does not go through call(). Each report counts: a reader that announces
    // its progress in fewer or other steps changes the hash even when the drawing is the same.
    c.progress = [](int32_t percent) -> int32_t {
        current->value(14), current->value(percent);
        return 1;
    };
    return c;
}

// One read of `bytes` folded into host.h, its result last.
void hash_read(hashing_host& host, std::string_view bytes, const GerberReadOptions* options) {
    current = &host;
    // Each input is read under the same name, so equal bytes give equal hashes wherever the file
    // lies. The corpus copy of multi-quadrant-I-to-III.gbr, for one, has the same pin as the
    // fixture.
    const gerber::gerber_read_result r = gerber::read_gerber(bytes, "hash.gbr", hashing_callbacks(), nullptr, options);
    current = nullptr;
    // The error text is hashed word for word, so rewording a message means new pins for the files
    // that raise it.
    host.value(r.recognised), host.value(r.complete), host.text(r.error.c_str()), host.value(r.error_line);
    host.value(r.notes.size());
    for (const auto& n : r.notes) host.value(n.line), host.text(n.text.c_str());
    // The work and memory figures are pinned as well. A change that only keeps more or less
    // memory, or counts its work in another way, moves the hash although the host gets the same
    // calls.
    host.value(r.work_done), host.value(r.work_limit), host.value(r.kept_bytes_peak);
}

// The file's whole read, with forced options, cut short and with bytes changed.
uint64_t file_hash(const std::string& bytes) {
    // One host takes all the reads of a file: whole, forced, four cuts and eight changed copies,
    // 14 in all, or 6 when the file is empty. The order of these steps is part of the pinned
    // value, so a new variant or a moved one changes each row of the table.
    hashing_host host;
    hash_read(host, bytes, nullptr);
    GerberReadOptions forced;
    // Only the seven fields set here differ from a default GerberReadOptions.
    forced.absolute = 0;
    forced.inch = 0;
    forced.zero_suppression = 2;
    forced.integer_digits = 3;
    forced.decimal_digits = 5;
    forced.ln_new_layer = 1;
    forced.lp_new_layer = 1;
    hash_read(host, bytes, &forced);
    // Cuts after one to four fifths, rounded down: a file of 1003 bytes is read up to 200, 401,
    // 601 and 802 bytes. The view is not followed by a terminator but by the rest of the file, so
    // a reader that ran past its end would pick up text it was not given.
    for (std::size_t k = 1; k <= 4; ++k) hash_read(host, std::string_view(bytes).substr(0, bytes.size() * k / 5), nullptr);
    // Seeded anew for each file, so a hash does not depend on which files were hashed before it.
    std::mt19937 random(89);  // its raw output is the same on every platform
    // The check for empty input guards the remainder below, which would otherwise divide by zero.
    for (int k = 0; k < 8 && !bytes.empty(); ++k) {
        // Starts from the original each time, so the copies differ from it in one byte at most and
        // changes do not add up.
        std::string changed = bytes;
        // In an assignment the right side is evaluated first, so the new byte takes the first draw
        // and the position the second. Splitting this into statements in the other order would
        // move the pins. The draws are reduced with % because the standard distributions may
        // differ between libraries.
        changed[random() % changed.size()] = static_cast<char>(random() % 256);
        hash_read(host, changed, nullptr);
    }
    return host.h;
}

// Recorded from the reader as it stood before its reading was made faster.
const std::map<std::string, uint64_t> pinned = {
    {"gerber-extra/allegro-minnowmax-a1/MinnowMax_lyr2.art", 0xc7e607826608b254ull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Board_Shape.gbr", 0xc2e133c1b2d3cf59ull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Bottom_3D_Body.gbr", 0xb7ed9e3cafa0cb32ull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Bottom_Assembly.gbr", 0xc1fe17e504e74b89ull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Bottom_Component_Center.gbr", 0x8343538eb0d024ebull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Bottom_Courtyard.gbr", 0x88d4af70692eec8full},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Bottom_Designator.gbr", 0x1defde366dea795full},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Copper_Signal_Bot.gbr", 0x31780ecf88571cc6ull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Copper_Signal_Top.gbr", 0xb3a296f96b98b459ull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Drawing_1.gbr", 0xc228dca15e8d7e21ull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Drillmap_1.gbr", 0xac0ed05280ee938cull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Keep-out.gbr", 0x164bb010e5afb565ull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Legend_Bot.gbr", 0xa65c58f157a96c20ull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Legend_Top.gbr", 0x2f4f476317ceb2a9ull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_NPTH_Drill.gbr", 0xeabbe0d4a4505357ull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_PTH_Drill.gbr", 0x1eb17ae9807943d9ull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Pads_Bot.gbr", 0xc6e05dcfd455312cull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Pads_Top.gbr", 0x4c1457410ce6b03full},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Paste_Bot.gbr", 0xa0386e9207f0e313ull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Paste_Top.gbr", 0x75723431546465fdull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Profile.gbr", 0x163d842e48a49e27ull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Soldermask_Bot.gbr", 0x38b02a95d32e5311ull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Soldermask_Top.gbr", 0xc5c794b6251ef4fdull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Top_3D_Body.gbr", 0xa3af28a308c1ebe7ull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Top_Assembly.gbr", 0x080b36343f19da2dull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Top_Component_Center.gbr", 0xbaaa18144b133aa2ull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Top_Courtyard.gbr", 0xa6688b1922713d9dull},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Top_Designator.gbr", 0x0f0c96efc0d30f85ull},
    {"gerber-extra/eagle9-gyw/copper_top.gbr", 0x0ba01dcd6b188725ull},
    {"gerber-extra/eagle9-gyw/gerber_job.gbrjob", 0x484d168e7299e9d5ull},
    {"gerber-extra/eagle9-gyw/profile.gbr", 0x52d0ec3df701eacfull},
    {"gerber-extra/eagle9-gyw/silkscreen_top.gbr", 0xae21883bd6563629ull},
    {"gerber-extra/kicad8-x2-pygerber-issue242/example.gbr", 0xc548206c0ea1673dull},
    {"gerber-extra/pads-marsrover2011/Top.pho", 0xd544b514f2b13c68ull},
    {"gerber/boards/8bit-mixtape/mixtape.gbl", 0xcbc5748065a99453ull},
    {"gerber/boards/8bit-mixtape/mixtape.gbo", 0x7f306cf22fe000e1ull},
    {"gerber/boards/8bit-mixtape/mixtape.gbp", 0xb68ce140166f2bc9ull},
    {"gerber/boards/8bit-mixtape/mixtape.gbs", 0x3f4ec6014d4659baull},
    {"gerber/boards/8bit-mixtape/mixtape.gml", 0x9167537e2f1c629dull},
    {"gerber/boards/8bit-mixtape/mixtape.gtl", 0x01ef04250ea02672ull},
    {"gerber/boards/8bit-mixtape/mixtape.gto", 0x1dd04684b3faa41eull},
    {"gerber/boards/8bit-mixtape/mixtape.gtp", 0x5e79a38c3784b972ull},
    {"gerber/boards/8bit-mixtape/mixtape.gts", 0x949aae2ecf7ab4bdull},
    {"gerber/boards/8bit-mixtape/mixtape.txt", 0xcc47af5763a56e8dull},
    {"gerber/boards/clockblock/clockblock-B_Cu.gbr", 0xd9f6f14730f0f30cull},
    {"gerber/boards/clockblock/clockblock-B_Mask.gbr", 0x58776ad1e61d170aull},
    {"gerber/boards/clockblock/clockblock-B_SilkS.gbr", 0xf10b57de42e9af4dull},
    {"gerber/boards/clockblock/clockblock-Edge_Cuts.gbr", 0x4d6ce4d4cb18cfc1ull},
    {"gerber/boards/clockblock/clockblock-F_Cu.gbr", 0x32a40213939f9a45ull},
    {"gerber/boards/clockblock/clockblock-F_Mask.gbr", 0xe7c2610175737ed1ull},
    {"gerber/boards/clockblock/clockblock-F_Paste.gbr", 0xdf7eb7f578ff5385ull},
    {"gerber/boards/clockblock/clockblock-F_SilkS.gbr", 0x7e10cff27e50a2f0ull},
    {"gerber/boards/clockblock/clockblock-NPTH.drl", 0xcc47af5763a56e8dull},
    {"gerber/boards/clockblock/clockblock.drl", 0xcc47af5763a56e8dull},
    {"gerber/boards/core/core.GBL", 0x203a8aeb38a524f7ull},
    {"gerber/boards/core/core.GBO", 0xc9d4b280a79c516cull},
    {"gerber/boards/core/core.GBP", 0x2b71c5d3a581fcdeull},
    {"gerber/boards/core/core.GBS", 0x1a2c2a5a35886337ull},
    {"gerber/boards/core/core.GTL", 0x10312ff06a5d0f74ull},
    {"gerber/boards/core/core.GTO", 0xb93f1caba9325914ull},
    {"gerber/boards/core/core.GTP", 0x2864e833f97f0e1cull},
    {"gerber/boards/core/core.GTS", 0xc32eccacde3dcdc2ull},
    {"gerber/boards/core/core.MIL", 0xa6a886c79af446b9ull},
    {"gerber/boards/core/core.TXT", 0xcc47af5763a56e8dull},
    {"gerber/boards/mchck/mchck-B_Cu.pho", 0x88e3ca7111f4086full},
    {"gerber/boards/mchck/mchck-B_Mask.pho", 0xba5c5b728ac8ae0aull},
    {"gerber/boards/mchck/mchck-B_SilkS.pho", 0xf937c2e761abb5e5ull},
    {"gerber/boards/mchck/mchck-Edge_Cuts.pho", 0x63e06cd0e562da00ull},
    {"gerber/boards/mchck/mchck-F_Cu.pho", 0x730bd187e2e0a18aull},
    {"gerber/boards/mchck/mchck-F_Mask.pho", 0x9ba0595805b8d020ull},
    {"gerber/boards/mchck/mchck-F_SilkS.pho", 0xa7ccf5bc00ef311dull},
    {"gerber/boards/mchck/mchck.drl", 0xcc47af5763a56e8dull},
    {"gerber/boards/usbvil/pic18f14k50.gbl", 0x1bc125c691dbd230ull},
    {"gerber/boards/usbvil/pic18f14k50.gbo", 0x42516594638f2b9dull},
    {"gerber/boards/usbvil/pic18f14k50.gbs", 0xea00d1d36c3b928eull},
    {"gerber/boards/usbvil/pic18f14k50.gko", 0x727c736e5bcdf903ull},
    {"gerber/boards/usbvil/pic18f14k50.gtl", 0x67d756af6f3e250dull},
    {"gerber/boards/usbvil/pic18f14k50.gto", 0x34ffdcd33717d792ull},
    {"gerber/boards/usbvil/pic18f14k50.gts", 0x2078eb004a6b80fbull},
    {"gerber/boards/usbvil/pic18f14k50.txt", 0xcc47af5763a56e8dull},
    {"gerber/cases/arc-strokes/full-circle.gbr", 0x3c4db75cc0e9396eull},
    {"gerber/cases/arc-strokes/multi-quadrant-I-to-II.gbr", 0x1268278528468647ull},
    {"gerber/cases/arc-strokes/multi-quadrant-I-to-III.gbr", 0xb5f324e169df81e7ull},
    {"gerber/cases/arc-strokes/multi-quadrant-I-to-IV.gbr", 0xe3b67d85784dfa74ull},
    {"gerber/cases/arc-strokes/multi-quadrant-II-to-I.gbr", 0x957cda7f100aee0eull},
    {"gerber/cases/arc-strokes/multi-quadrant-II-to-III.gbr", 0xe6f6d234bf92af59ull},
    {"gerber/cases/arc-strokes/multi-quadrant-II-to-IV.gbr", 0x5c55586a563517ffull},
    {"gerber/cases/arc-strokes/multi-quadrant-III-to-I.gbr", 0xd5dbd6c2d09e6faeull},
    {"gerber/cases/arc-strokes/multi-quadrant-III-to-II.gbr", 0xc34750ab6030b902ull},
    {"gerber/cases/arc-strokes/multi-quadrant-III-to-IV.gbr", 0xa533ff3779d32444ull},
    {"gerber/cases/arc-strokes/multi-quadrant-IV-to-I.gbr", 0xc11060fdbd6eae28ull},
    {"gerber/cases/arc-strokes/multi-quadrant-IV-to-II.gbr", 0x6c8a25fc6c01c081ull},
    {"gerber/cases/arc-strokes/multi-quadrant-IV-to-III.gbr", 0xb7bfe84926277759ull},
    {"gerber/cases/arc-strokes/single-quadrant-I-to-II.gbr", 0x30d982203fa8a799ull},
    {"gerber/cases/arc-strokes/single-quadrant-II-to-III.gbr", 0x31d92fe170024123ull},
    {"gerber/cases/arc-strokes/single-quadrant-III-to-IV.gbr", 0xd55091e7b60291c8ull},
    {"gerber/cases/arc-strokes/single-quadrant-IV-to-I.gbr", 0x6ce061ff0eac58f7ull},
    {"gerber/cases/arc-strokes/zero-length.gbr", 0x4d30a8299737f1b7ull},
    {"gerber/cases/drill/arc-route.drl", 0xcc47af5763a56e8dull},
    {"gerber/cases/drill/hit.drl", 0xcc47af5763a56e8dull},
    {"gerber/cases/drill/linear-route.drl", 0xcc47af5763a56e8dull},
    {"gerber/cases/drill/slot.drl", 0xcc47af5763a56e8dull},
    {"gerber/cases/macro-primitives/center-rect-primitive.gbr", 0x92429b6cbeb40053ull},
    {"gerber/cases/macro-primitives/circle-primitive.gbr", 0x6548b721620b5da9ull},
    {"gerber/cases/macro-primitives/lower-left-rect-primitive.gbr", 0xa11a465819eee452ull},
    {"gerber/cases/macro-primitives/moire-primitive.gbr", 0x03e0e4deae52a9b8ull},
    {"gerber/cases/macro-primitives/outline-primitive.gbr", 0x6c281c18ab3c0b9aull},
    {"gerber/cases/macro-primitives/polygon-primitive.gbr", 0x40ebabbf594e276full},
    {"gerber/cases/macro-primitives/rotated-center-rect-primitive.gbr", 0x75b75ab22df90432ull},
    {"gerber/cases/macro-primitives/rotated-lower-left-rect-primitive.gbr", 0xe9b1edd670c3032eull},
    {"gerber/cases/macro-primitives/rotated-moire-primitive.gbr", 0x4756b4a29b710ee3ull},
    {"gerber/cases/macro-primitives/rotated-outline-primitive.gbr", 0xc62c90acbc642096ull},
    {"gerber/cases/macro-primitives/rotated-polygon-primitive.gbr", 0xd6630986bc089305ull},
    {"gerber/cases/macro-primitives/rotated-thermal-primitive.gbr", 0xe5fd1f1d10a85cc0ull},
    {"gerber/cases/macro-primitives/rotated-vector-primitive.gbr", 0x8e0ec239e2f9ec46ull},
    {"gerber/cases/macro-primitives/thermal-primitive.gbr", 0x4b5a8dcae74a79edull},
    {"gerber/cases/macro-primitives/vector-primitive.gbr", 0xacb59ab16991e1ffull},
    {"gerber/cases/macros/clear-with-moire.gbr", 0x8ebc7338e1645490ull},
    {"gerber/cases/macros/clear-with-multiple-exposures.gbr", 0xab51c4e7dbf2d837ull},
    {"gerber/cases/macros/clear-with-thermal.gbr", 0xbf4c08bffc25b504ull},
    {"gerber/cases/macros/multiple-exposures.gbr", 0x935e4d1651149a3aull},
    {"gerber/cases/pads/circle-with-hole.gbr", 0x8049219bf763eaf7ull},
    {"gerber/cases/pads/circle-with-rect-hole.gbr", 0x3952d5156a2577e9ull},
    {"gerber/cases/pads/circle.gbr", 0x376cca47e24b1a3eull},
    {"gerber/cases/pads/obround-with-hole.gbr", 0x850a8060a92ef311ull},
    {"gerber/cases/pads/obround-with-rect-hole.gbr", 0x01eab61f68a4d136ull},
    {"gerber/cases/pads/obround.gbr", 0x9bea1f1764cd20a6ull},
    {"gerber/cases/pads/polygon-rotated.gbr", 0xea98a91a15b7b4e2ull},
    {"gerber/cases/pads/polygon-with-hole.gbr", 0x7db8f45ef4707c87ull},
    {"gerber/cases/pads/polygon-with-rect-hole.gbr", 0xf06e027979cb6e6aull},
    {"gerber/cases/pads/polygon.gbr", 0x70960495f11ebbcfull},
    {"gerber/cases/pads/rectangle-with-hole.gbr", 0x6e909ae4dd632c0full},
    {"gerber/cases/pads/rectangle-with-rect-hole.gbr", 0xe8cbd2cd59fd0dd8ull},
    {"gerber/cases/pads/rectangle.gbr", 0x9f91d321608ad250ull},
    {"gerber/cases/regions/region-with-arc-cut-in.gbr", 0x84047ef76e1e13edull},
    {"gerber/cases/regions/region-with-arcs.gbr", 0x7ff3c25af2b3416full},
    {"gerber/cases/regions/region-with-cut-in-line.gbr", 0x3386d27e20decb93ull},
    {"gerber/cases/regions/region-with-lines.gbr", 0x5ba21670c686eec9ull},
    {"gerber/cases/step-repeats/multi-polarity-over-existing.gbr", 0x208ce288df286edaull},
    {"gerber/cases/step-repeats/multi-polarity-over-self.gbr", 0xed91e0c215593c75ull},
    {"gerber/cases/step-repeats/multi-polarity.gbr", 0xcf05e971dd95b82dull},
    {"gerber/cases/step-repeats/one-polarity.gbr", 0xf74e597c428cb20eull},
    {"gerber/cases/strokes/circle-tool-multi-segment.gbr", 0x28dfde3966f3258cull},
    {"gerber/cases/strokes/circle-tool-single-segment.gbr", 0xf7dede843b309745ull},
    {"gerber/cases/strokes/circle-tool-zero-length.gbr", 0x97f9a2e61c08f0c2ull},
    {"gerber/cases/strokes/rect-tool-multi-segment.gbr", 0xe4ba02f5a5c06437ull},
    {"gerber/cases/strokes/rect-tool-single-segment.gbr", 0x8c7a78523f807741ull},
    {"gerber/cases/strokes/rect-tool-zero-length.gbr", 0xd6151808ba94ecebull},
    {"cases/image-negative.gbr", 0xa32cea04db8c749bull},
    {"cases/open-outline.gbr", 0x2f27d8c95766329full},
    {"cases/trailing-separator.gbr", 0xac17240157a3521dull},
    {"corpus/arc-strokes-multi-quadrant-I-to-III.gbr", 0xb5f324e169df81e7ull},
    {"corpus/arc-strokes-single-quadrant-I-to-II.gbr", 0x30d982203fa8a799ull},
    {"corpus/blocks-and-transforms.gbr", 0xb7326e27afb4b398ull},
    {"corpus/hostile-doubling-blocks.gbr", 0x1142fd49a09b08f5ull},
    {"corpus/hostile-empty-step-repeat.gbr", 0xa2f2b2dba8a6b6c0ull},
    {"corpus/hostile-huge-numbers.gbr", 0xba276281e9c3d389ull},
    {"corpus/hostile-macro-apertures.gbr", 0xff8f104550261a71ull},
    {"corpus/hostile-moire-rings.gbr", 0xbc03e1d7ab7d4eb3ull},
    {"corpus/hostile-nested-scales.gbr", 0x1ce70a787a70aa27ull},
    {"corpus/hostile-polygon-reach.gbr", 0xe29483ec7ef0b062ull},
    {"corpus/hostile-step-repeat-over-budget.gbr", 0xd353532350998722ull},
    {"corpus/macro-primitives-rotated-moire-primitive.gbr", 0x4756b4a29b710ee3ull},
    {"corpus/macro-primitives-rotated-thermal-primitive.gbr", 0xe5fd1f1d10a85cc0ull},
    {"corpus/macros-multiple-exposures.gbr", 0x935e4d1651149a3aull},
    {"corpus/pads-polygon-with-hole.gbr", 0x7db8f45ef4707c87ull},
    {"corpus/regions-region-with-arcs.gbr", 0x7ff3c25af2b3416full},
    {"corpus/rs274d.pho", 0xb8f53c834710dedcull},
    {"corpus/slow-step-repeat-of-arc-regions.gbr", 0x1836ddcb0ab8f47aull},
    {"corpus/step-repeats-multi-polarity.gbr", 0xcf05e971dd95b82dull},
    {"corpus/strokes-rect-tool-multi-segment.gbr", 0xe4ba02f5a5c06437ull},
    {"generated/board-like", 0x7e21cd28c8a42110ull},
    {"generated/nested-scales", 0xeb3cb079906c1362ull},
    {"generated/doubling-blocks", 0x1142fd49a09b08f5ull},
    {"generated/macro-apertures", 0xff8f104550261a71ull},
};

// Hashes one input and compares it with its row. Neither failure ends the test, so a single run
// prints the rows of all files that changed, ready to be pasted.
void expect_pinned(const std::string& name, const std::string& bytes) {
    const uint64_t h = file_hash(bytes);
    const auto it = pinned.find(name);
    char row[512];
    // Sixteen digits with leading zeros, in the form the table uses, as in 0x080b36343f19da2d. The
    // cast is there because uint64_t is not unsigned long long on each platform, while %llx
    // expects just that.
    std::snprintf(row, sizeof row, "    {\"%s\", 0x%016llxull},", name.c_str(), static_cast<unsigned long long>(h));
    if (it == pinned.end())
        ADD_FAILURE() << "no pinned hash; row:\n" << row;
    else
        EXPECT_EQ(it->second, h) << "row:\n" << row;
}

// Pins each file under a folder, subfolders included, by its path relative to that folder. The
// prefix keeps names from different folders apart in the one table, and a renamed file needs a new
// row even when its bytes stay the same.
void expect_folder_pinned(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> files;
    // README and .md files are left out, so editing the notes beside the inputs needs no new pins.
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && e.path().filename() != "README" && e.path().extension() != ".md")
            files.push_back(e.path());
    // A directory walk comes in no set order; sorting makes the printed rows come out alike in
    // each run.
    std::sort(files.begin(), files.end());
    // Without this an empty or wrongly set folder would pass with nothing compared.
    EXPECT_FALSE(files.empty()) << folder;
    for (const fs::path& f : files) {
        const auto bytes = platform::read_file(f);
        // Leaves this function only: the test that called it goes on with its next folder.
        ASSERT_TRUE(bytes) << f;
        expect_pinned(prefix + fs::relative(f, folder).string(), *bytes);
    }
}

TEST(GerberCallbackHash, FixtureFilesGiveThePinnedCallbacks) {
    // The filter lets each name through, so drill and job files are hashed too. For them the pin
    // records how the reader turns them down; the .drl rows all hold one value, since nothing the
    // reader gives back there depends on their content.
    const auto files = test::fixture_files({"gerber", "gerber-extra"}, [](std::string_view) { return true; });
    // Catches a fixture folder that is missing or half filled, where the loop below would have
    // little or nothing to compare.
    ASSERT_GT(files.size(), 100u);
    for (const std::string& f : files) {
        const auto bytes = platform::read_file(test::fixture(f));
        ASSERT_TRUE(bytes) << f;
        expect_pinned(f, *bytes);
    }
}

TEST(GerberCallbackHash, CasesSeedsAndGeneratedFilesGiveThePinnedCallbacks) {
    // Both folder names are macros that have to be defined by the build.
    expect_folder_pinned(DOVA_GERBER_CASES_DIR, "cases/");
    expect_folder_pinned(DOVA_GERBER_CORPUS_DIR, "corpus/");
    // About 100 kB of text. The generators are part of what is pinned: a change to what they write
    // moves these hashes with no change in the reader.
    expect_pinned("generated/board-like", test::board_like_gerber(100 << 10));
    expect_pinned("generated/nested-scales", test::hostile_nested_scales(4));
    // Gives the same hash as the corpus file hostile-doubling-blocks.gbr, and the macro apertures
    // below match theirs, so a change in the reader moves both rows of a pair together.
    expect_pinned("generated/doubling-blocks", test::hostile_doubling_blocks(12));
    expect_pinned("generated/macro-apertures", test::hostile_macro_apertures(50, 3));
}

}  // namespace
