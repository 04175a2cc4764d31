// Flat exports: the document's layer list, the layers' parameters and the
// document's extents.
#include <vector>

#include "common/dova_export.h"
#include "document/exports/flat_exports_p.h"
#include "document/exports/work_exports.h"
#include "document/work/settings.h"

using namespace dova::boardcore;

namespace {

// Lets the host list, change and measure a document's layers. Shells that take a layer index go
// through layer_of or hand the index to pcb_work, and a null layer gives a neutral result or no
// change. _getLayerPara and _getLayerParaEx take no index: each call gives the next layer, and
// next_of keeps the place in a cursor outside the document. A host therefore calls them until the
// end result, which also puts the cursor back at the start.
gbr_layer* layer_of(void* work, int32_t index) {
    const pcb_work* w = work_of(work);
    return w ? w->layer(index) : nullptr;
}

// The host's array must have room for four doubles, in the order x1, y1, x2, y2.
void put_box(double* out, const geo_rect& box) {
    out[0] = box.x1;
    out[1] = box.y1;
    out[2] = box.x2;
    out[3] = box.y2;
}

// A null out pointer means that the host does not want this value.
void put(int32_t* out, int32_t value) {
    if (out) *out = value;
}

int32_t selected_count(const gbr_layer& l) {
    size_t n = 0;
    // The selection is kept per sublayer, so the layer's count is their sum: sublayers with 2 and
    // 3 selected items give 5.
    for (const auto& sub : l.sublayers) n += sub->selected.size();
    return static_cast<int32_t>(n);
}

// The next index of a shared enumeration cursor, or -1 (and the cursor back
// at the start) once every layer has been given.
int32_t next_of(std::atomic<int32_t>& cursor, const pcb_work& w) {
    const int32_t i = cursor.load();
    // With three layers the calls give 0, 1, 2, then -1, then 0 again. Comparing with the present
    // count also ends the round when layers were removed since the last call.
    if (i < 0 || i >= w.layer_count()) {
        cursor = 0;
        return -1;
    }
    cursor = i + 1;
    return i;
}

}  // namespace

DOVA_EXPORT int32_t _addLayer(void* work, const char* name, int32_t kind) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return -1;
    // A null handle and an exception both give -1 here, not the 0 of the counting shells.
    return guarded<int32_t>(-1, [&] { return w->add_layer(name, kind); });
}
BOARDCORE_CHECK_ROW(_addLayer);

DOVA_EXPORT int32_t _getLayerNum(void* work) noexcept {
    const pcb_work* w = work_of(work);
    return w ? w->layer_count() : 0;
}
BOARDCORE_CHECK_ROW(_getLayerNum);

DOVA_EXPORT int32_t _getLayerObjNum(void* work, int32_t index, int32_t* out_selected) noexcept {
    const gbr_layer* l = layer_of(work, index);
    // Written even when there is no such layer, so the host reads 0 and not an old value.
    put(out_selected, l ? selected_count(*l) : 0);
    return l ? l->item_count() : 0;
}
BOARDCORE_CHECK_ROW(_getLayerObjNum);

DOVA_EXPORT int32_t _getLayerObjN(void* work, int32_t index) noexcept {
    const gbr_layer* l = layer_of(work, index);
    return l ? l->item_count() : 0;
}
BOARDCORE_CHECK_ROW(_getLayerObjN);

DOVA_EXPORT void _removeLayer(void* work, int32_t index) noexcept {
    if (pcb_work* w = work_of(work)) guarded([&] { w->remove_layer(index); });
}
BOARDCORE_CHECK_ROW(_removeLayer);

// The user's removal: one undo step instead of the lost history; 1 when the
// index named a layer.
DOVA_EXPORT int32_t _removeLayerStep(void* work, int32_t index) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded(0, [&] { return w->remove_layer_as_step(index) ? 1 : 0; });
}
BOARDCORE_CHECK_ROW(_removeLayerStep);

// One 1-based layer number per layer; anything but a permutation of them
// leaves the list as it was.
DOVA_EXPORT void _reOrderLayers(void* work, const int32_t* order) noexcept {
    pcb_work* w = work_of(work);
    if (!w || !order) return;
    // No length comes with the array: it must hold at least as many numbers as the document has
    // layers, for example {3, 1, 2} for three.
    guarded([&] { w->reorder_layers({order, w->layers.size()}); });
}
BOARDCORE_CHECK_ROW(_reOrderLayers);

DOVA_EXPORT void _setCurLayer(void* work, int32_t index) noexcept {
    // Stored as given, without a look at the layer count, so a reader of cur_layer has to allow
    // for an index that names no layer.
    if (pcb_work* w = work_of(work)) w->cur_layer = index;
}
BOARDCORE_CHECK_ROW(_setCurLayer);

DOVA_EXPORT void _setLayerEdit(void* work, int32_t index, int32_t flag) noexcept {
    // The cast keeps the low eight bits of the flag: 1 is stored as 1, 256 as 0.
    if (gbr_layer* l = layer_of(work, index)) l->editable = static_cast<uint8_t>(flag);
}
BOARDCORE_CHECK_ROW(_setLayerEdit);

