#pragma once

#include "common/boardcore_api.h"
#include "common/layer_para_ex.h"

// Calls f with each of the board's layer records, in layer order. The
// record's texts are boardcore's and last only until its next read: f copies
// what it keeps. boardcore's cursor may stand anywhere, so a first walk to
// its end starts it anew.
template <class F>
void ForEachLayerRecord(const BoardcoreExportTable& core, void* work, F&& f) {
    if (!core._getLayerParaEx) return;
    layer_para_ex record;
    while (core._getLayerParaEx(work, &record) != 0) {
    }
    while (core._getLayerParaEx(work, &record) != 0) f(record);
}
