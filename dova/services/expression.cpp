/*
 * Evaluates an infix expression in one pass from left to right, with one stack for values and one
 * for pending operators. run sorts each character to a handler, and operand_expected_ tells the
 * handlers whether an operand or an operator may come next, which also separates a sign from a
 * subtraction. An operator is applied once a later operator, a closing parenthesis or the end of
 * the text shows that nothing binds more tightly. Every step returns an expression_code, and the
 * first one that is not expression_ok ends the run. An evaluator serves one expression, because
 * run does not reset the stacks.
 */
#include "services/expression.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "services/ini_numbers.h"

namespace {

// Open parentheses and waiting signs take operator slots too, so the 101st nested "(" gives
// expression_too_deep.
constexpr int max_stack = 100;

// Operators waiting on the stack besides the four binary ones and "(".
constexpr char unary_plus = 's';
// Neither marker can come from the text: run answers 's' and '!' there with
// expression_bad_character.
constexpr char unary_minus = '!';

// The blanks of the C library's isspace in the C locale; bytes of code page
// 936 characters are never blanks.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_unary(char op) { return op == unary_plus || op == unary_minus; }

bool binds_tighter(char op) { return op == '*' || op == '/'; }

// Both stacks live in the call's own storage: the evaluator allocates nothing.
class evaluator {
public:
    int run(const char* text, const char* end);
    // Holds a result only after run returned expression_ok; before that the slot may be
    // uninitialised.
    double value() const { return values_[0]; }

private:
    int read_number(const char*& at, const char* end);
    int open_group();
    int close_group();
    int binary_operator(char op);
    int push_operator(char op);
    int apply(char op);
    int apply_unary_markers();

