/*
 * Turns an export row's type list into a parameter list or a list of argument names, in the
 * preprocessor alone. FAKE_COUNT finds how many types there are, FAKE_CAT pastes that number onto
 * FAKE_P or FAKE_A, and the macro so named writes out the result. Lists of zero to sixteen types
 * are covered.
 */
#pragma once

// Named parameters for an export row's parenthesised type list:
// FAKE_PARAMS(int, double) gives `int a1, double a2`, FAKE_ARGS the names
// `a1, a2`. Shared by the modules that define every export of the row list.
#define FAKE_COUNT(...) FAKE_COUNT_I(__VA_ARGS__ __VA_OPT__(,) 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
// Takes whatever lands in the seventeenth place, as the types push the falling numbers to the
// right. With (int, double) the 16 sits third, so the seventeenth place holds 2; with no types
// __VA_OPT__ drops the comma and it holds 0. A type with a comma outside parentheses counts as
// two.
#define FAKE_COUNT_I(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, n, ...) n
// The extra step lets FAKE_COUNT(...) expand to its number first, since ## pastes its operands
// unexpanded.
#define FAKE_CAT(a, b) FAKE_CAT_I(a, b)
#define FAKE_CAT_I(a, b) a##b
// FAKE_PARAMS(int, double) becomes FAKE_P2(int, double), then `int a1, double a2`.
#define FAKE_PARAMS(...) FAKE_CAT(FAKE_P, FAKE_COUNT(__VA_ARGS__))(__VA_ARGS__)
#define FAKE_ARGS(...) FAKE_CAT(FAKE_A, FAKE_COUNT(__VA_ARGS__))(__VA_ARGS__)
#define FAKE_P0() 
#define FAKE_A0() 
// The type is written whole before the name, so a function pointer type has to come in through an
// alias.
#define FAKE_P1(t1) t1 a1
// The types are dropped; the names must match those of the FAKE_P macro with the same count.
#define FAKE_A1(t1) a1
#define FAKE_P2(t1, t2) t1 a1, t2 a2
#define FAKE_A2(t1, t2) a1, a2
#define FAKE_P3(t1, t2, t3) t1 a1, t2 a2, t3 a3
#define FAKE_A3(t1, t2, t3) a1, a2, a3
#define FAKE_P4(t1, t2, t3, t4) t1 a1, t2 a2, t3 a3, t4 a4
#define FAKE_A4(t1, t2, t3, t4) a1, a2, a3, a4
#define FAKE_P5(t1, t2, t3, t4, t5) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5
#define FAKE_A5(t1, t2, t3, t4, t5) a1, a2, a3, a4, a5
#define FAKE_P6(t1, t2, t3, t4, t5, t6) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6
#define FAKE_A6(t1, t2, t3, t4, t5, t6) a1, a2, a3, a4, a5, a6
#define FAKE_P7(t1, t2, t3, t4, t5, t6, t7) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7
#define FAKE_A7(t1, t2, t3, t4, t5, t6, t7) a1, a2, a3, a4, a5, a6, a7
#define FAKE_P8(t1, t2, t3, t4, t5, t6, t7, t8) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7, t8 a8
#define FAKE_A8(t1, t2, t3, t4, t5, t6, t7, t8) a1, a2, a3, a4, a5, a6, a7, a8
#define FAKE_P9(t1, t2, t3, t4, t5, t6, t7, t8, t9) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7, t8 a8, t9 a9
#define FAKE_A9(t1, t2, t3, t4, t5, t6, t7, t8, t9) a1, a2, a3, a4, a5, a6, a7, a8, a9
#define FAKE_P10(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7, t8 a8, t9 a9, t10 a10
#define FAKE_A10(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10
#define FAKE_P11(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7, t8 a8, t9 a9, t10 a10, t11 a11
#define FAKE_A11(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11
#define FAKE_P12(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7, t8 a8, t9 a9, t10 a10, t11 a11, t12 a12
#define FAKE_A12(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12
#define FAKE_P13(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7, t8 a8, t9 a9, t10 a10, t11 a11, t12 a12, t13 a13
#define FAKE_A13(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13
#define FAKE_P14(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7, t8 a8, t9 a9, t10 a10, t11 a11, t12 a12, t13 a13, t14 a14
#define FAKE_A14(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14
#define FAKE_P15(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7, t8 a8, t9 a9, t10 a10, t11 a11, t12 a12, t13 a13, t14 a14, t15 a15
#define FAKE_A15(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15
// A longer list needs a new pair here, one more slot in FAKE_COUNT_I and a higher first number in
// FAKE_COUNT.
#define FAKE_P16(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15, t16) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7, t8 a8, t9 a9, t10 a10, t11 a11, t12 a12, t13 a13, t14 a14, t15 a15, t16 a16
#define FAKE_A16(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15, t16) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16
