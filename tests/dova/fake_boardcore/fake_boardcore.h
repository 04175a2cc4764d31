#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "common/boardcore_api.h"
#include "common/host_primitive.h"
#include "fake_canvas.h"

// A recording stand-in for boardcore. Every export writes "name(args)" to
// the log (ints as numbers, doubles "%.17g", texts quoted, other pointers
// "null" or "ptr"), keeps its last arguments typed and returns a scripted
// value: 0, null or false unless a test scripts another. A small model
// answers what the program's shell reads back: layers, the modified and
// undo/redo flags, work handles, the view and its bitmap.
//
// In-process tests fill a BoardcoreExportTable from it; tests that load
// fake_boardcore.so reach the module's own instance through the flat
// fake_boardcore_control entry.

extern "C" {
enum fake_control_op : int32_t {
    fake_control_log = 1,    // the log, one call a line, into out; returns its full length
    fake_control_reset = 2,  // empties the log, the model and the scripts
};
using fake_boardcore_control_fn = int32_t (*)(int32_t op, char* out, int32_t out_size);
}

namespace dova::test {

template <class F>
struct fn_parts;
template <class R, class... A>
struct fn_parts<R (*)(A...)> {
    using result = R;
    using args = std::tuple<A...>;
};

template <boardcore_export E>
using export_result = typename fn_parts<boardcore_export_fn<E>>::result;
template <boardcore_export E>
using export_args = typename fn_parts<boardcore_export_fn<E>>::args;

struct fake_layer {
    fake_layer() = default;
    fake_layer(std::string layer_name, int32_t layer_kind) : name(std::move(layer_name)), kind(layer_kind) {}

    std::string name;
    std::string label;
    int32_t kind = 0;
    int32_t sub_kind = 0;
    int32_t visible = 1;
    int32_t editable = 0;
    uint32_t colour = 0;
    uint32_t colour2 = 0;
    int32_t extra_param = 0;
    int32_t item_count = 0;
    int32_t selected_count = 0;
};

// The view: pixel = board / scale + offset; scale in inches per pixel.
struct fake_view {
    int32_t width = 0;
    int32_t height = 0;
    double scale = 1.0;
    double offset_x = 0.0;
    double offset_y = 0.0;
};

struct fake_work {
    std::vector<fake_layer> layers;
    std::size_t para_cursor = 0;
    int32_t current_layer = -1;
    bool modified = false;
    bool can_undo = false;
    bool can_redo = false;
    fake_view view;
    raster_canvas* canvas = nullptr;
};

inline constexpr int32_t fake_max_layers = 1024;

class fake_boardcore {
public:
    // The one instance of this process, or of the loaded module.
    static fake_boardcore& instance();

    void reset();
    const std::vector<std::string>& log() const { return log_; }
    void clear_log() { log_.clear(); }
    // The logged calls whose text starts with the prefix, in order, and their number.
    std::vector<std::string> calls_named(std::string_view prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : log_)
            if (line.starts_with(prefix)) out.push_back(line);
        return out;
    }
    int count_calls(std::string_view prefix) const { return static_cast<int>(calls_named(prefix).size()); }

    template <boardcore_export E>
    void script(export_result<E> value) {
        scripts_[index(E)] = value;
    }
    template <boardcore_export E>
    void unscript() {
        scripts_[index(E)].reset();
    }
    template <boardcore_export E>
    std::optional<export_args<E>> last_args() const {
        const auto& kept = last_[index(E)];
        if (!kept.has_value()) return std::nullopt;
        return std::any_cast<export_args<E>>(kept);
    }

    // The model of one work handle (made on first use, null included).
    fake_work& work(void* handle);
    // A canvas sized by the test, handed out by _getBmpPtr of that work.
    raster_canvas* make_canvas(void* handle, int32_t width, int32_t height);
    // Any canvas, hostile ones included, handed out as it is.
    void hand_canvas(void* handle, raster_canvas* canvas) { work(handle).canvas = canvas; }

    // The entries _d_select_netobj_s operation 1 hands out (the selection
    // as objects being edited): copied at each operation 1 and kept until
    // the next one, as boardcore keeps its export buffer.
    std::vector<host_primitive> edit_entries;

    // Host values received through _getVersio.
    const std::string& program_folder() const { return folder_; }
    const std::string& pads_layer_name() const { return pads_name_; }
    const std::string& ready_pads_layer_name() const { return ready_pads_name_; }

