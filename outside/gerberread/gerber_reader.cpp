#include "gerber_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <span>
#include <unordered_map>

#include "common/progress_stop.h"
#include "gerber_aperture.h"
#include "gerber_format.h"
#include "gerber_lexer.h"
#include "gerber_number_p.h"
#include "gerber_reader_p.h"

namespace dova::gerber {

namespace {

constexpr double mm_per_inch = 25.4;
constexpr double deg = std::numbers::pi / 180.0;
// Start and end of an arc closer than this are one point: a full circle in
// multi-quadrant mode. Far below any format's resolution.
constexpr double same_point_in = 1e-9;
// Scales of derived apertures are compared at this resolution.
constexpr double scale_key_unit = 1e-9;
// Step-and-repeat counts beyond this are damage; real panels hold dozens.
constexpr long max_repeat_per_axis = 100000;
// The work one read may do [units]: an object, aperture primitive or point
// handed to the host, a step-and-repeat copy (an empty one too), an object
// recorded for a block or a repeat, sixteen bytes of a macro body
// evaluated. A real board's file costs a unit or two per byte, also as a
// panel of copies; a few hostile bytes asking for millions of copies,
// shapes or points are refused before that work is done.
constexpr long long work_base_units = 250'000;
constexpr long long work_units_per_byte = 8;
constexpr long long max_work_units = 50'000'000;
constexpr long long macro_bytes_per_unit = 16;
// Memory one read may hold besides the file: objects recorded for blocks
// and repeats, the open region's vertices, the apertures' kept primitives
// [bytes]. A recorded object takes about twenty times the bytes of its
// statement, so a whole file recorded for a panel fits; blocks nested to
// multiply a few bytes do not.
constexpr long long kept_base_bytes = 64LL << 20;
constexpr long long kept_bytes_per_input_byte = 32;
constexpr long long max_kept_bytes = 1LL << 30;
// Scales (LS, SF, a block flashed with a scale inside a scaled block)
// beyond this are damage, not a drawing.
constexpr double max_scale = 1e6;

// What a byte of a word command starts: a coordinate (X, Y, I, J in either
// case, numbered as the word's slots), a blank, or a code letter (any other
// byte: G, D, M and N are known, the rest are noted).
enum class word_letter : uint8_t { x, y, i, j, blank, code };
constexpr std::array<word_letter, 256> word_letters = [] {
    std::array<word_letter, 256> t{};
    t.fill(word_letter::code);
    t['X'] = t['x'] = word_letter::x;
    t['Y'] = t['y'] = word_letter::y;
    t['I'] = t['i'] = word_letter::i;
    t['J'] = t['j'] = word_letter::j;
    t[' '] = t['\t'] = word_letter::blank;
    return t;
}();

bool within(double v, double limit) { return std::abs(v) <= limit; }  // false for NaN
bool within(geo_point p, double limit) { return within(p.x, limit) && within(p.y, limit); }

bool near(geo_point a, geo_point b) { return std::abs(a.x - b.x) < same_point_in && std::abs(a.y - b.y) < same_point_in; }

double normalised_deg(double a) {
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
}

std::vector<std::string_view> split_blocks(std::string_view text) {
    std::vector<std::string_view> blocks;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t p = text.find('*', start);
        if (p == std::string_view::npos) p = text.size();
        std::string_view b = text.substr(start, p - start);
        while (!b.empty() && (b.front() == ' ' || b.front() == '\t')) b.remove_prefix(1);
        while (!b.empty() && (b.back() == ' ' || b.back() == '\t')) b.remove_suffix(1);
        if (!b.empty()) blocks.push_back(b);
        start = p + 1;
    }
    return blocks;
}

std::vector<double> parse_modifier_list(std::string_view t, bool& ok) {
    std::vector<double> v;
    ok = true;
    std::size_t start = 0;
    while (start <= t.size()) {
        std::size_t p = t.find_first_of("Xx", start);
        if (p == std::string_view::npos) p = t.size();
        // "C,0.1X": a separator after the last modifier adds none.
        if (p == start && p == t.size() && !v.empty()) break;
        double d;
        if (!parse_decimal(t.substr(start, p - start), d)) {
            ok = false;
            return v;
        }
        v.push_back(d);
        start = p + 1;
    }
    return v;
}

}  // namespace

// ---- affine ----

geo_point affine::apply(geo_point p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }

affine affine::then(const affine& o) const {
    // o after this
    affine r;
    r.a = o.a * a + o.b * c;
    r.b = o.a * b + o.b * d;
    r.c = o.c * a + o.d * c;
    r.d = o.c * b + o.d * d;
    r.tx = o.a * tx + o.b * ty + o.tx;
    r.ty = o.c * tx + o.d * ty + o.ty;
    return r;
}

similarity affine::decompose() const {
    similarity s;
    if (b == 0 && c == 0 && !std::signbit(c) && a == d && a > 0) {
        // Unturned and unmirrored, as nearly every object is: the general
        // form's result (sqrt(a * a) is a, atan2(0, a) is 0) without its cost.
        s.mirror_x = false;
        s.scale = a;
        s.angle = 0;
        return s;
    }
    const double det = a * d - b * c;
    s.mirror_x = det < 0;
    s.scale = std::sqrt(std::abs(det));
    // this = scale * R(angle) * F, with F the mirror x -> -x when mirrored.
    s.angle = s.mirror_x ? std::atan2(-c, -a) / deg : std::atan2(c, a) / deg;
    return s;
}

affine affine::translation(double x, double y) {
    affine r;
    r.tx = x;
    r.ty = y;
    return r;
}

affine affine::rotation(double angle_deg) {
    affine r;
    // Quarter turns swap coordinates exactly.
    const double q = angle_deg / 90.0;
    if (q == std::round(q)) {
        const int k = static_cast<int>(std::fmod(std::fmod(q, 4.0) + 4.0, 4.0));
        const double cs[4] = {1, 0, -1, 0}, sn[4] = {0, 1, 0, -1};
        r.a = cs[k];
        r.b = -sn[k];
        r.c = sn[k];
        r.d = cs[k];
        return r;
    }
    r.a = std::cos(angle_deg * deg);
    r.b = -std::sin(angle_deg * deg);
    r.c = -r.b;
    r.d = r.a;
    return r;
}

affine affine::scaling(double sx, double sy) {
    affine r;
    r.a = sx;
    r.d = sy;
    return r;
}

// ---- interpreter ----

