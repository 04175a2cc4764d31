// The exports of the built boardcore.so that answer without doing work:
// the fixed answers, called with argument lists of several shapes as the
// program calls some of them; the table of work still to come, walked row
// by row; and the origin shift, the one row of that engine whose work the
// layers already do. None may change the document it is given.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>
#include <utility>
#include <type_traits>
#include <vector>

#include "built_boardcore.h"
#include "document/exports/pending_exports_p.h"
#include "test_support.h"

namespace {

using dova::test::built_library;

template <boardcore_export E>
boardcore_export_fn<E> entry() {
    const auto fn = built_library().entry<E>();
    EXPECT_NE(fn, nullptr) << boardcore_export_rows[static_cast<size_t>(E)].name << " is not exported";
    return fn;
}

// What a document shows of itself through the library.
struct document_state {
    std::vector<int32_t> items;  // per layer
    std::array<double, 4> box{};
    std::array<int32_t, 7> selected{};
    int32_t selected_parts = 0;
    int32_t modified = 0;
    uint8_t can_undo = 0, can_redo = 0;
    bool operator==(const document_state&) const = default;
};

document_state state_of(void* work) {
    document_state s;
    const int32_t layers = entry<boardcore_export::_getLayerNum>()(work);
    for (int32_t i = 0; i < layers; ++i) s.items.push_back(entry<boardcore_export::_getLayerObjN>()(work, i));
    entry<boardcore_export::_getPCBBodyRect>()(work, s.box.data());
    s.selected_parts = entry<boardcore_export::_EDIT_sellectObjectNums>()(work, s.selected.data());
    s.modified = entry<boardcore_export::_pcb_modify>()(work, 3);
    entry<boardcore_export::_EDIT_canUnDoReDo>()(work, &s.can_undo, &s.can_redo);
    return s;
}

// A real board with a drawn track (one undo step), its layer selected and
// the modified flag cleared.
class BoardDocument : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(built_library().ok());
        ASSERT_NE(doc.handle(), nullptr);
        ASSERT_EQ(built_library().read_board_file(work(), dova::test::fixture("gerber/boards/core/core.GTO")), 1);
        const std::array<geo_point, 3> track{{{0, 0}, {1, 0}, {0.01, 0}}};
        entry<boardcore_export::_EDIT_bmp_gbr_add>()(work(), 12, track.data(), 3, 5, 1);
        entry<boardcore_export::_EDIT_sellectLayObjectAll>()(work(), 2);
        entry<boardcore_export::_pcb_modify>()(work(), 1);
        before = state_of(work());
        ASSERT_EQ(before.can_undo, 1);
        ASSERT_GT(before.selected[0] + before.selected[1], 0);
    }
    void* work() const { return doc.handle(); }

    dova::test::built_document doc{100, 100};
    document_state before;
};

// Memory the pointer arguments point into: a pattern, then zeros, so that a
// text read from it ends.
struct scratch {
    static constexpr std::byte pattern{0xA5};
    alignas(16) std::array<std::byte, 4096> bytes;
    scratch() {
        bytes.fill(pattern);
        std::fill(bytes.end() - 64, bytes.end(), std::byte{0});
    }
    void* data() { return bytes.data(); }
    bool untouched() const { return scratch().bytes == bytes; }
    // Nothing but zeros written (an out count or list pointer emptied).
    bool only_cleared() const {
        const scratch fresh;
        for (size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] != fresh.bytes[i] && bytes[i] != std::byte{0}) return false;
        return true;
    }
};

// Host callbacks handed to the exports; none may be called.
bool callback_called = false;
template <class R, class... A>
struct callback_trap {
    static R fn(A...) {
        callback_called = true;
        if constexpr (!std::is_void_v<R>) return R{};
    }
};
template <class R, class... A>
auto trap_for(R (*)(A...)) -> R (*)(A...) {
    return &callback_trap<R, A...>::fn;
}