    // The entry every export goes through. The program calls some exports
    // from the window's thread while long work calls others on its own (the
    // view size during a read): the log and the model take one call at a
    // time, since two threads pushing onto one vector corrupt its memory.
    template <boardcore_export E, class... A>
    export_result<E> call(A... args) {
        using R = export_result<E>;
        const std::lock_guard lock(calls_mutex_);
        log_.push_back(format_call(E, {describe(args)...}));
        last_[index(E)] = export_args<E>(args...);
        if constexpr (!std::is_void_v<R>) {
            if (const auto& scripted = scripts_[index(E)]; scripted.has_value())
                return std::any_cast<R>(scripted);
        }
        return model<E>(args...);
    }

private:
    struct arg_text {
        std::string text;
        const char* gbk = nullptr;  // a pointer that may be text, decided per export
    };

    static constexpr std::size_t index(boardcore_export e) { return static_cast<std::size_t>(e); }
    std::string format_call(boardcore_export e, std::vector<arg_text> args) const;

    static arg_text describe(double v);
    static arg_text describe(bool v);
    static arg_text describe(const char* v);
    static arg_text describe(int64_t v);
    static arg_text describe(int32_t v);
    static arg_text describe(uint8_t* v) { return pointer(v); }
    template <class T>
    static arg_text describe(T* v) {
        arg_text a = pointer(reinterpret_cast<const void*>(v));
        if constexpr (std::is_same_v<T, const void>) a.gbk = static_cast<const char*>(v);
        return a;
    }
    template <class R, class... A>
    static arg_text describe(R (*v)(A...)) {
        return pointer(reinterpret_cast<const void*>(v));
    }
    static arg_text pointer(const void* v);

    template <boardcore_export E, class... A>
    export_result<E> model(A... args);

    // Modelled exports.
    int32_t versio(int32_t type, const void* value);
    void* new_work(int32_t* status);
    int32_t add_layer(void* w, const char* name, int32_t kind);
    void remove_layer(void* w, int32_t index);
    void reorder_layers(void* w, const int32_t* order);
    fake_layer* layer(void* w, int32_t index);
    int32_t next_layer_para(void* w, layer_para_ex* record);
    void set_layer_para(void* w, const layer_para_ex* record);
    void zoom(void* w, double factor, int32_t x, int32_t y);

    std::mutex calls_mutex_;
    std::vector<std::string> log_;
    std::array<std::any, boardcore_export_count> scripts_;
    std::array<std::any, boardcore_export_count> last_;
    std::map<void*, fake_work> works_;
    std::vector<std::unique_ptr<int>> handles_;  // distinct addresses for work handles
    std::vector<std::unique_ptr<fake_canvas>> canvases_;
    std::vector<host_primitive> exported_entries_;
    std::string folder_;
    std::string pads_name_ = "PADS";
    std::string ready_pads_name_ = "ReadyPads";
};