class interpreter {
public:
    interpreter(std::string_view bytes, const reader_callbacks& host, void* work, const GerberReadOptions* options)
        : bytes_(bytes), host_(host), work_(work), options_(options) {
        // The work budget grows with the file, up to a fixed cap.
        const long long size = static_cast<long long>(std::min<std::size_t>(bytes.size(), max_work_units));
        work_limit_ = std::min(max_work_units, work_base_units + work_units_per_byte * size);
        work_left_ = work_limit_;
        kept_limit_ = std::min(max_kept_bytes, kept_base_bytes + kept_bytes_per_input_byte * size);
        if (options) {
            if (options->absolute != -1) fmt_.incremental = options->absolute == 0, forced_notation_ = true;
            if (options->inch != -1) fmt_.inch = options->inch != 0, forced_units_ = true;
            if (options->zero_suppression != -1) fmt_.trailing_omitted = options->zero_suppression == 2, forced_zeros_ = true;
            if (options->integer_digits >= 0 && options->integer_digits <= 9)
                fmt_.integer_digits = options->integer_digits, forced_digits_ = true;
            if (options->decimal_digits >= 0 && options->decimal_digits <= 9)
                fmt_.decimal_digits = options->decimal_digits, forced_digits_ = true;
            layer_kind_ = options->layer_kind;
        }
        image_s_ = image_.decompose();
    }

    gerber_read_result run(std::string_view layer_name);

private:
    struct aperture_entry {
        int dcode = 0;
        std::string name;
        int block = -1;  // index into blocks_ for a block aperture
        aperture_shape shape;
        int32_t host_number = 0;  // 0: not sent, flashes pass the D-code unchanged
        std::map<std::pair<bool, long long>, int32_t> derived;
    };
    struct recorder {
        bool is_block = false;
        int dcode = 0;                 // block being defined
        long nx = 1, ny = 1;           // step and repeat
        double dx = 0, dy = 0;
        recording rec;
        long long bytes = 0;           // kept for rec [bytes]
    };

    // commands
    void word(std::string_view w);
    void extended(std::string_view text);
    void parameter(std::string_view block, std::span<const std::string_view> rest, bool& consumed_rest);
    void define_aperture(std::string_view b);
    void operation(int op, bool has_x, bool has_y, double x, double y, bool has_i, bool has_j, double i, double j);
    void set_polarity(bool dark);
    void close_step_repeat();
    void close_region_contour();
    void finish();

    // objects
    void deliver(const gobj& o, std::span<const arc_vertex> verts);
    void deliver_transformed(const gobj& o, std::span<const arc_vertex> verts, const affine& t, bool invert);
    void flash_block(const aperture_entry& ap, geo_point at);
    void emit(const gobj& o, std::span<const arc_vertex> verts);
    // The host scales arrays in place: verts is the caller's scratch.
    void send(const gobj& o, std::vector<arc_vertex>& verts);
    void hold_negative(const gobj& o, std::span<const arc_vertex> verts);
    void send_negative_image();
    int32_t host_aperture(int index, const affine& m);
    int32_t send_aperture(int dcode, const std::string& name, const aperture_shape& shape);
    bool charge_work(long long units);
    bool keep_bytes(long long bytes);
    void release_bytes(long long bytes) { kept_ += bytes <= kept_ ? -bytes : -kept_; }
    void out_of_range(const char* what);

    double unit() const { return fmt_.inch ? 1.0 : 1.0 / mm_per_inch; }
    const affine& aperture_transform() const;
    int current_aperture();
    void set_aperture(int dcode, int index) {
        if (dcode >= 0 && dcode < small_dcode_limit) {
            const auto at = static_cast<std::size_t>(dcode);
            if (by_small_dcode_.size() <= at) by_small_dcode_.resize(at + 1, -1);
            by_small_dcode_[at] = index;
        } else {
            by_large_dcode_[dcode] = index;
        }
        current_aperture_valid_ = false;
    }
    void note(std::string text) {
        if (notes_.size() < 1000) notes_.push_back({line_, std::move(text)});
    }
    void fail(std::string text) {
        if (!failed_) {
            failed_ = true;
            error_ = std::move(text);
            error_line_ = line_;
        }
    }

    std::string_view bytes_;
    const reader_callbacks& host_;
    void* work_;
    const GerberReadOptions* options_;
    void* sub_ = nullptr;
    int32_t layer_kind_ = 0;
    std::string layer_name_;
    int layer_count_ = 1;

    number_format fmt_;
    bool forced_notation_ = false, forced_units_ = false, forced_zeros_ = false, forced_digits_ = false;

    geo_point cur_{0, 0};
    int interpolation_ = 1;     // 1 linear, 2 clockwise, 3 counter-clockwise
    int quadrant_mode_ = 0;     // 0 not set, 74 single, 75 multi
    int last_op_ = 0;
    int current_dcode_ = -1;
    // The aperture index of current_dcode_ (-1: none), looked up again only
    // when the D-code or the apertures change: every flash and draw asks.
    int current_aperture_ = -1;
    bool current_aperture_valid_ = false;
    bool region_ = false;
    std::vector<arc_vertex> contour_;
    std::vector<arc_vertex> closing_;  // the contour being closed
    // Objects start as copies of this. Cleared in place, an object's size
    // makes the compiler use a string instruction that costs more than the
    // object's whole delivery; a copy takes a few wide moves.
    const gobj blank_{};
    bool dark_ = true;
    int mirror_ = 0;            // bit 1: x -> -x, bit 2: y -> -y
    double rotation_ = 0;
    double scale_ = 1;
    // aperture_transform() of the values above, and the values it was made of.
    mutable affine aperture_m_;
    mutable bool aperture_m_valid_ = false;
    mutable int aperture_m_mirror_ = 0;
    mutable double aperture_m_rotation_ = 0, aperture_m_scale_ = 1;
    affine image_;              // deprecated image parameters
    similarity image_s_;        // image_.decompose()
    double image_offset_x_ = 0, image_offset_y_ = 0, image_scale_x_ = 1, image_scale_y_ = 1;
    int image_rotation_ = 0, image_mirror_ = 0;
    bool image_swap_ = false;
    // A negative image is a dark area of the image's extent with the
    // objects cut out of it: objects wait here until the extent is known.
    bool negative_image_ = false;
    bool sent_any_ = false;
    long long objects_sent_ = 0;
    recording negative_;
    std::vector<void*> negative_subs_;
    geo_rect negative_extent_ = geo_rect_empty;

    std::vector<aperture_entry> apertures_;
    // Index into apertures_ by D-code. Files number apertures from 10 up to
    // a few hundred: a table, with a map for the rare large number.
    static constexpr int small_dcode_limit = 10000;
    std::vector<int> by_small_dcode_;  // -1: none
    std::unordered_map<int, int> by_large_dcode_;
    std::unordered_map<std::string, aperture_macro> macros_;
    std::vector<recording> blocks_;
    std::vector<recorder> recorders_;

