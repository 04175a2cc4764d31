#include "dialogs/annotation/qr_text_edit.h"

#include <cstdio>

#include "fs/fs.h"
#include "services/gbk_text.h"

std::u16string qr_text_edit::init() {
    read_layer_ = -1;
    std::u16string text;
    if (const auto bytes = dova::platform::read_file_start(last_text_path(), 2 * file_units_max)) {
        // UTF-16 little-endian units; an odd last byte has no partner.
        for (size_t i = 0; i + 1 < bytes->size(); i += 2)
            text.push_back(static_cast<char16_t>(static_cast<uint8_t>((*bytes)[i]) |
                                                 (static_cast<uint8_t>((*bytes)[i + 1]) << 8)));
        // The file holds no terminator; a zero unit ends the text as it would.
        if (const size_t end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
    }
    if (!links_.core || !links_.core->_si_selectobjs_qr || !links_.decoder) return text;
    int32_t count = 0;
    int32_t layer = -1;
    const char* found = links_.core->_si_selectobjs_qr(work(), &count, links_.decoder, &layer);
    if (count > 0 && found) {
        char line[64];
        std::snprintf(line, sizeof line, "QR GET FROM:%d:", count);
        const std::string trace = line + std::string(found) + "\r\n";
        if (links_.trace)
            links_.trace(trace);
        else
            std::fputs(trace.c_str(), stdout);
        read_layer_ = layer;
        text = GbkToWide(found);
    }
    return text;
}

void qr_text_edit::apply(std::u16string text) {
    if (text.size() > text_units_max) text.resize(text_units_max);
    if (text.empty()) return;
    if (read_layer_ < 0) {
        std::string bytes;
        bytes.reserve(2 * text.size());
        for (const char16_t u : text) {
            bytes.push_back(static_cast<char>(u & 0xFF));
            bytes.push_back(static_cast<char>(u >> 8));
        }
        // Not being remembered is no reason to refuse the code.
        (void)dova::platform::save_file_atomically(last_text_path(), bytes);
    }
    // The code fills the selection's box: without one there is nowhere to
    // draw it (boardcore would take a box of an earlier code).
    if (!links_.core || (links_.has_selection && !links_.has_selection())) return;
    const std::string gbk = WideToGbk(text);
    const int32_t layers_before = links_.core->_getLayerNum(work());
    links_.core->_EDIT_bmp_gbr_add(work(), read_layer_ + layer_offset, reinterpret_cast<const geo_point*>(gbk.c_str()),
                                   0, qr_kind, links_.polarity ? links_.polarity() : 1);
    // On a board without layers boardcore made one for the code.
    if (layers_before == 0 && links_.core->_getLayerNum(work()) > 0 && links_.register_new_layers)
        links_.register_new_layers();
    if (links_.update_undo_redo) links_.update_undo_redo();
}
