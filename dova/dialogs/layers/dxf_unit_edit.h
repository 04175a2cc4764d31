#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/boardcore_api.h"

// The DXF unit dialog without a window: the size of the drawing just read,
// the re-read at another scale and the end of the import. DXF files say
// little about their unit, so a drawing may come in 25.4 or 1000 times too
// large and still look plausible; the size shown is how the user sees it.
//
// The drawing is the layers from first_new_layer to the last one. boardcore
// keeps the plug-in and its parsed drawing until the import ends, which
// happens exactly once: at end() or, failing that, when the object goes.

struct dxf_unit_links {
    const BoardcoreExportTable* core = nullptr;
    void* work = nullptr;
    int32_t first_new_layer = 0;  // the board's layer count before the read
    // Set for the first show after a read: the automatic scale check runs then.
    bool just_read = false;
    double unit_factor = 25.4;  // display units per inch
    // After a re-read (or a failed one): the layers from first on tidied as
    // a read tidies them and registered in the main window.
    std::function<void(int32_t first)> layers_read_again;
};

enum class dxf_reread_result {
    done,
    bad_factor,   // refused: the drawing's layers stay as they are
    read_failed,  // boardcore answered 0 (its entity limit): what was emitted stays
};

class dxf_unit_edit {
public:
    // Below this the factor would blow the drawing up past any board.
    static constexpr double least_factor = 1e-5;
    // A drawing wider and higher than this [mm] at the first show is taken
    // for millimetres read as inches and read again at the factor below.
    static constexpr double automatic_check_mm = 1000.0;
    static constexpr char16_t automatic_factor_text[] = u"25.4";
    static constexpr double mm_per_inch = 25.4;

    explicit dxf_unit_edit(dxf_unit_links links);
    dxf_unit_edit(const dxf_unit_edit&) = delete;
    dxf_unit_edit& operator=(const dxf_unit_edit&) = delete;
    ~dxf_unit_edit();

    // The factor edit's text (coordinates are divided by it) and the
    // "import texts" check, which the plug-in takes as the scale's sign.
    std::u16string factor_text = u"1.00";
    bool import_texts = false;

    // The drawing's width and height [inches]; 0 × 0 when nothing was read.
    struct size_in {
        double width = 0.0;
        double height = 0.0;
    };
    size_in size() const;
    // "%.2f , %.2f mil" above 100 display units per inch, "%.3f , %.3f mm"
    // above 10, else "%.5f , %.5f inch".
    std::string size_text() const;

    // The factor typed, when it is a finite number above least_factor.
    std::optional<double> factor() const;

    // At the first show after a read only: a drawing larger than
    // automatic_check_mm both ways gets "25.4" and is read again. Nothing
    // when the check does not run or finds the drawing plausible.
    std::optional<dxf_reread_result> first_show();

    // Removes the drawing's layers (never the two pad layers) and reads the
    // kept drawing again at 1 / factor; a refused factor touches nothing.
    dxf_reread_result reread();

    // Ends the import (boardcore frees the drawing); later calls do nothing.
    void end();
    bool ended() const { return ended_; }

private:
    int32_t layer_count() const;

    dxf_unit_links links_;
    bool first_show_pending_;
    bool ended_ = false;
};

// The size text's format for a display unit factor (display units per inch).
std::string DxfSizeText(double width_in, double height_in, double unit_factor);