    long long work_limit_ = 0, work_left_ = 0;
    long long kept_limit_ = 0, kept_ = 0, kept_peak_ = 0;  // [bytes]
    bool stopped_ = false, failed_ = false;
    std::string error_;
    int error_line_ = 0;
    int line_ = 0;
    std::vector<read_note> notes_;
    std::vector<geo_point> point_scratch_;
    std::vector<arc_vertex> vertex_scratch_;
    std::vector<aperture_primitive> primitive_scratch_;
    // decompose() of the last aperture transform asked for, and the flash
    // angle made of it: objects in a row share one transform, and both
    // depend on its linear part's bits alone.
    struct decomposition {
        std::array<uint64_t, 4> key{};  // bits of a, b, c, d
        similarity s;
        double flash_angle = 0;  // [degrees] in [0, 360)
        bool valid = false;
    };
    decomposition decomposed_;
    const decomposition& decomposed(const affine& m);
};

bool interpreter::charge_work(long long units) {
    if (units >= 0 && units <= work_left_) {
        work_left_ -= units;
        return true;
    }
    fail("the file asks for more work than one read may do (" + std::to_string(work_limit_) +
         " objects, copies, primitives and points for a file of this size)");
    return false;
}

bool interpreter::keep_bytes(long long bytes) {
    if (bytes >= 0 && bytes <= kept_limit_ - kept_) {
        kept_ += bytes;
        kept_peak_ = std::max(kept_peak_, kept_);
        return true;
    }
    fail("the file needs more memory for blocks, repeats, regions and apertures than one read may hold (" +
         std::to_string(kept_limit_ >> 20) + " MiB for a file of this size)");
    return false;
}

void interpreter::out_of_range(const char* what) {
    fail(std::string(what) + " beyond what a drawing can hold (lengths up to 1e6 inch, scales up to 1e6)");
}

int interpreter::current_aperture() {
    if (!current_aperture_valid_) {
        const int d = current_dcode_;
        if (d >= 0 && d < small_dcode_limit) {
            const auto at = static_cast<std::size_t>(d);
            current_aperture_ = at < by_small_dcode_.size() ? by_small_dcode_[at] : -1;
        } else {
            const auto it = by_large_dcode_.find(d);
            current_aperture_ = it == by_large_dcode_.end() ? -1 : it->second;
        }
        current_aperture_valid_ = true;
    }
    return current_aperture_;
}

const interpreter::decomposition& interpreter::decomposed(const affine& m) {
    const std::array<uint64_t, 4> key{std::bit_cast<uint64_t>(m.a), std::bit_cast<uint64_t>(m.b),
                                      std::bit_cast<uint64_t>(m.c), std::bit_cast<uint64_t>(m.d)};
    // Element by element: the array's operator compares through memcmp, a call.
    const auto& k = decomposed_.key;
    if (!decomposed_.valid || k[0] != key[0] || k[1] != key[1] || k[2] != key[2] || k[3] != key[3]) {
        decomposed_.key = key;
        decomposed_.s = m.decompose();
        const double angle = normalised_deg(decomposed_.s.angle);
        decomposed_.flash_angle = std::abs(angle - 360.0) < 1e-9 ? 0.0 : angle;
        decomposed_.valid = true;
    }
    return decomposed_;
}

const affine& interpreter::aperture_transform() const {
    // Made again only when LM, LR or LS changed it: objects far outnumber them.
    if (!aperture_m_valid_ || aperture_m_mirror_ != mirror_ || aperture_m_rotation_ != rotation_ ||
        aperture_m_scale_ != scale_) {
        // Mirror first, then rotate, then scale.
        const affine m = affine::scaling((mirror_ & 1) ? -1 : 1, (mirror_ & 2) ? -1 : 1);
        aperture_m_ = m.then(affine::rotation(rotation_)).then(affine::scaling(scale_, scale_));
        aperture_m_mirror_ = mirror_;
        aperture_m_rotation_ = rotation_;
        aperture_m_scale_ = scale_;
        aperture_m_valid_ = true;
    }
    return aperture_m_;
}

gerber_read_result interpreter::run(std::string_view layer_name) {
    gerber_read_result result;
    layer_name_ = std::string(layer_name);
    if (!host_.open_layer) return result;
    sub_ = host_.open_layer(work_, layer_name_.c_str(), layer_kind_);
    if (!sub_) {
        result.error = "the host refused the layer";
        return result;
    }
    result.recognised = true;
    gerber_lexer lexer(bytes_);
    gerber_command cmd;
    int last_percent = -1;
    if (host_.progress) host_.progress(0), last_percent = 0;
    while (!stopped_ && !failed_) {
        const lex_status s = lexer.next(cmd);
        if (s == lex_status::end) break;
        line_ = cmd.line;
        if (s == lex_status::truncated) {
            fail("the file ends inside an extended command");
            break;
        }
        if (cmd.type == gerber_command::kind::word)
            word(cmd.text);
        else
            extended(cmd.text);
        if (host_.progress && !bytes_.empty()) {
            const int pct = static_cast<int>(lexer.offset() * 100 / bytes_.size());
            if (pct > last_percent) {
                last_percent = pct;
                // The host's stop ends the read here; the host takes back what came so far.
                if (host_.progress(pct) == boardcore_progress_stop) fail("the read was stopped");
            }
        }
    }
    finish();
    send_negative_image();
    if (host_.progress && last_percent < 100 && !failed_) host_.progress(100);
    result.complete = !failed_;
    result.error = error_;
    result.error_line = error_line_;
    result.notes = std::move(notes_);
    result.ended = stopped_;
    result.last_line = line_;
    result.objects = objects_sent_;
    result.work_done = work_limit_ - work_left_;
    result.work_limit = work_limit_;
    result.kept_bytes_peak = kept_peak_;
    return result;
}

void interpreter::finish() {
    if (failed_) return;
    if (region_) {
        close_region_contour();
        region_ = false;
    }
    while (!recorders_.empty() && !failed_) {
        if (recorders_.back().is_block) {
            note("block aperture not closed at the end of the file");
            recorders_.pop_back();
        } else {
            close_step_repeat();
        }
    }
}

// ---- word commands ----