template <boardcore_export E, class... A>
export_result<E> fake_boardcore::model(A... args) {
    using R = export_result<E>;
    using X = boardcore_export;
    [[maybe_unused]] const auto a = std::tuple<A...>(args...);
    if constexpr (E == X::_getVersio) {
        return versio(std::get<0>(a), std::get<3>(a));
    } else if constexpr (E == X::_ssgetWorkO2) {
        return new_work(std::get<2>(a));
    } else if constexpr (E == X::_ssgetWorkO) {
        const int32_t width = std::get<0>(a);
        return width == -1 || width == -2 ? nullptr : new_work(nullptr);
    } else if constexpr (E == X::_destroyObj) {
        works_.erase(std::get<0>(a));
    } else if constexpr (E == X::_addLayer) {
        return add_layer(std::get<0>(a), std::get<1>(a), std::get<2>(a));
    } else if constexpr (E == X::_removeLayer) {
        remove_layer(std::get<0>(a), std::get<1>(a));
    } else if constexpr (E == X::_removeLayerStep) {
        const bool named = layer(std::get<0>(a), std::get<1>(a)) != nullptr;
        remove_layer(std::get<0>(a), std::get<1>(a));
        return named ? 1 : 0;
    } else if constexpr (E == X::_reOrderLayers) {
        reorder_layers(std::get<0>(a), std::get<1>(a));
    } else if constexpr (E == X::_getLayerNum) {
        return static_cast<int32_t>(work(std::get<0>(a)).layers.size());
    } else if constexpr (E == X::_getLayerObjNum) {
        const fake_layer* l = layer(std::get<0>(a), std::get<1>(a));
        if (int32_t* selected = std::get<2>(a)) *selected = l ? l->selected_count : 0;
        return l ? l->item_count : 0;
    } else if constexpr (E == X::_getLayerObjN) {
        const fake_layer* l = layer(std::get<0>(a), std::get<1>(a));
        return l ? l->item_count : 0;
    } else if constexpr (E == X::_getLayerParaEx) {
        return next_layer_para(std::get<0>(a), std::get<1>(a));
    } else if constexpr (E == X::_setLayerParaEx) {
        set_layer_para(std::get<0>(a), std::get<1>(a));
    } else if constexpr (E == X::_setLayerDraw) {
        if (fake_layer* l = layer(std::get<0>(a), std::get<1>(a))) l->visible = std::get<2>(a) != 0;
    } else if constexpr (E == X::_getLayerDraw) {
        const fake_layer* l = layer(std::get<0>(a), std::get<1>(a));
        return l && l->visible != 0;
    } else if constexpr (E == X::_setLayerEdit) {
        if (fake_layer* l = layer(std::get<0>(a), std::get<1>(a))) l->editable = std::get<2>(a) != 0;
    } else if constexpr (E == X::_setCurLayer) {
        work(std::get<0>(a)).current_layer = std::get<1>(a);
    } else if constexpr (E == X::_clear) {
        fake_work& w = work(std::get<0>(a));
        w.layers.clear();
        w.para_cursor = 0;
        w.modified = true;
        return 0;
    } else if constexpr (E == X::_pcb_modify) {
        fake_work& w = work(std::get<0>(a));
        switch (std::get<1>(a)) {
        case 1: w.modified = false; return 0;
        case 2: w.modified = true; return 0;
        default: return w.modified ? 1 : 0;
        }
    } else if constexpr (E == X::_EDIT_canUnDoReDo) {
        fake_work& w = work(std::get<0>(a));
        uint8_t* undo = std::get<1>(a);
        uint8_t* redo = std::get<2>(a);
        if (!undo && !redo) {
            w.can_undo = w.can_redo = false;
        } else {
            if (undo) *undo = w.can_undo;
            if (redo) *redo = w.can_redo;
        }
    } else if constexpr (E == X::_EDIT_sellectClear) {
        return true;
    } else if constexpr (E == X::_setViewWH) {
        fake_view& v = work(std::get<0>(a)).view;
        v.width = std::get<1>(a);
        v.height = std::get<2>(a);
    } else if constexpr (E == X::_DtoL1) {
        return work(std::get<0>(a)).view.scale;
    } else if constexpr (E == X::_LtoD) {
        return static_cast<int32_t>(std::get<1>(a) / work(std::get<0>(a)).view.scale);
    } else if constexpr (E == X::_DPtoLPx || E == X::_LPtoDPx) {
        const fake_view& v = work(std::get<0>(a)).view;
        geo_point* points = std::get<1>(a);
        for (int32_t i = 0; points && i < std::get<2>(a); ++i) {
            geo_point& p = points[i];
            if constexpr (E == X::_DPtoLPx) p = {(p.x - v.offset_x) * v.scale, (p.y - v.offset_y) * v.scale};
            else p = {p.x / v.scale + v.offset_x, p.y / v.scale + v.offset_y};
        }
    } else if constexpr (E == X::_DPtoLPex) {
        const fake_view& v = work(std::get<0>(a)).view;
        const int32_t* in = std::get<1>(a);
        geo_point* out = std::get<2>(a);
        for (int32_t i = 0; in && out && i < std::get<3>(a); ++i)
            out[i] = {(in[2 * i] - v.offset_x) * v.scale, (in[2 * i + 1] - v.offset_y) * v.scale};
    } else if constexpr (E == X::_LPtoDPex) {
        const fake_view& v = work(std::get<0>(a)).view;
        geo_point* in = std::get<1>(a);
        int32_t* out = std::get<2>(a);
        for (int32_t i = 0; in && out && i < std::get<3>(a); ++i) {
            in[i] = {in[i].x / v.scale + v.offset_x, in[i].y / v.scale + v.offset_y};
            out[2 * i] = static_cast<int32_t>(in[i].x);
            out[2 * i + 1] = static_cast<int32_t>(in[i].y);
        }
    } else if constexpr (E == X::_zoom) {
        zoom(std::get<0>(a), std::get<1>(a), std::get<2>(a), std::get<3>(a));
    } else if constexpr (E == X::_moveOffsetDP) {
        fake_view& v = work(std::get<0>(a)).view;
        (std::get<1>(a) == 1 ? v.offset_x : v.offset_y) += std::get<2>(a);
    } else if constexpr (E == X::_d_select_netobj_s) {
        if (std::get<3>(a) != 1) return 0;
        exported_entries_ = edit_entries;
        if (void* out = std::get<2>(a))
            *static_cast<host_primitive**>(out) = exported_entries_.empty() ? nullptr : exported_entries_.data();
        return static_cast<int32_t>(exported_entries_.size());
    } else if constexpr (E == X::_getBmpPtr) {
        return work(std::get<0>(a)).canvas;
    } else if constexpr (!std::is_void_v<R>) {
        return R{};
    }
}

// Fills every bound slot with the fake's recording entries.
void fill_boardcore_table(BoardcoreExportTable& table);

}  // namespace dova::test
