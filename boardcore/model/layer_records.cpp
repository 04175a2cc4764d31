#include <limits>

#include "model/gbr_layer.h"
#include "model/read_switches.h"

namespace dova::boardcore {

namespace {

constexpr int32_t layer_variant_saved_words = 4;
// Bytes a sub-layer record holds at least: tag, name length, item count.
constexpr int64_t sublayer_min_bytes = 4 + 4 + 4;
// A saved word alone (positive counts of older files), and with its int.
constexpr int64_t saved_word_bytes = 8;
constexpr int64_t saved_pair_bytes = 8 + 4;

}  // namespace

bool gbr_layer::write_record(record_writer& out) const {
    if (sublayers.size() > static_cast<size_t>(record_count_cap) ||
        saved_words.size() > static_cast<size_t>(record_count_cap))
        return out.fail();
    out.tag("LAYM");
    out.text(name);
    out.put(static_cast<int32_t>(colour));
    out.put(static_cast<int32_t>(colour2));
    out.put(visible);
    out.put(static_cast<int32_t>(kind));
    out.text(label);
    out.put(reserved_int);
    out.put(static_cast<int32_t>(sub_kind));
    out.put(span_first);
    out.put(span_last);
    out.put(extra_param);
    out.put(static_cast<int32_t>(sublayers.size()));
    for (const auto& s : sublayers)
        if (!s->write_record(out)) return false;
    const int32_t w = static_cast<int32_t>(saved_words.size());
    out.put(-w);
    for (uint64_t word : saved_words) out.put(word);
    // saved_ints runs parallel to saved_words; a missing entry is written as 1,
    // the value a word without its int reads back with.
    for (size_t i = 0; i < saved_words.size(); ++i) out.put(i < saved_ints.size() ? saved_ints[i] : 1);
    return out.ok();
}

bool gbr_layer::read_record(record_reader& in, int32_t variant) {
    int32_t c1 = 0, c2 = 0, k = 0, sk = 0, s = 0;
    if (!in.tag("LAYM") || !in.text(name) || !in.get(c1) || !in.get(c2) || !in.get(visible) || !in.get(k) ||
        !in.text(label) || !in.get(reserved_int) || !in.get(sk) || !in.get(span_first) || !in.get(span_last))
        return false;
    colour = static_cast<uint32_t>(c1);
    colour2 = static_cast<uint32_t>(c2);
    kind = static_cast<uint32_t>(k);
    sub_kind = static_cast<uint32_t>(sk);
    if (read_layer_extra.load() && !in.get(extra_param)) return false;
    if (!in.count(s, sublayer_min_bytes)) return false;
    for (int32_t i = 0; i < s; ++i) {
        gbr_sublayer& sub = add_sublayer(nullptr);
        if (!sub.read_record(in)) return false;
    }
    if (variant != layer_variant_saved_words) return true;
    int32_t c = 0;
    if (!in.get(c)) return false;
    saved_words.clear();
    saved_ints.clear();
    // Newer files store minus the count, then the words and their ints;
    // older ones a positive count and the words alone, each meaning 1.
    const bool with_ints = c < 0;
    if (c == std::numeric_limits<int32_t>::min()) return in.fail();
    const int32_t w = with_ints ? -c : c;
    const int64_t left = in.bytes_left();
    const int64_t need = static_cast<int64_t>(w) * (with_ints ? saved_pair_bytes : saved_word_bytes);
    if (w > record_count_cap || (left >= 0 && need > left)) return in.fail();
    saved_words.resize(static_cast<size_t>(w));
    for (uint64_t& word : saved_words)
        if (!in.get(word)) return false;
    saved_ints.assign(static_cast<size_t>(w), 1);
    if (with_ints)
        for (int32_t& v : saved_ints)
            if (!in.get(v)) return false;
    return true;
}

}  // namespace dova::boardcore