void interpreter::word(std::string_view w) {
    while (!w.empty() && (w.front() == ' ' || w.front() == '\t')) w.remove_prefix(1);
    if (w.empty()) return;
    // Comments: G04 (or G4) and everything after it.
    if (w.size() >= 2 && (w[0] == 'G' || w[0] == 'g')) {
        std::size_t k = 1;
        while (k < w.size() && w[k] == '0') ++k;
        if (k < w.size() && w[k] == '4' && (k + 1 >= w.size() || w[k + 1] < '0' || w[k + 1] > '9')) return;
    }
    // X, Y, I, J in turn.
    bool has[4] = {false, false, false, false};
    double at[4] = {0, 0, 0, 0};
    int op = 0;
    std::size_t p = 0;
    while (p < w.size()) {
        const char c = w[p++];
        const word_letter kind = word_letters[static_cast<unsigned char>(c)];
        if (kind == word_letter::blank) continue;
        std::size_t length = 0;
        if (kind != word_letter::code) {
            double v;
            const bool ok = read_coordinate(w.substr(p), fmt_, v, length);
            p += length;
            if (!ok) {
                note("bad coordinate number");
                return;
            }
            const auto k = static_cast<std::size_t>(kind);
            has[k] = true;
            at[k] = v * unit();
            continue;
        }
        const char letter = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        long n = 0;
        const bool ok = read_code(w.substr(p), n, length);
        p += length;
        if (!ok) {
            note("unreadable word command");
            return;
        }
        switch (letter) {
        case 'G':
            switch (n) {
            case 1: case 10: case 11: case 12: interpolation_ = 1; break;
            case 2: interpolation_ = 2; break;
            case 3: interpolation_ = 3; break;
            case 36:
                if (region_) close_region_contour();
                region_ = true;
                contour_.clear();
                break;
            case 37:
                if (region_) close_region_contour();
                region_ = false;
                break;
            case 54: case 55: break;  // aperture select and flash prefixes
            case 70: if (!forced_units_) fmt_.inch = true; break;
            case 71: if (!forced_units_) fmt_.inch = false; break;
            case 74: quadrant_mode_ = 74; break;
            case 75: quadrant_mode_ = 75; break;
            case 90: if (!forced_notation_) fmt_.incremental = false; break;
            case 91: if (!forced_notation_) fmt_.incremental = true; break;
            default: note("unknown G code G" + std::to_string(n));
            }
            break;
        case 'D':
            if (n >= 1 && n <= 3) {
                op = static_cast<int>(n);
            } else if (n >= 10 && n <= 2147483647L) {
                current_dcode_ = static_cast<int>(n);
                current_aperture_valid_ = false;
            } else {
                note("unknown D code D" + std::to_string(n));
            }
            break;
        case 'M':
            if (n == 0 || n == 2) stopped_ = true;
            break;
        case 'N':
            break;  // sequence numbers
        default:
            note(std::string("unknown code letter ") + letter);
            return;
        }
    }
    const bool has_x = has[0], has_y = has[1];
    if (op == 0 && (has_x || has_y) && last_op_ != 0) op = last_op_;  // modal operation of older files
    if (op == 0 && (has_x || has_y)) op = 2;
    if (op != 0 && !stopped_) operation(op, has_x, has_y, at[0], at[1], has[2], has[3], at[2], at[3]);
}

bool arc_geometry(geo_point s, geo_point e, double i, double j, bool cw, bool multi, geo_point& centre,
                  double& radius, double& start, double& sweep) {
    if (multi) {
        centre = {s.x + i, s.y + j};
        radius = std::hypot(s.x - centre.x, s.y - centre.y);
        start = std::atan2(s.y - centre.y, s.x - centre.x) / deg;
        const double end = std::atan2(e.y - centre.y, e.x - centre.x) / deg;
        if (near(s, e)) {
            sweep = cw ? -360.0 : 360.0;
        } else {
            double ccw = normalised_deg(end - start);
            if (ccw == 0) ccw = 360.0;
            sweep = cw ? -(360.0 - ccw) : ccw;
            if (cw && sweep == 0) sweep = -360.0;
        }
        return radius > 0;
    }
    // Single quadrant: offsets are unsigned; the centre is the one of the
    // four candidates that gives an arc of at most 90 degrees with the
    // closest radii at both ends.
    if (near(s, e)) return false;
    double best = 1e300;
    bool found = false;
    for (int k = 0; k < 4; ++k) {
        const geo_point c{s.x + ((k & 1) ? -std::abs(i) : std::abs(i)), s.y + ((k & 2) ? -std::abs(j) : std::abs(j))};
        const double rs = std::hypot(s.x - c.x, s.y - c.y), re = std::hypot(e.x - c.x, e.y - c.y);
        const double a0 = std::atan2(s.y - c.y, s.x - c.x) / deg, a1 = std::atan2(e.y - c.y, e.x - c.x) / deg;
        const double sw = cw ? -normalised_deg(a0 - a1) : normalised_deg(a1 - a0);
        if (std::abs(sw) > 90.0 + 1e-6) continue;
        const double err = std::abs(rs - re);
        if (err < best) {
            best = err;
            found = true;
            centre = c;
            radius = rs;
            start = a0;
            sweep = sw;
        }
    }
    return found && radius > 0;
}

void interpreter::operation(int op, bool has_x, bool has_y, double x, double y, bool has_i, bool has_j, double i,
                            double j) {
    last_op_ = op;
    geo_point target = cur_;
    if (fmt_.incremental) {
        if (has_x) target.x += x;
        if (has_y) target.y += y;
    } else {
        if (has_x) target.x = x;
        if (has_y) target.y = y;
    }
    if (!has_i) i = 0;
    if (!has_j) j = 0;
    const geo_point from = cur_;
    cur_ = target;

    if (op == 2) {
        if (region_) {
            close_region_contour();
        }
        return;
    }
    if (op == 3) {
        if (region_) {
            note("flash inside a region");
            return;
        }
        const int index = current_aperture();
        if (index >= 0 && apertures_[static_cast<std::size_t>(index)].block >= 0) {
            flash_block(apertures_[static_cast<std::size_t>(index)], target);
            return;
        }
        gobj o = blank_;
        o.type = gobj::kind::flash;
        o.dark = dark_;
        o.aperture = index;
        o.dcode = current_dcode_ < 0 ? 0 : current_dcode_;
        o.m = aperture_transform();
        o.p0 = target;
        deliver(o, {});
        return;
    }
    // D01: a draw.
    gobj o = blank_;
    o.dark = dark_;
    o.p0 = from;
    o.p1 = target;
    bool arc = interpolation_ != 1;
    if (arc) {
        const bool multi = quadrant_mode_ == 75 || (quadrant_mode_ == 0 && (i < 0 || j < 0));
        if (!arc_geometry(from, target, i, j, interpolation_ == 2, multi, o.centre, o.radius, o.start, o.sweep)) {
            arc = false;  // a degenerate arc draws as a straight segment
        }
    }
    if (region_) {
        if (!keep_bytes((contour_.empty() ? 2 : 1) * static_cast<long long>(sizeof(arc_vertex)))) return;
        if (contour_.empty()) contour_.push_back(arc_vertex{0, from.x, from.y, 0, 0, 0});
        if (arc)
            contour_.push_back(arc_vertex{0, o.centre.x, o.centre.y, 2 * o.radius, o.start, o.start + o.sweep});
        else
            contour_.push_back(arc_vertex{0, target.x, target.y, 0, 0, 0});
        return;
    }
    const int index = current_aperture();
    if (index >= 0 && apertures_[static_cast<std::size_t>(index)].block >= 0) {
        note("a block aperture cannot draw");
        return;
    }
    o.type = arc ? gobj::kind::arc : gobj::kind::line;
    o.aperture = index;
    o.dcode = current_dcode_ < 0 ? 0 : current_dcode_;
    o.m = aperture_transform();
    deliver(o, {});
}