DOVA_EXPORT void _setLayerDraw(void* work, int32_t index, int32_t flag) noexcept {
    if (gbr_layer* l = layer_of(work, index)) l->visible = static_cast<uint8_t>(flag);
}
BOARDCORE_CHECK_ROW(_setLayerDraw);

DOVA_EXPORT bool _getLayerDraw(void* work, int32_t index) noexcept {
    const gbr_layer* l = layer_of(work, index);
    return l && l->visible != 0;
}
BOARDCORE_CHECK_ROW(_getLayerDraw);

DOVA_EXPORT const char* _getLayerPara(void* work, int32_t* colour, int32_t* colour2, int32_t* kind, int32_t* sub_kind,
                                      int32_t* span_first, int32_t* span_last, int32_t* reserved) noexcept {
    const pcb_work* w = work_of(work);
    if (!w) return nullptr;
    // The cursor moves on before the values are copied out. A host that stops halfway leaves it
    // there, and the next call goes on from that layer.
    const int32_t i = next_of(layer_para_cursor, *w);
    if (i < 0) return nullptr;
    const gbr_layer& l = *w->layers[static_cast<size_t>(i)];
    put(colour, static_cast<int32_t>(l.colour));
    put(colour2, static_cast<int32_t>(l.colour2));
    put(kind, static_cast<int32_t>(l.kind));
    put(sub_kind, static_cast<int32_t>(l.sub_kind));
    put(span_first, l.span_first);
    put(span_last, l.span_last);
    put(reserved, 0);
    // The text belongs to the layer: the pointer holds only until the name changes or the layer
    // goes away. Null is kept for the end of the list.
    return l.name.c_str();
}
BOARDCORE_CHECK_ROW(_getLayerPara);

DOVA_EXPORT void _setLayerPara(void* work, int32_t index, int32_t colour, int32_t colour2, int32_t kind,
                               int32_t sub_kind) noexcept {
    gbr_layer* l = layer_of(work, index);
    if (!l) return;
    // The casts between signed and unsigned keep all 32 bits, so a colour read with _getLayerPara
    // and set here comes back the same. The span values that the getter also gives are not set by
    // this shell.
    l->colour = static_cast<uint32_t>(colour);
    l->colour2 = static_cast<uint32_t>(colour2);
    l->kind = static_cast<uint32_t>(kind);
    l->sub_kind = static_cast<uint32_t>(sub_kind);
}
BOARDCORE_CHECK_ROW(_setLayerPara);

DOVA_EXPORT int32_t _getLayerParaEx(void* work, layer_para_ex* record) noexcept {
    const pcb_work* w = work_of(work);
    if (!w || !record) return 0;
    // This cursor is separate from the one of _getLayerPara, so the two enumerations can be mixed
    // without skipping layers.
    const int32_t i = next_of(layer_para_ex_cursor, *w);
    if (i < 0) return 0;
    w->layers[static_cast<size_t>(i)]->get_params(*record);
    // Set after get_params so that the list position is what stays in the record; _setLayerParaEx
    // finds the layer by this field.
    record->index = i;
    return 1;
}
BOARDCORE_CHECK_ROW(_getLayerParaEx);

// The host's record is read, not written: the layer's own values that the
// setter hands back stay in a copy.
DOVA_EXPORT void _setLayerParaEx(void* work, const layer_para_ex* record) noexcept {
    if (!record) return;
    gbr_layer* l = layer_of(work, record->index);
    if (!l) return;
    layer_para_ex copy = *record;
    guarded([&] { l->set_params(copy); });
}
BOARDCORE_CHECK_ROW(_setLayerParaEx);

DOVA_EXPORT const char* _get_text_add_ontxtlay(void* work) noexcept {
    const pcb_work* w = work_of(work);
    if (!w) return nullptr;
    // The first text layer in list order decides, and later ones are not looked at. No layer is
    // made here, so without one the result is null.
    for (const layer_ptr& l : w->layers)
        if (l->kind == layer_kind_text) return l->text_sublayer_name(nullptr);
    return nullptr;
}
BOARDCORE_CHECK_ROW(_get_text_add_ontxtlay);

DOVA_EXPORT void _getPCBBodyRect(void* work, double* out) noexcept {
    const pcb_work* w = work_of(work);
    // With a null handle the array is left untouched, so the host cannot tell that case from the
    // values it put there itself.
    if (w && out) put_box(out, w->get_extents());
}
BOARDCORE_CHECK_ROW(_getPCBBodyRect);

DOVA_EXPORT void _getPCBDrawLayRect(void* work, double* out) noexcept {
    const pcb_work* w = work_of(work);
    if (w && out) put_box(out, w->get_visible_extents());
}
BOARDCORE_CHECK_ROW(_getPCBDrawLayRect);

DOVA_EXPORT void _getPCBLayRect(void* work, double* out, int32_t first, int32_t last) noexcept {
    const pcb_work* w = work_of(work);
    if (w && out) put_box(out, w->get_range_extents(first, last));
}
BOARDCORE_CHECK_ROW(_getPCBLayRect);