// An argument of the row's type: the document first, callbacks that record a
// call, pointers into the scratch memory, numbers 1.
template <class P>
P argument(size_t index, void* work, scratch& s) {
    if constexpr (std::is_same_v<P, void*>) {
        return index == 0 ? work : s.data();
    } else if constexpr (std::is_pointer_v<P> && std::is_function_v<std::remove_pointer_t<P>>) {
        return trap_for(P{});
    } else if constexpr (std::is_pointer_v<P>) {
        return static_cast<P>(s.data());
    } else if constexpr (std::is_arithmetic_v<P>) {
        return P(1);
    } else {
        return P{};
    }
}

template <class R, class... A, size_t... I>
R call_row_at(R (*fn)(A...), void* work, scratch& s, std::index_sequence<I...>) {
    return fn(argument<A>(I, work, s)...);
}
template <class R, class... A>
R call_row(R (*fn)(A...), void* work, scratch& s) {
    return call_row_at(fn, work, s, std::index_sequence_for<A...>{});
}

// ---------------------------------------------------------------------------
// Fixed answers.

enum class fixed { none, zero, no, one };

// These rows answer whatever they are called with: a caller may bind them
// with argument lists other than their rows. As C functions on this
// platform's calling convention the caller passes and clears the arguments
// and a callee that ignores them is called safely with any list. The wide
// shape has enough arguments to put some on the stack.
template <class R>
using wide_call = R (*)(void*, int32_t, double, const char*, int32_t*, double*, void*, double, int32_t, int64_t,
                        int64_t, int64_t, double, double, double, double, double, double, double, double);

template <class R>
void expect_answer(fixed answer, R got) {
    switch (answer) {
    case fixed::zero: EXPECT_EQ(static_cast<int64_t>(got), 0); break;
    case fixed::no: EXPECT_EQ(static_cast<int64_t>(got), 0); break;
    case fixed::one: EXPECT_EQ(static_cast<int64_t>(got), 1); break;
    case fixed::none: ADD_FAILURE() << "a row without answer gave one"; break;
    }
}

// Through the generic function type, which converts to any other without a
// warning.
template <class To, class From>
To call_as(From fn) {
    return reinterpret_cast<To>(reinterpret_cast<void (*)()>(fn));
}

template <class R, class... A>
void call_in_every_shape(R (*fn)(A...), fixed answer, void* work) {
    scratch s;
    const auto none = call_as<R (*)()>(fn);
    const auto one = call_as<R (*)(void*)>(fn);
    const auto wide = call_as<wide_call<R>>(fn);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto* text = static_cast<const char*>(s.data());
    auto* ints = static_cast<int32_t*>(s.data());
    auto* doubles = static_cast<double*>(s.data());
    if constexpr (std::is_void_v<R>) {
        EXPECT_EQ(answer, fixed::none);
        call_row(fn, work, s);
        call_row(fn, nullptr, s);
        none();
        one(work);
        wide(work, -1, nan, text, ints, doubles, s.data(), 1e300, 7, -1, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8);
    } else {
        expect_answer(answer, call_row(fn, work, s));
        expect_answer(answer, call_row(fn, nullptr, s));
        expect_answer(answer, none());
        expect_answer(answer, one(work));
        expect_answer(answer, wide(work, -1, nan, text, ints, doubles, s.data(), 1e300, 7, -1, 0, 1, 1, 2, 3, 4, 5,
                                   6, 7, 8));
    }
    EXPECT_TRUE(s.untouched());
}

struct fixed_case {
    std::string_view name;
    fixed answer;
    void (*call)(fixed, void*);
};

#define FIXED_CASE(name, answer)                                                                  \
    fixed_case {                                                                                  \
        #name, fixed::answer, [](fixed a, void* work) {                                           \
            if (const auto fn = entry<boardcore_export::name>()) call_in_every_shape(fn, a, work); \
        }                                                                                         \
    }