void interpreter::close_region_contour() {
    // The contour moves to closing_ and contour_ takes closing_'s storage,
    // so regions in a row allocate nothing.
    std::vector<arc_vertex>& c = closing_;
    c.swap(contour_);
    contour_.clear();
    release_bytes(static_cast<long long>(c.size() * sizeof(arc_vertex)));
    if (c.size() < 2) return;
    bool has_arc = false;
    for (const arc_vertex& v : c) has_arc |= v.diameter > 0;
    if (!has_arc && c.size() < 3) return;
    gobj o = blank_;
    o.type = gobj::kind::region;
    o.dark = dark_;
    deliver(o, c);
}

// ---- extended commands ----

void interpreter::extended(std::string_view text) {
    const std::vector<std::string_view> blocks = split_blocks(text);
    for (std::size_t k = 0; k < blocks.size() && !failed_ && !stopped_; ++k) {
        bool consumed = false;
        parameter(blocks[k], std::span<const std::string_view>(blocks).subspan(k + 1), consumed);
        if (consumed) break;
    }
}

void interpreter::set_polarity(bool dark) {
    if (dark == dark_) return;
    dark_ = dark;
    if (options_ && options_->lp_new_layer && host_.next_layer) {
        const std::string name = layer_name_ + "_" + std::to_string(++layer_count_);
        if (void* s = host_.next_layer(work_, name.c_str(), layer_kind_)) sub_ = s;
    }
}

void interpreter::parameter(std::string_view b, std::span<const std::string_view> rest, bool& consumed_rest) {
    const std::string_view code = b.substr(0, 2);
    const std::string_view arg = b.substr(std::min<std::size_t>(2, b.size()));
    if (code == "FS") {
        number_format f = fmt_;
        if (!parse_format_statement(b, f)) {
            note("bad format statement");
            return;
        }
        if (!forced_zeros_) fmt_.trailing_omitted = f.trailing_omitted;
        if (!forced_notation_) fmt_.incremental = f.incremental;
        if (!forced_digits_) fmt_.integer_digits = f.integer_digits, fmt_.decimal_digits = f.decimal_digits;
    } else if (code == "MO") {
        if (forced_units_) return;
        if (arg == "IN") fmt_.inch = true;
        else if (arg == "MM") fmt_.inch = false;
        else note("unknown unit");
    } else if (code == "AD") {
        define_aperture(arg);
    } else if (code == "AM") {
        aperture_macro m;
        m.name = std::string(arg);
        for (std::string_view r : rest) {
            m.blocks.emplace_back(r);
            m.body_bytes += r.size();
        }
        consumed_rest = true;
        macros_[m.name] = std::move(m);
    } else if (code == "AB") {
        if (arg.empty()) {
            if (!recorders_.empty() && !recorders_.back().is_block) close_step_repeat();
            if (recorders_.empty() || !recorders_.back().is_block) {
                note("block end without a block");
                return;
            }
            recorder r = std::move(recorders_.back());
            recorders_.pop_back();
            aperture_entry e;
            e.dcode = r.dcode;
            e.name = "block";
            e.block = static_cast<int>(blocks_.size());
            blocks_.push_back(std::move(r.rec));
            set_aperture(e.dcode, static_cast<int>(apertures_.size()));
            apertures_.push_back(std::move(e));
            return;
        }
        long n = 0;
        if (arg[0] != 'D' || !parse_int(arg.substr(1), n) || n < 10 || n > 2147483647L) {
            note("bad block aperture number");
            return;
        }
        recorder r;
        r.is_block = true;
        r.dcode = static_cast<int>(n);
        recorders_.push_back(std::move(r));
    } else if (code == "SR") {
        if (!recorders_.empty() && !recorders_.back().is_block) close_step_repeat();
        if (arg.empty()) return;
        long nx = 1, ny = 1;
        double dx = 0, dy = 0;
        std::size_t p = 0;
        while (p < arg.size()) {
            const char c = arg[p++];
            std::size_t q = p;
            while (q < arg.size() && arg[q] != 'X' && arg[q] != 'Y' && arg[q] != 'I' && arg[q] != 'J') ++q;
            const std::string_view v = arg.substr(p, q - p);
            p = q;
            bool ok = true;
            if (c == 'X') ok = parse_int(v, nx);
            else if (c == 'Y') ok = parse_int(v, ny);
            else if (c == 'I') ok = parse_decimal(v, dx);
            else if (c == 'J') ok = parse_decimal(v, dy);
            if (!ok) {
                note("bad step and repeat");
                return;
            }
        }
        if (nx < 1 || ny < 1 || nx > max_repeat_per_axis || ny > max_repeat_per_axis) {
            fail("step and repeat count out of range");
            return;
        }
        if (!within(dx * unit(), max_length_in) || !within(dy * unit(), max_length_in)) {
            out_of_range("step and repeat distance");
            return;
        }
        if (nx == 1 && ny == 1) return;
        recorder r;
        r.nx = nx;
        r.ny = ny;
        r.dx = dx * unit();
        r.dy = dy * unit();
        recorders_.push_back(std::move(r));
    } else if (code == "LP") {
        if (arg == "D") set_polarity(true);
        else if (arg == "C") set_polarity(false);
        else note("unknown polarity");
    } else if (code == "LM") {
        if (arg == "N") mirror_ = 0;
        else if (arg == "X") mirror_ = 1;
        else if (arg == "Y") mirror_ = 2;
        else if (arg == "XY") mirror_ = 3;
        else note("unknown mirroring");
    } else if (code == "LR") {
        double v;
        if (parse_decimal(arg, v)) rotation_ = v; else note("bad rotation");
    } else if (code == "LS") {
        double v;
        if (parse_decimal(arg, v) && v > max_scale) out_of_range("scale");
        else if (parse_decimal(arg, v) && v > 0) scale_ = v;
        else note("bad scale");
    } else if (code == "LN") {
        if (options_ && options_->ln_new_layer && host_.next_layer) {
            const std::string name(arg);
            if (void* s = host_.next_layer(work_, name.c_str(), layer_kind_)) sub_ = s;
        }
    } else if (code == "IP") {
        if (arg != "NEG" && arg != "POS") note("unknown image polarity");
        else if (sent_any_ || !negative_.objs.empty()) note("image polarity after the first object is passed over");
        else negative_image_ = arg == "NEG";
    } else if (code == "OF" || code == "SF") {
        double a = code == "OF" ? 0 : 1, bb = a;
        std::size_t p = 0;
        while (p < arg.size()) {
            const char c = arg[p++];
            std::size_t q = p;
            while (q < arg.size() && arg[q] != 'A' && arg[q] != 'B') ++q;
            double v;
            if (!parse_decimal(arg.substr(p, q - p), v)) {
                note("bad image parameter");
                return;
            }
            (c == 'A' ? a : bb) = v;
            p = q;
        }
        if (code == "SF" ? !within(a, max_scale) || !within(bb, max_scale)
                         : !within(a * unit(), max_length_in) || !within(bb * unit(), max_length_in)) {
            out_of_range(code == "SF" ? "image scale" : "image offset");
            return;
        }
        if (code == "OF") image_offset_x_ = a * unit(), image_offset_y_ = bb * unit();
        else image_scale_x_ = a, image_scale_y_ = bb;
    } else if (code == "MI") {
        image_mirror_ = 0;
        if (arg.find("A1") != std::string_view::npos) image_mirror_ |= 1;
        if (arg.find("B1") != std::string_view::npos) image_mirror_ |= 2;
    } else if (code == "IR") {
        long v = 0;
        if (parse_int(arg, v) && v % 90 == 0) image_rotation_ = static_cast<int>(v); else note("bad image rotation");
    } else if (code == "AS") {
        image_swap_ = arg == "AYBX";
    } else if (code == "TF" || code == "TA" || code == "TO" || code == "TD" || code == "IN" || code == "IO" ||
               code == "IJ" || code == "KO" || code == "PF" || code == "SM") {
        // Attributes and old parameters with no bearing on the image.
    } else if (b[0] == 'G' && b.substr(0, 3) == "G04") {
    } else {
        note("unknown parameter " + std::string(code));
    }
    if (code == "OF" || code == "SF" || code == "MI" || code == "IR" || code == "AS") {
        affine t = image_swap_ ? affine{0, 1, 1, 0, 0, 0} : affine{};
        t = t.then(affine::scaling(image_scale_x_, image_scale_y_));
        t = t.then(affine::translation(image_offset_x_, image_offset_y_));
        t = t.then(affine::scaling((image_mirror_ & 1) ? -1 : 1, (image_mirror_ & 2) ? -1 : 1));
        image_ = t.then(affine::rotation(image_rotation_));
        image_s_ = image_.decompose();
    }
}

