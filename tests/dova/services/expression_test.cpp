/*
 * Tests EvaluateExpression, which turns arithmetic text into a number and a result code, and the
 * window_number functions that take UTF-16 text. Fixed tables pin down values, codes and limits.
 * Random expressions from expression_generator are then evaluated twice, by the code under test
 * and by reference_evaluator, and the results compared. A further test feeds in random bytes, and
 * one repeats some readings under a locale with a decimal comma. The random tests use fixed seeds,
 * so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "decimal_comma_locale.h"
#include "services/expression.h"
#include "services/window_number.h"

namespace {

// Result code and value of one call. When the evaluator writes no value, the value is still the
// marker that evaluate put there.
struct evaluation {
    int code;
    double value;
};

evaluation evaluate(const std::string& text) {
    // An unlikely number, so that a call which leaves the output alone can be told from one that
    // writes 0.
    double value = -12345.0;
    const int code = EvaluateExpression(text.data(), static_cast<int>(text.size()), &value);
    return {code, value};
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(EvaluateExpression, ValuesAndCodes) {
    // Must equal the starting value in evaluate, or each row that expects an untouched output
    // fails.
    constexpr double unwritten = -12345.0;
    struct row { const char* name; std::string text; int code; double value; };
    // Code 1 is a zero divisor, 2 a missing or surplus operand, 3 a misplaced bracket or operator,
    // 4 a character that belongs to no expression, 5 too much nesting and 6 a value too large for
    // a double. The limit of 100 counts what is pending, not the length: 101 added numbers pass
    // because each sum is finished on the way, while 101 open groups or 101 waiting signs do not.
    const row rows[] = {
        {"precedence", "1-2*3+4", 0, -1},
        {"products before differences", "2*3-4/2", 0, 4},
        {"left to right", "8/2/2", 0, 2},
        {"minus before a group", "-(2+3)*2", 0, -10},
        {"two minus signs", "--2", 0, 2},
        {"sign after an operator", "2*-3", 0, -6},
        {"unary plus", "+2", 0, 2},
        {"nested groups", "((1+2)*(3-1))/4", 0, 1.5},
        {"blanks of every kind", " \t1 +\r\n2\v*\f3 ", 0, 7},
        {"exponents", "1e-3*2E2", 0, 0.2},
        {"leading dot", ".5+1.", 0, 1.5},
        {"huge number", "1e999", 6, unwritten},
        {"product past the largest double", "1e308*10", 6, unwritten},
        {"largest double", "1.7976931348623157e308", 0, 1.7976931348623157e308},
        {"division by zero", "1/0", 1, unwritten},
        {"division by minus zero", "1/-0.0", 1, unwritten},
        {"division by a zero group", "3/(2-2)", 1, unwritten},
        {"letters", "12abc", 4, unwritten},
        {"hex is no number", "0x10", 4, unwritten},
        {"comma", "1,5", 4, unwritten},
        {"group never closed", "(1+2", 3, unwritten},
        {"unmatched close", "1+2)", 3, unwritten},
        {"group right after a number", "2(3)", 3, unwritten},
        {"close where an operand belongs", "(1+)", 3, unwritten},
        {"product where an operand belongs", "*2", 3, unwritten},
        {"two numbers", "2 3", 2, unwritten},
        {"number after a group", "(2)3", 2, unwritten},
        {"empty text", "", 2, unwritten},
        {"only blanks", "   ", 2, unwritten},
        {"lone sign", "-", 2, unwritten},
        {"trailing operator", "2*", 2, unwritten},
        {"dot that begins no number", "1+.", 2, unwritten},
        {"dot before a blank", ". 5", 2, unwritten},
        {"101 numbers added", "1" + repeated("+1", 100), 0, 101},
        {"100 groups deep", repeated("(", 100) + "7" + repeated(")", 100), 0, 7},
        {"101 groups deep", repeated("(", 101) + "7" + repeated(")", 101), 5, unwritten},
        {"101 pending signs", repeated("-", 101) + "1", 5, unwritten},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const auto result = evaluate(r.text);
        EXPECT_EQ(result.code, r.code);
        // The comparison is exact. For the failing rows it checks that the caller's variable was
        // left alone.
        EXPECT_EQ(result.value, r.value);
    }
}

// The text ends at the given length or at a zero byte, whichever comes first, so "1+2" with length
// 1 is just 1. Length 0 is an empty text and gives code 2.
TEST(EvaluateExpression, TextEndsAtItsLengthOrAZeroByte) {
    double value = 0;
    EXPECT_EQ(EvaluateExpression("1+2", 1, &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(EvaluateExpression("1\0+2", 4, &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(EvaluateExpression("12", 0, &value), 2);
    // The caller may pass no place for the value and ask for the code alone.
    EXPECT_EQ(EvaluateExpression("3", 1, nullptr), 0);

    // A null text differs from an empty one: the code is 0 and the output keeps its 9.
    value = 9;
    EXPECT_EQ(EvaluateExpression(nullptr, 5, &value), 0);
    EXPECT_EQ(value, 9);
}

// Under a locale with a decimal comma, as the toolkit sets it from LANG.
TEST(EvaluateExpression, ReadsNumbersTheSameUnderEveryLocale) {
    decimal_comma_locale locale;
    if (!locale.ready()) GTEST_SKIP() << locale.why_not;
    // Proves that the comma locale is really in force: atof stops at the dot and gives 0. Without
    // this check the lines below could pass under the C locale and show nothing.
    ASSERT_EQ(std::atof("0.5"), 0.0);  // what a locale-bound reader would see
    EXPECT_EQ(evaluate("0.5+1").value, 1.5);
    // The letters make the expression fail, so the 0.5 comes from the separate reading of the
    // leading number, which must not depend on the locale either.
    EXPECT_EQ(window_number_from_text(u"0.5mm").value, 0.5);
}

// Plain recursive descent over the same grammar: the reference the
// operator-stack evaluator must agree with.
class reference_evaluator {
public:
    // Keeps a reference to the text, which must therefore outlive the evaluator.
    explicit reference_evaluator(const std::string& text) : text_(text) {}

    // Nothing for a division by zero.
    std::optional<double> run() {
        const double value = sum();
        skip_blanks();
        // Reading has to reach the end of the text; a rest would mean that the reference and the
        // generator disagree about the grammar.
        EXPECT_EQ(at_, text_.size()) << "generator made a text the reference cannot read: " << text_;
        if (divided_by_zero_) return std::nullopt;
        return value;
    }

private:
    void skip_blanks() {
        while (at_ < text_.size() && text_[at_] == ' ') ++at_;
    }
    // Skips blanks, then consumes the character only if it comes next. On false just the blanks
    // are gone, so callers can try one character after another.
    bool take(char c) {
        skip_blanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Adds products from left to right, so 8-2-1 goes 8, 6, 5. Calling product for each operand is
    // what makes * and / bind tighter than + and -.
    double sum() {
        double value = product();
        for (;;) {
            if (take('+')) value += product();
            else if (take('-')) value -= product();
            else return value;
        }
    }
    double product() {
        double value = signed_operand();
        for (;;) {
            if (take('*')) {
                value *= signed_operand();
            } else if (take('/')) {
                const double right = signed_operand();
                // The zero divisor is noted and the value left as it is, so that the rest of the
                // text is still read. run then discards the number. Minus zero compares equal to
                // 0.0 and counts as well.
                if (right == 0.0) divided_by_zero_ = true;
                else value /= right;
            } else {
                return value;
            }
        }
    }
    // A sign applies to the operand right after it, before any product, and signs may follow one
    // another: --2 is 2. A bracket starts again at sum.
    double signed_operand() {
        if (take('-')) return -signed_operand();
        if (take('+')) return signed_operand();
        if (take('(')) {
            const double value = sum();
            EXPECT_TRUE(take(')'));
            return value;
        }
        skip_blanks();
        char* end = nullptr;
        // strtod finds the end of the number itself. It follows the locale's decimal mark, so the
        // reference needs a locale with a dot. If it reads nothing, at_ does not move and the end
        // check in run reports the text.
        const double value = std::strtod(text_.c_str() + at_, &end);
        at_ = static_cast<std::size_t>(end - text_.c_str());
        return value;
    }

    const std::string& text_;
    std::size_t at_ = 0;
    bool divided_by_zero_ = false;
};

// Builds random texts that are valid by construction, with one method for each level of the
// grammar. Division by zero is the one failure it plants on purpose.
class expression_generator {
public:
    explicit expression_generator(unsigned seed) : random_(seed) {}

    std::string expression(int depth) {
        std::string text = term(depth);
        const int terms = pick(0, 3);
        for (int i = 0; i < terms; ++i) text += blanks() + (pick(0, 1) ? "+" : "-") + blanks() + term(depth);
        return text;
    }

private:
    // The standard leaves the mapping of uniform_int_distribution to the library, so a seed may
    // give other texts with another standard library.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    std::string blanks() { return std::string(static_cast<std::size_t>(pick(0, 3) == 0 ? pick(1, 2) : 0), ' '); }

    std::string term(int depth) {
        std::string text = factor(depth);
        const int factors = pick(0, 2);
        for (int i = 0; i < factors; ++i) text += blanks() + (pick(0, 1) ? "*" : "/") + blanks() + factor(depth);
        return text;
    }

    std::string factor(int depth) {
        std::string signs;
        for (int n = pick(0, 4) == 0 ? pick(1, 2) : 0; n > 0; --n) signs += pick(0, 1) ? "-" : "+";
        // Each group lowers depth by one and at 0 only numbers are made, so the recursion ends.
        // Starting from 6 there are at most six nested groups, far below the evaluator's limit of
        // 100.
        if (depth > 0 && pick(0, 3) == 0) return signs + "(" + blanks() + expression(depth - 1) + blanks() + ")";
        return signs + number();
    }

    std::string number() {
        if (pick(0, 9) == 0) return pick(0, 1) ? "0" : "0.0";  // division by zero now and then
        std::string text = pick(0, 5) == 0 ? "" : std::to_string(pick(0, 999));
        // A number without a whole part must get a fraction, or it would have no digits: ""
        // becomes ".57", while "12" may stay "12" or become "12.57".
        if (text.empty() || pick(0, 1)) text += "." + std::to_string(pick(0, 9999));
        if (pick(0, 3) == 0) text += std::string(pick(0, 1) ? "e" : "E") + (pick(0, 1) ? "-" : "") +
                                     std::to_string(pick(0, 6));
        return text;
    }

    std::mt19937 random_;
};

TEST(EvaluateExpression, AgreesWithRecursiveDescent) {
    expression_generator generate(20261214);
    for (int i = 0; i < 2000; ++i) {
        const std::string text = generate.expression(6);
        const auto expected = reference_evaluator(text).run();
        const auto result = evaluate(text);
        if (!expected) {
            EXPECT_EQ(result.code, expression_division_by_zero) << "{\"" << text << "\"}";
            continue;
        }
        // Stops the test on a wrong code, because the value compared below would then mean
        // nothing.
        ASSERT_EQ(result.code, expression_ok) << "{\"" << text << "\"}";
        // The tolerance is relative: an expected 250 allows a difference of 2.5e-10. An expected 0
        // allows none.
        EXPECT_LE(std::abs(result.value - *expected), 1e-12 * std::abs(*expected))
            << "{\"" << text << "\", " << *expected << "}";
    }
}

// Each text sits in a heap block of exactly its length with no terminator,
// so a read past its end is caught by the address sanitizer.
TEST(EvaluateExpression, RandomBytesStayInsideTheText) {
    std::mt19937 random(43);
    const std::string likely = "0123456789.eE+-*/() \t";
    for (int i = 0; i < 2000; ++i) {
        // Lengths run from 0 to 39. A length of 0 gives a block without a single readable byte.
        const auto length = static_cast<std::size_t>(random() % 40);
        auto text = std::make_unique<char[]>(length);
        // Three bytes in four come from characters used in expressions, so that many texts get
        // past the first character; the others can have any value, zero included.
        for (std::size_t j = 0; j < length; ++j)
            text[j] = random() % 4 ? likely[random() % likely.size()] : static_cast<char>(random() % 256);
        double value = 0;
        const int code = EvaluateExpression(text.get(), static_cast<int>(length), &value);
        EXPECT_GE(code, 0);
        EXPECT_LE(code, 5);
    }
}