// The rows' fixed answers: nothing, 0, false and 1.
const fixed_case fixed_cases[] = {
    FIXED_CASE(_EDIT_sellectObjectRect_only1, none), FIXED_CASE(_PKGSingle_edit, none),
    FIXED_CASE(_TempImg_Display, none),              FIXED_CASE(_TempImg_Init, none),
    FIXED_CASE(_TempImg_destroy, none),              FIXED_CASE(_cf_drawRect, none),
    FIXED_CASE(_char_cfg_all_normal, none),          FIXED_CASE(_convertToPackage_undo, none),
    FIXED_CASE(_dcodeViewDraw, none),                FIXED_CASE(_destroyDcodeLinesObj, none),
    FIXED_CASE(_dpath_setCurID, none),               FIXED_CASE(_drawPKGSingle, none),
    FIXED_CASE(_drawPKGSingle_add_polarity, none),   FIXED_CASE(_givePKGs, none),
    FIXED_CASE(_made_testPoint, none),               FIXED_CASE(_pol_2d_prc_p, none),
    FIXED_CASE(_selectedObjsMirrorX, none),          FIXED_CASE(_selectedObjsMirrorY, none),
    FIXED_CASE(_selectedObjsOfset, none),            FIXED_CASE(_selectedObjsRotate90, none),
    FIXED_CASE(_sellectToFlashDrawDo, none),         FIXED_CASE(_si_gets, none),
    FIXED_CASE(_EDIT_sellectTypeValue, zero),        FIXED_CASE(_TempImg_LtoD, zero),
    FIXED_CASE(_d_check_for_kolvira, zero),          FIXED_CASE(_d_gerber_dazutest, zero),
    FIXED_CASE(_d_gerber_outline, zero),             FIXED_CASE(_d_gerber_outline_get, zero),
    FIXED_CASE(_getDcodeLinesObj, zero),             FIXED_CASE(_get_pol_shape, zero),
    FIXED_CASE(_get_select_part_temp, zero),         FIXED_CASE(_PtinPol, no),
    FIXED_CASE(_sellectObjectCode, no),              FIXED_CASE(_sellectToFlashDraw, no),
    FIXED_CASE(_check_obd, one),
};

TEST_F(BoardDocument, FixedAnswersInEveryShapeOfCallLeaveTheDocumentAlone) {
    for (const fixed_case& c : fixed_cases) {
        SCOPED_TRACE(c.name);
        c.call(c.answer, work());
        EXPECT_EQ(state_of(work()), before);
    }
}