void interpreter::define_aperture(std::string_view b) {
    // "D10C,0.5X0.25": D-code, template name, optional modifiers.
    if (b.empty() || b[0] != 'D') {
        note("bad aperture definition");
        return;
    }
    std::size_t p = 1;
    while (p < b.size() && b[p] >= '0' && b[p] <= '9') ++p;
    long n = 0;
    if (!parse_int(b.substr(1, p - 1), n) || n < 0 || n > 2147483647L) {
        note("bad aperture number");
        return;
    }
    const std::size_t comma = b.find(',', p);
    const std::string_view name = b.substr(p, comma == std::string_view::npos ? std::string_view::npos : comma - p);
    std::vector<double> modifiers;
    if (comma != std::string_view::npos) {
        bool ok = true;
        modifiers = parse_modifier_list(b.substr(comma + 1), ok);
        if (!ok) {
            note("bad aperture modifiers");
            return;
        }
    }
    aperture_entry e;
    e.dcode = static_cast<int>(n);
    e.name = std::string(name);
    std::string error;
    bool ok = false;
    if (name.size() == 1 && (name[0] == 'C' || name[0] == 'R' || name[0] == 'O' || name[0] == 'P')) {
        std::vector<double> scaled = modifiers;
        // Lengths in the file's unit; the polygon's vertex count and angle are not.
        for (std::size_t k = 0; k < scaled.size(); ++k)
            if (!(name[0] == 'P' && (k == 1 || k == 2))) scaled[k] *= unit();
        ok = standard_aperture(name[0], scaled, e.shape, error);
    } else {
        const auto m = macros_.find(std::string(name));
        if (m == macros_.end()) {
            note("aperture D" + std::to_string(n) + " uses an undefined macro");
            return;
        }
        if (!charge_work(1 + static_cast<long long>(m->second.body_bytes) / macro_bytes_per_unit)) return;
        ok = expand_macro(m->second, modifiers, unit(), e.shape, error);
    }
    if (!ok) {
        note("aperture D" + std::to_string(n) + ": " + error);
        return;
    }
    // Kept as long as the read lasts, as its evaluated primitives.
    if (!charge_work(static_cast<long long>(e.shape.primitives.size())) ||
        !keep_bytes(static_cast<long long>(kept_bytes(e.shape))))
        return;
    e.host_number = send_aperture(e.dcode, e.name, e.shape);
    set_aperture(e.dcode, static_cast<int>(apertures_.size()));
    apertures_.push_back(std::move(e));
}

