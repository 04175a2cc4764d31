#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "services/ini_store.h"

// The clearance checks without a window: the one-layer check's values for
// its command, the two-layer check and the stencil aperture check sent to
// boardcore, the selection clearance applied to the selection. Distances
// are typed in the display unit and kept and sent in inches.

struct check_links {
    const BoardcoreExportTable* core = nullptr;
    void* work = nullptr;
    CIni* settings = nullptr;  // null: defaults, nothing kept
    double unit_factor = 25.4;
    // The two program colours of the aperture check's layers (0x00BBGGRR).
    uint32_t find_p_colour = 0x00FFFF;
    uint32_t find_s_colour = 0x00FFFF;
};

// The message record the checks take: a zeroed text buffer and a trace.
struct check_message {
    char* text = nullptr;
    void (*trace)(const char* text) = nullptr;
};
// Writes a text of a check to the program's standard-output trace.
void TraceText(const char* text);

// Why a check does not run.
enum class check_refusal { none, no_layer, no_first, no_second, same_layer };

// Template 162: one layer's objects against each other.
class one_layer_check_edit {
public:
    static constexpr char section[] = "cform_checkdis_fun";

    explicit one_layer_check_edit(check_links links);
    std::vector<std::u16string> layer_names;
    int32_t layer = -1;  // row 1 when the board has two layers or more
    std::u16string distance;
    bool part_to_part = false;  // unchecked at every opening

    // Stores the distance; the outputs for the command, or the refusal
    // when no layer is chosen (the check would fall on layer 0).
    check_refusal check() const { return layer < 0 ? check_refusal::no_layer : check_refusal::none; }
    double store();

private:
    check_links links_;
};

// Template 187: one layer's objects against a second layer's.
class two_layer_check_edit {
public:
    static constexpr char section[] = "cform_checkdis_fun_all";
    static constexpr int32_t operation = 201;

    explicit two_layer_check_edit(check_links links);
    std::vector<std::u16string> layer_names;
    int32_t first = -1;
    int32_t second = -1;
    bool cut1 = false;
    bool cut2 = false;
    std::u16string distance;

    // Stores distance and flags (always, as OK does).
    void store();
    check_refusal check() const;
    // The record sent, then the call; boardcore's answer.
    std::array<int32_t, 4> ints() const;
    int32_t run();

private:
    check_links links_;
};

// Template 188: stencil apertures against the pads they serve.
class aperture_check_edit {
public:
    static constexpr char section[] = "cform_check_pad_stile";
    static constexpr int32_t operation = 202;

    explicit aperture_check_edit(check_links links);
    std::vector<std::u16string> layer_names;
    int32_t apertures = -1;
    int32_t pads = -1;
    std::array<bool, 6> kinds{};  // the six findings reported
    std::u16string lower;         // percent
    std::u16string upper;         // percent
    std::u16string distance;

    void store();
    check_refusal check() const;
    std::array<int32_t, 10> ints() const;
    std::array<double, 3> doubles() const;
    int32_t run();

private:
    check_links links_;
};

// Template 190: separates the selected objects by a distance.
class selection_clearance_edit {
public:
    static constexpr char section[] = "DOVA_MAIN";
    static constexpr int32_t shield_line_op = 5106;
    static constexpr int32_t cut_op = 5107;

    explicit selection_clearance_edit(check_links links);
    std::u16string distance;
    int32_t method = 1;  // 1 shield line, 2 cut

    // Stores both and applies to the selection; false when it is empty.
    bool apply();

private:
    check_links links_;
};