TEST_F(BoardDocument, SelectionInfoOfAnotherModeCountsNothingAndPathViewGivesNone) {
    const auto info = entry<boardcore_export::_selectedObjsInfo>();
    const auto path = entry<boardcore_export::_dpath_get>();
    ASSERT_TRUE(info && path);
    int32_t count = 9;
    EXPECT_EQ(info(work(), &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(info(nullptr, nullptr), 0);
    scratch s;
    void* out = s.data();
    EXPECT_EQ(path(work(), &out), 0);
    EXPECT_EQ(out, s.data());
    EXPECT_EQ(path(nullptr, nullptr), 0);
    EXPECT_EQ(state_of(work()), before);
}

// ---------------------------------------------------------------------------
// Work still to come: every row of the table gives its failure answer (-1
// where the row has one for "not done", else zero, false or null), writes
// nothing but emptied outs, calls no callback and leaves the document alone.

template <class R>
R failure_answer(std::string_view name) {
    if constexpr (std::is_integral_v<R> && std::is_signed_v<R>)
        if (name == "_s_gbr_to_cad") return R(-1);
    return R{};
}

template <boardcore_export E>
void check_pending(std::string_view name, void* work) {
    const auto fn = entry<E>();
    ASSERT_NE(fn, nullptr) << name << " is not exported";
    using R = decltype(call_row(fn, work, std::declval<scratch&>()));
    for (void* w : {work, static_cast<void*>(nullptr)}) {
        scratch s;
        if constexpr (std::is_void_v<R>) {
            call_row(fn, w, s);
        } else {
            EXPECT_EQ(call_row(fn, w, s), failure_answer<R>(name));
        }
        EXPECT_TRUE(s.only_cleared());
    }
}

struct pending_case {
    std::string_view name;
    void (*call)(std::string_view, void*);
};

#define PENDING_CASE(name, result, params, answer, work_to_come) \
    pending_case{#name, &check_pending<boardcore_export::name>},
// A vector, so that the table may be empty once all the work has come.
const std::vector<pending_case> pending_cases = {BOARDCORE_PENDING_EXPORTS(PENDING_CASE)};
#undef PENDING_CASE

TEST_F(BoardDocument, WorkStillToComeAnswersNeutrallyAndChangesNothing) {
    for (const pending_case& c : pending_cases) {
        SCOPED_TRACE(c.name);
        callback_called = false;
        c.call(c.name, work());
        EXPECT_FALSE(callback_called);
        EXPECT_EQ(state_of(work()), before);
    }
}

TEST_F(BoardDocument, ListsStillToComeAreEmpty) {
    int32_t count = 5;
    EXPECT_EQ(entry<boardcore_export::_getPartPins>()(work(), &count), nullptr);
    EXPECT_EQ(count, 0);
    count = 5;
    EXPECT_EQ(entry<boardcore_export::_getPartBodyLine>()(work(), 0, &count), nullptr);
    EXPECT_EQ(count, 0);
    // The net list's write-back call (mode 1) ends in mode 0 as well.
    int32_t mode = 1;
    EXPECT_EQ(entry<boardcore_export::_giveNetList>()(work(), &mode), nullptr);
    EXPECT_EQ(mode, 0);
    // The part list's copy-back call (-1) keeps its count; a listing call
    // finds no parts.
    count = -1;
    EXPECT_EQ(entry<boardcore_export::_getPtocs>()(work(), &count), nullptr);
    EXPECT_EQ(count, -1);
    count = 0x55;
    EXPECT_EQ(entry<boardcore_export::_getPtocs>()(work(), &count), nullptr);
    EXPECT_EQ(count, 0);
    // No QR decoder (the program passes none without qrmaker): nothing
    // read, no layer named.
    int32_t found = 3;
    count = 3;
    EXPECT_EQ(entry<boardcore_export::_si_selectobjs_qr>()(work(), &found, nullptr, &count), nullptr);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(state_of(work()), before);
}

// ---------------------------------------------------------------------------
// The origin shift: every layer moves by minus the offset, the history is
// gone and the document is modified.

TEST_F(BoardDocument, OriginShiftMovesEveryLayerAndEndsTheHistory) {
    const auto shift = entry<boardcore_export::_pcbLayerMoveLayerOrg>();
    ASSERT_NE(shift, nullptr);
    const geo_point offset{0.5, -0.25};
    shift(work(), &offset);
    const document_state after = state_of(work());
    EXPECT_EQ(after.items, before.items);
    EXPECT_EQ(after.selected, before.selected);
    const std::array<double, 4> moved{before.box[0] - 0.5, before.box[1] + 0.25, before.box[2] - 0.5,
                                      before.box[3] + 0.25};
    for (size_t i = 0; i < moved.size(); ++i) EXPECT_NEAR(after.box[i], moved[i], 1e-9) << i;
    EXPECT_EQ(after.can_undo, 0);
    EXPECT_EQ(after.modified, 1);
}

TEST_F(BoardDocument, OriginShiftByNoFiniteOffsetChangesNothing) {
    const auto shift = entry<boardcore_export::_pcbLayerMoveLayerOrg>();
    ASSERT_NE(shift, nullptr);
    const double inf = std::numeric_limits<double>::infinity();
    for (const geo_point offset : {geo_point{std::nan(""), 0}, geo_point{0, -inf}}) {
        shift(work(), &offset);
        EXPECT_EQ(state_of(work()), before);
    }
    shift(work(), nullptr);
    const geo_point any{1, 1};
    shift(nullptr, &any);
    EXPECT_EQ(state_of(work()), before);
}

}  // namespace