// When the expression fails, the value falls back to the number the text starts with, or 0, and
// the code still tells why: 12abc gives 12 with code 4. Empty text and a lone dot count as 0 with
// code 0, unlike in EvaluateExpression.
TEST(WindowNumber, FromText) {
    struct row { const char* name; std::u16string text; double value; int code; };
    const row rows[] = {
        {"expression", u"(3+4)*2", 14, 0},
        {"division by zero keeps the leading number", u"1/0", 1, 1},
        {"letters keep the leading number", u"12abc", 12, 4},
        {"no leading number", u"abc", 0, 4},
        {"leading dot", u".5", 0.5, 0},
        {"minus and leading dot", u"-.5", -0.5, 0},
        {"lone dot", u".", 0, 0},
        {"minus and dot", u"-.", 0, 0},
        {"empty", u"", 0, 0},
        {"no code page 936 form", u"1\U0001F600", 1, 4},
        {"Chinese text", u"长度", 0, 4},
        {"longer than any old buffer", u"1" + std::u16string(3000, u' ') + u"+2", 3, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const auto number = window_number_from_text(r.text);
        EXPECT_EQ(number.value, r.value);
        EXPECT_EQ(number.code, r.code);
    }
}

// The second text continues the first if it starts with an operator, so 10 and *2 give 20;
// otherwise the two are added, and 10 with 5 gives 15. A blank second text changes nothing.
TEST(WindowNumber, Combined) {
    struct row { std::u16string text; std::u16string second; double value; int code; };
    const row rows[] = {
        {u"10", u" 5 ", 15, 0},
        {u"10", u"*2", 20, 0},
        {u"10", u"-4", 6, 0},
        {u"10", u"", 10, 0},
        {u"10", u"\t ", 10, 0},
        {u"", u"5", 5, 0},
        {u"1+", u"2", 3, 0},  // joined as 1++2
        {u"10", u"x", 10, 4},
    };
    for (const auto& r : rows) {
        // Copying the units one by one narrows them to char, which is enough because these rows
        // are plain ASCII.
        SCOPED_TRACE(std::string(r.text.begin(), r.text.end()) + " with " +
                     std::string(r.second.begin(), r.second.end()));
        const auto number = window_number_combined(r.text, r.second);
        EXPECT_EQ(number.value, r.value);
        EXPECT_EQ(number.code, r.code);
    }
}

}  // namespace
