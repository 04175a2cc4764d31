#pragma once

#include <array>
#include <cstdint>
#include <string>

// The array copy without a window: the arrangement, the remembered pitches
// and centre, the labels by arrangement and the record handed to boardcore
// with the check of its number of copies.

inline constexpr int32_t array_matrix = 0;
inline constexpr int32_t array_rotation = 1;
inline constexpr int32_t array_circular = 2;

// _all_funs_type's operations: copies of the selected objects, of parts.
inline constexpr int32_t array_copy_objects_op = 50001;
inline constexpr int32_t array_copy_parts_op = 50002;

// Above this many copies the user is asked; above the second they are
// refused (a board cannot take them: memory fills or the program hangs).
inline constexpr double array_copies_ask_above = 10'000;
inline constexpr double array_copies_refuse_above = 1'000'000;

// The record: the arrangement and values 1 to 4 (lengths in inches).
struct array_copy_record {
    int32_t arrangement = array_matrix;
    std::array<double, 4> values{};
};

enum class copies_verdict { go, ask, refused_not_a_number, refused_too_many };

struct copies_check {
    copies_verdict verdict = copies_verdict::go;
    double copies = 0;  // as boardcore would make them
};

// Boardcore's rounding of a count: the whole part of value + 0.5, at least 1.
double ArrayCount(double value);
copies_check CheckArrayCopies(const array_copy_record& r);

class array_copy_edit {
public:
    int32_t arrangement = array_matrix;
    double pitch_x = 0, pitch_y = 0;    // [in], shown in matrix mode
    double centre_x = 0, centre_y = 0;  // [in], shown in the other modes

    // Language keys and built-in texts of the group and the two count
    // labels, and whether value 3's field shows, for the arrangement.
    struct labels {
        const char16_t* group_key;
        const char16_t* group_text;
        const char16_t* third_key;  // null: an empty label
        const char16_t* third_text;
        const char16_t* fourth_key;
        const char16_t* fourth_text;
        bool third_shown;
    };
    static const labels* Labels(int32_t arrangement);

    // Values 1 and 2 as the fields show them (display unit).
    std::array<std::string, 2> ShownValues(double unit_factor) const;

    // Values 1 and 2 divided by the unit factor, 3 and 4 as typed.
    array_copy_record Record(std::array<double, 4> typed, double unit_factor) const;
};
