#pragma once

// Every length, angle and count the user types may be a small arithmetic
// expression such as 12.5/2 or (3+4)*2: numbers (with exponents, 1e-3),
// blanks, "+", "-", "*", "/", unary signs and parentheses. "*" and "/" bind
// more tightly than "+" and "-"; each level associates from left to right.
//
// Numbers read the same under every locale ("0.5" is a half even where the
// user's decimal mark is a comma).

// Result codes of EvaluateExpression.
enum expression_code : int {
    expression_ok = 0,
    expression_division_by_zero = 1,
    // An operand where an operator belongs, an operator short of operands,
    // or not exactly one value at the end (the empty text, a lone sign).
    expression_misplaced_operand = 2,
    // Unbalanced or misplaced parentheses, "*" or "/" where an operand belongs.
    expression_misplaced_parenthesis = 3,
    expression_bad_character = 4,
    // More than 100 operands or 100 pending operators.
    expression_too_deep = 5,
    // A result no double holds ("1e999", "1e308*10"): no length, angle or
    // count may be infinite.
    expression_not_finite = 6,
};

// Evaluates length bytes of code page 936 text (or up to its first zero
// byte). On success stores the value through result when it is not null;
// on failure result is not written. A null text returns 0 and writes
// nothing. Allocates nothing and never throws.
int EvaluateExpression(const char* text, int length, double* result) noexcept;
