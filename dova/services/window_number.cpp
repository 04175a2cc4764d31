#include "services/window_number.h"

#include <climits>
#include <cmath>
#include <string>

#include "services/expression.h"
#include "services/gbk_text.h"
#include "services/ini_numbers.h"

namespace {

bool is_blank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

std::u16string_view trimmed(std::u16string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

window_number window_number_from_text(std::u16string_view text) {
    if (text.empty() || text == u".") return {};
    std::string gbk = WideToGbk(text);
    if (!gbk.empty() && gbk.front() == '.') gbk.insert(gbk.begin(), '0');
    if (gbk == "-.") return {};
    window_number number;
    // A text too long for the evaluator's int length cannot be a number a
    // user typed; it counts as its leading number like any other bad text.
    number.code = gbk.size() <= static_cast<std::size_t>(INT_MAX)
                      ? EvaluateExpression(gbk.c_str(), static_cast<int>(gbk.size()), &number.value)
                      : expression_too_deep;
    if (number.code != expression_ok) number.value = dova::services::leading_double(gbk);
    // A leading number too large for a double reads as nothing.
    if (!std::isfinite(number.value)) number.value = 0.0;
    return number;
}

window_number window_number_combined(std::u16string_view text, std::u16string_view second) {
    second = trimmed(second);
    std::u16string joined(text);
    if (!second.empty() && second.find_first_of(u"+-*/") != 0) joined += u'+';
    joined += second;
    return window_number_from_text(joined);
}