int32_t interpreter::send_aperture(int dcode, const std::string& name, const aperture_shape& shape) {
    if (!host_.begin_aperture || !host_.end_aperture) return 0;
    // Cost and numbers are checked before the host sees any of it, so a
    // refused aperture leaves nothing half built.
    long long cost = 1;
    for (const aperture_primitive& p : shape.primitives) cost += host_cost(p);
    if (!charge_work(cost)) return 0;
    if (!within(largest_length(shape), max_length_in)) {
        out_of_range("an aperture size");
        return 0;
    }
    if (!host_.begin_aperture(sub_, dcode, name.c_str())) return 0;
    std::vector<aperture_primitive>& made = primitive_scratch_;
    for (const aperture_primitive& kept : shape.primitives) {
        host_primitives(kept, made);
        for (aperture_primitive& p : made) {
            const int32_t pol = p.dark ? 1 : 0;
            switch (p.type) {
            case aperture_primitive::shape::circle:
                if (host_.aperture_circle) host_.aperture_circle(sub_, pol, p.x, p.y, p.size);
                break;
            case aperture_primitive::shape::rect:
                if (host_.aperture_rect) host_.aperture_rect(sub_, pol, p.x, p.y, p.size, p.height);
                break;
            case aperture_primitive::shape::polygon:
                // The host scales the points in place; these are a scratch copy.
                if (host_.aperture_polygon)
                    host_.aperture_polygon(sub_, pol, p.points.data(), static_cast<int32_t>(p.points.size()));
                break;
            case aperture_primitive::shape::track:
                if (host_.aperture_track) host_.aperture_track(sub_, pol, p.size, p.x, p.y, p.x2, p.y2);
                break;
            case aperture_primitive::shape::regular_polygon:
            case aperture_primitive::shape::thermal:
            case aperture_primitive::shape::moire:
                break;  // host_primitives makes only the four shapes above
            }
        }
    }
    return host_.end_aperture(sub_);
}

int32_t interpreter::host_aperture(int index, const affine& m) {
    aperture_entry& ap = apertures_[static_cast<std::size_t>(index)];
    const similarity& s = decomposed(m).s;
    if (!within(s.scale, max_scale) || !std::isfinite(s.angle)) {
        out_of_range("an aperture scale");
        return 0;
    }
    if (!s.mirror_x && std::abs(s.scale - 1) < scale_key_unit) return ap.host_number ? ap.host_number : ap.dcode;
    const std::pair<bool, long long> key{s.mirror_x, std::llround(s.scale / scale_key_unit)};
    const auto it = ap.derived.find(key);
    if (it != ap.derived.end()) return it->second;
    // A mirrored or scaled variant is an aperture of its own; the host picks its number.
    const int32_t number = send_aperture(-1, ap.name, transformed(ap.shape, s.mirror_x, s.scale));
    ap.derived[key] = number;
    return number ? number : ap.dcode;
}

// ---- object delivery ----

gobj transformed_object(const gobj& o, std::span<const arc_vertex> verts, const affine& t,
                        std::vector<arc_vertex>& verts_out) {
    return transformed_object(o, verts, t, t.decompose(), verts_out);
}

gobj transformed_object(const gobj& o, std::span<const arc_vertex> verts, const affine& t, const similarity& s,
                        std::vector<arc_vertex>& verts_out) {
    gobj r = o;
    const auto angle = [&](double a) { return s.angle + (s.mirror_x ? 180.0 - a : a); };
    r.p0 = t.apply(o.p0);
    r.p1 = t.apply(o.p1);
    affine linear = t;
    linear.tx = linear.ty = 0;
    r.m = o.m.then(linear);
    if (o.type == gobj::kind::arc) {
        r.centre = t.apply(o.centre);
        r.radius = o.radius * s.scale;
        r.start = angle(o.start);
        r.sweep = s.mirror_x ? -o.sweep : o.sweep;
    }
    verts_out.clear();
    if (o.type == gobj::kind::region) {
        verts_out.reserve(verts.size());
        for (const arc_vertex& v : verts) {
            const geo_point p = t.apply({v.x, v.y});
            arc_vertex nv{v.width, p.x, p.y, v.diameter * s.scale, v.start_angle, v.end_angle};
            if (v.diameter > 0) {
                nv.start_angle = angle(v.start_angle);
                nv.end_angle = nv.start_angle + (s.mirror_x ? -1 : 1) * (v.end_angle - v.start_angle);
            }
            verts_out.push_back(nv);
        }
    }
    return r;
}

void interpreter::deliver(const gobj& o, std::span<const arc_vertex> verts) {
    if (failed_) return;
    if (recorders_.empty()) {
        emit(o, verts);
        return;
    }
    const long long bytes = static_cast<long long>(sizeof(gobj) + verts.size() * sizeof(arc_vertex));
    if (!charge_work(1 + static_cast<long long>(verts.size())) || !keep_bytes(bytes)) return;
    recorders_.back().bytes += bytes;
    recording& r = recorders_.back().rec;
    gobj c = o;
    c.first = static_cast<uint32_t>(r.verts.size());
    c.count = static_cast<uint32_t>(verts.size());
    r.verts.insert(r.verts.end(), verts.begin(), verts.end());
    r.objs.push_back(c);
}

void interpreter::deliver_transformed(const gobj& o, std::span<const arc_vertex> verts, const affine& t,
                                      bool invert) {
    std::vector<arc_vertex> tv;
    gobj r = transformed_object(o, verts, t, tv);
    if (invert) r.dark = !r.dark;
    deliver(r, tv);
}

// A block's objects were recorded with nested blocks already expanded, so
// a flash never recurses.
void interpreter::flash_block(const aperture_entry& ap, geo_point at) {
    const affine t = aperture_transform().then(affine::translation(at.x, at.y));
    const recording& rec = blocks_[static_cast<std::size_t>(ap.block)];
    for (const gobj& o : rec.objs) {
        if (failed_) return;
        deliver_transformed(o, std::span<const arc_vertex>(rec.verts).subspan(o.first, o.count), t, !dark_);
    }
}

void interpreter::close_step_repeat() {
    recorder r = std::move(recorders_.back());
    recorders_.pop_back();
    release_bytes(r.bytes);
    // Every copy costs a unit, an empty one too, and all of them are
    // charged before the first runs; the copies' objects are charged as
    // they go out, and must fit in what is left.
    const long long copies = static_cast<long long>(r.nx) * r.ny;
    const long long per_copy = static_cast<long long>(r.rec.objs.size() + r.rec.verts.size());
    if (!charge_work(copies)) return;
    if (per_copy > 0 && copies > work_left_ / per_copy) {
        charge_work(work_left_ + 1);  // over: stops the read and says why
        return;
    }
    // Whole copies in turn, columns first: a later copy's clear objects
    // clear what earlier copies put down.
    for (long ix = 0; ix < r.nx && !failed_; ++ix)
        for (long iy = 0; iy < r.ny && !failed_; ++iy) {
            const affine t = affine::translation(static_cast<double>(ix) * r.dx, static_cast<double>(iy) * r.dy);
            for (const gobj& o : r.rec.objs) {
                if (failed_) return;
                deliver_transformed(o, std::span<const arc_vertex>(r.rec.verts).subspan(o.first, o.count), t, false);
            }
        }
}

