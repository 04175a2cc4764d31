// The layer name rule: long names keep their head and their extension.
#include <cstring>

#include "model/gbr_layer.h"

namespace dova::boardcore {

namespace {

// A code page 936 lead byte; the byte after it belongs to the same character.
bool is_lead_byte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

}  // namespace

std::string layer_name_cut(std::string_view text) {
    if (text.size() <= layer_name_max) return std::string(text);
    // Walk the characters from the start: the head ends at the last
    // character boundary at or before layer_name_head, the tail starts at
    // the first boundary at or after size - layer_name_tail. A lead byte
    // at the very end has no trail and counts alone.
    const size_t tail_want = text.size() - layer_name_tail;
    size_t head = 0, tail = text.size();
    for (size_t i = 0; i < text.size();) {
        if (i <= layer_name_head) head = i;
        if (i >= tail_want) {
            tail = i;
            break;
        }
        i += (is_lead_byte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
    }
    std::string out;
    out.reserve(head + (text.size() - tail));
    out.append(text.substr(0, head));
    out.append(text.substr(tail));
    return out;
}

void layer_name_assign(std::string& target, const char* text) {
    if (!text) return;
    // Built apart first: text may point into target.
    std::string cut = layer_name_cut(std::string_view(text, std::strlen(text)));
    target = std::move(cut);
}

}  // namespace dova::boardcore
