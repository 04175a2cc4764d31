/*
 * Derives the factor from drawing units to inches from two header variables, the second consulted
 * only when the first is absent.
 */
#include "unit_rule.h"

namespace dova::cad {

namespace {
constexpr int64_t insunits_millimetres = 4;
constexpr int64_t measurement_metric = 1;
}  // namespace

bool drawing_in_millimetres(const dxf::dxf_header& header) {
    if (const auto insunits = header.integer("$INSUNITS")) return *insunits == insunits_millimetres;
    const auto measurement = header.integer("$MEASUREMENT");
    return !measurement || *measurement == measurement_metric;
}

double drawing_unit_scale(const dxf::dxf_header& header) {
    // 25.4 drawn in millimetres becomes 1 inch; other drawings pass unchanged.
    return drawing_in_millimetres(header) ? inch_per_mm : 1.0;
}

}  // namespace dova::cad