    double values_[max_stack];
    int value_count_ = 0;
    char operators_[max_stack];
    int operator_count_ = 0;
    // True at the start, after "(" and after a binary operator; false after a number or a closed
    // group. A sign leaves it true, so signs may be repeated: --2 is 2.
    bool operand_expected_ = true;
};

int evaluator::run(const char* text, const char* end) {
    for (const char* at = text; at < end && *at != '\0';) {
        const char c = *at;
        int code = expression_ok;
        if (is_blank(c)) {
            ++at;
            continue;
        }
        if ((c >= '0' && c <= '9') || c == '.') {
            // read_number moves at past the whole number itself, so this branch must skip the ++at
            // below.
            code = read_number(at, end);
            if (code != expression_ok) return code;
            continue;
        }
        if (c == '(') {
            code = open_group();
        } else if (c == ')') {
            code = close_group();
        } else if (c == '+' || c == '-') {
            code = operand_expected_ ? push_operator(c == '+' ? unary_plus : unary_minus)
                                     : binary_operator(c);
        } else if (c == '*' || c == '/') {
            code = operand_expected_ ? expression_misplaced_parenthesis : binary_operator(c);
        } else {
            code = expression_bad_character;
        }
        if (code != expression_ok) return code;
        ++at;
    }
    // What is left is applied from the top down: 2+3*4 arrives here with + and * waiting, and
    // gives 12, then 14.
    while (operator_count_ > 0) {
        const char op = operators_[--operator_count_];
        // A "(" still on the stack was never closed.
        if (op == '(') return expression_misplaced_parenthesis;
        if (const int code = apply(op); code != expression_ok) return code;
    }
    // The empty text ends here with no value and is refused.
    return value_count_ == 1 ? expression_ok : expression_misplaced_operand;
}

int evaluator::read_number(const char*& at, const char* end) {
    if (!operand_expected_) return expression_misplaced_operand;
    if (value_count_ == max_stack) return expression_too_deep;
    // The number ends at a zero byte like the text does.
    const char* stop = at;
    while (stop < end && *stop != '\0') ++stop;
    double value = 0.0;
    // Takes an exponent along, so the minus of 1e-3 never reaches run. In 1.2.3 it stops after
    // 1.2, and .3 is then refused as a second operand.
    const auto [next, ec] = std::from_chars(at, stop, value);
    if (ec == std::errc::invalid_argument) return expression_misplaced_operand;  // "." alone
    // On a range error from_chars leaves value at 0.0 but still sets next behind the number.
    // Without the second reading, 1e999 would count as zero.
    if (ec == std::errc::result_out_of_range)
        value = dova::services::leading_double(std::string_view(at, static_cast<std::size_t>(next - at)));
    at = next;
    values_[value_count_++] = value;
    operand_expected_ = false;
    return apply_unary_markers();
}

int evaluator::open_group() {
    if (!operand_expected_) return expression_misplaced_parenthesis;
    return push_operator('(');
}

int evaluator::close_group() {
    // Refuses "()" and "(2+)", where the group ends without an operand.
    if (operand_expected_) return expression_misplaced_parenthesis;
    for (;;) {
        if (operator_count_ == 0) return expression_misplaced_parenthesis;
        const char op = operators_[--operator_count_];
        if (op == '(') break;
        if (const int code = apply(op); code != expression_ok) return code;
    }
    // The signs in front of the group: -(2+3) is -5.
    return apply_unary_markers();
}

int evaluator::binary_operator(char op) {
    // Applies waiting operators that bind at least as tightly as op. Equal rank is applied too,
    // which gives left association: in 10-4-3 the second minus first turns 10-4 into 6, and the
    // result is 3. An open "(" shields everything below it.
    while (operator_count_ > 0) {
        const char top = operators_[operator_count_ - 1];
        if (top == '(' || is_unary(top)) break;
        if (binds_tighter(op) && !binds_tighter(top)) break;
        --operator_count_;
        if (const int code = apply(top); code != expression_ok) return code;
    }
    operand_expected_ = true;
    return push_operator(op);
}

int evaluator::push_operator(char op) {
    if (operator_count_ == max_stack) return expression_too_deep;
    operators_[operator_count_++] = op;
    if (op == '(') operand_expected_ = true;
    return expression_ok;
}

// Runs as soon as an operand is complete, so signs bind more tightly than any binary operator: in
// -2*3 the 2 is negated before the product is formed.
int evaluator::apply_unary_markers() {
    while (operator_count_ > 0 && is_unary(operators_[operator_count_ - 1])) {
        if (const int code = apply(operators_[--operator_count_]); code != expression_ok) return code;
    }
    return expression_ok;
}

int evaluator::apply(char op) {
    if (is_unary(op)) {
        if (value_count_ < 1) return expression_misplaced_operand;
        if (op == unary_minus) values_[value_count_ - 1] = -values_[value_count_ - 1];
        return expression_ok;
    }
    if (value_count_ < 2) return expression_misplaced_operand;
    // The right operand was pushed last. The result replaces the left one in place, so the stack
    // shrinks by one value.
    const double right = values_[--value_count_];
    double& left = values_[value_count_ - 1];
    switch (op) {
    case '+': left += right; break;
    case '-': left -= right; break;
    case '*': left *= right; break;
    case '/':
        // Negative zero compares equal to 0.0, so 1/-0 is a division by zero as well.
        if (right == 0.0) return expression_division_by_zero;
        left /= right;
        break;
    default: return expression_bad_character;
    }
    return expression_ok;
}

}  // namespace

// A negative length counts as an empty text, which gives expression_misplaced_operand.
int EvaluateExpression(const char* text, int length, double* result) noexcept {
    if (!text) return expression_ok;
    evaluator e;
    int code = e.run(text, text + (length > 0 ? length : 0));
    // Only the final value is tested. The test also catches NaN, for example from subtracting one
    // infinity from another.
    if (code == expression_ok && !std::isfinite(e.value())) code = expression_not_finite;
    if (code == expression_ok && result) *result = e.value();
    return code;
}