void interpreter::emit(const gobj& in, std::span<const arc_vertex> in_verts) {
    if (!charge_work(1 + static_cast<long long>(in_verts.size()))) return;
    std::vector<arc_vertex>& verts = vertex_scratch_;
    const gobj o = transformed_object(in, in_verts, image_, image_s_, verts);
    // Everything the host gets is a finite length in range; angles only finite.
    bool ok = within(o.p0, max_length_in) && within(o.p1, max_length_in);
    if (o.type == gobj::kind::arc)
        ok = ok && within(o.centre, max_length_in) && within(o.radius, max_length_in) && std::isfinite(o.start) &&
             within(o.sweep, 360.0);
    for (const arc_vertex& v : verts)
        ok = ok && within(geo_point{v.x, v.y}, max_length_in) && within(v.diameter, max_length_in) &&
             std::isfinite(v.start_angle) && std::isfinite(v.end_angle);
    if (!ok) {
        out_of_range("a coordinate");
        return;
    }
    if (negative_image_)
        hold_negative(o, verts);
    else
        send(o, verts);
}

void interpreter::hold_negative(const gobj& o, std::span<const arc_vertex> verts) {
    const long long bytes = static_cast<long long>(sizeof(gobj) + sizeof(void*) + verts.size() * sizeof(arc_vertex));
    if (!keep_bytes(bytes)) return;
    long long extent_cost = 0;
    if (o.aperture >= 0)
        for (const aperture_primitive& p : apertures_[static_cast<std::size_t>(o.aperture)].shape.primitives)
            extent_cost += host_cost(p);
    if (!charge_work(extent_cost)) return;
    const geo_rect ap = o.aperture < 0 ? geo_rect_empty
                                       : aperture_extent(apertures_[static_cast<std::size_t>(o.aperture)].shape, o.m);
    const geo_rect b = object_extent(o, verts, ap);
    negative_extent_ = {std::min(negative_extent_.x1, b.x1), std::min(negative_extent_.y1, b.y1),
                        std::max(negative_extent_.x2, b.x2), std::max(negative_extent_.y2, b.y2)};
    gobj c = o;
    c.first = static_cast<uint32_t>(negative_.verts.size());
    c.count = static_cast<uint32_t>(verts.size());
    negative_.verts.insert(negative_.verts.end(), verts.begin(), verts.end());
    negative_.objs.push_back(c);
    negative_subs_.push_back(sub_);
}

// The dark extent first, then every object with its polarity turned, each
// on the layer it was read into. Not after a fatal error: the host gets
// nothing after the point where the read stopped, and half an inverted
// image (a dark area with some objects cut out) would be wrong.
void interpreter::send_negative_image() {
    if (failed_ || !negative_image_ || negative_.objs.empty()) return;
    negative_image_ = false;
    void* const last_sub = sub_;
    const geo_rect e = negative_extent_;
    // The extent reaches past its objects by their apertures; it too stays in range.
    if (!within(geo_point{e.x1, e.y1}, max_length_in) || !within(geo_point{e.x2, e.y2}, max_length_in))
        return out_of_range("the negative image's extent");
    if (e.x1 <= e.x2 && e.y1 <= e.y2 && host_.add_region && charge_work(1)) {
        geo_point area[4] = {{e.x1, e.y1}, {e.x2, e.y1}, {e.x2, e.y2}, {e.x1, e.y2}};
        host_.add_region(negative_subs_.front(), 0, 1, area, 4);
    }
    std::vector<arc_vertex> verts;
    for (std::size_t k = 0; k < negative_.objs.size(); ++k) {
        gobj o = negative_.objs[k];
        o.dark = !o.dark;
        sub_ = negative_subs_[k];
        const auto first = negative_.verts.begin() + o.first;
        verts.assign(first, first + o.count);
        send(o, verts);
    }
    sub_ = last_sub;
}

void interpreter::send(const gobj& o, std::vector<arc_vertex>& verts) {
    sent_any_ = true;
    ++objects_sent_;
    const int32_t pol = o.dark ? 1 : 0;
    const auto dcode = [&]() { return o.aperture < 0 ? o.dcode : host_aperture(o.aperture, o.m); };
    switch (o.type) {
    case gobj::kind::flash: {
        if (!host_.add_flash) return;
        const int32_t number = dcode();
        if (failed_) return;  // a refused derived aperture: nothing more goes out
        const double angle = o.aperture < 0 ? 0.0 : decomposed(o.m).flash_angle;
        host_.add_flash(sub_, 0, number, pol, o.p0.x, o.p0.y, angle);
        break;
    }
    case gobj::kind::line: {
        if (!host_.add_trace) return;
        geo_point pts[2] = {o.p0, o.p1};
        const int32_t number = dcode();
        if (failed_) return;
        host_.add_trace(sub_, 0, number, pol, pts, 2);
        break;
    }
    case gobj::kind::arc: {
        if (!host_.add_arc) return;
        // The host takes arcs counter-clockwise from the lower angle.
        double lo = o.sweep >= 0 ? o.start : o.start + o.sweep;
        lo = normalised_deg(lo);
        const int32_t number = dcode();
        if (failed_) return;
        host_.add_arc(sub_, 0, number, pol, o.centre.x, o.centre.y, 2 * o.radius, lo, lo + std::abs(o.sweep));
        break;
    }
    case gobj::kind::region: {
        bool has_arc = false;
        for (const arc_vertex& v : verts) has_arc |= v.diameter > 0;
        if (has_arc) {
            if (host_.add_arc_region)
                host_.add_arc_region(sub_, 0, pol, verts.data(), static_cast<int32_t>(verts.size()));
            break;
        }
        point_scratch_.clear();
        for (const arc_vertex& v : verts) point_scratch_.push_back({v.x, v.y});
        // The closing vertex repeats the first.
        if (point_scratch_.size() > 3 && near(point_scratch_.front(), point_scratch_.back())) point_scratch_.pop_back();
        if (host_.add_region)
            host_.add_region(sub_, 0, pol, point_scratch_.data(), static_cast<int32_t>(point_scratch_.size()));
        break;
    }
    }
}

gerber_read_result read_gerber(std::string_view bytes, std::string_view layer_name, const reader_callbacks& host,
                               void* work, const GerberReadOptions* options) {
    gerber_read_result result;
    const gerber_probe probe = probe_file(bytes.substr(0, probe_bytes));
    if (probe.kind != file_kind_rs274x && probe.kind != file_kind_rs274d) {
        result.error = "not a Gerber file";
        return result;
    }
    interpreter in(bytes, host, work, options);
    return in.run(layer_name);
}

}  // namespace dova::gerber
