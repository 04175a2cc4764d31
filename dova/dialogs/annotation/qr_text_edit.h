#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "common/boardcore_api.h"
#include "common/outside_entries.h"

// The text of a QR code on the board, without a window: read from the
// selection through qrmaker's decoder when both are there, else the last
// text typed for a new code; on OK the code drawn over the selection's box,
// replacing the code read or added as new objects.
struct qr_text_links {
    const BoardcoreExportTable* core = nullptr;
    std::function<void*()> work;
    qrmaker_decode_fn decoder = nullptr;  // null: no code is read
    std::function<int32_t()> polarity;    // the tool manager's for new shapes
    std::function<bool()> has_selection;
    std::filesystem::path user_files;     // where "qrcodetext.bn" lives
    std::function<void()> register_new_layers;
    std::function<void()> update_undo_redo;
    std::function<void(const std::string&)> trace;  // standard output when empty
};

class qr_text_edit {
public:
    static constexpr char last_text_file[] = "qrcodetext.bn";
    // The last text is read up to this many UTF-16 units; a typed text is
    // taken up to the other.
    static constexpr size_t file_units_max = 8192;
    static constexpr size_t text_units_max = 8191;
    // _EDIT_bmp_gbr_add: the layer argument is the layer index plus this,
    // and the QR code's kind.
    static constexpr int32_t layer_offset = 10;
    static constexpr int32_t qr_kind = 2002;

    explicit qr_text_edit(qr_text_links links) : links_(std::move(links)) {}

    // The text to show: the code read from the selection, else the last one.
    std::u16string init();
    bool read_from_board() const { return read_layer_ >= 0; }
    int32_t read_layer() const { return read_layer_; }
    // OK with the edit's text: the code drawn (nothing for an empty text or
    // without a selection); a new code's text remembered.
    void apply(std::u16string text);

    std::filesystem::path last_text_path() const { return links_.user_files / last_text_file; }

private:
    void* work() const { return links_.work ? links_.work() : nullptr; }

    qr_text_links links_;
    int32_t read_layer_ = -1;
};
