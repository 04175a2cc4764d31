#pragma once

#include <string>
#include <vector>

#include "document/work/settings.h"

namespace dova::test {

// A stand-in of the host's text outliner, installed for the life of the
// object. Every call is recorded (size and line texts); the answer is a
// fixed stream: the placing polyline (0, 0)-(2, 1), then one stroke
// (0, 0)-(1, 0), before the outliner raises them by the size.
class fake_outliner {
public:
    struct call {
        double size;
        std::vector<std::string> lines;
    };

    fake_outliner() { earlier_ = dova::boardcore::text_outline_callback.exchange(&outline); calls().clear(); }
    ~fake_outliner() { dova::boardcore::text_outline_callback.store(earlier_); }
    fake_outliner(const fake_outliner&) = delete;
    fake_outliner& operator=(const fake_outliner&) = delete;

    static std::vector<call>& calls() {
        static std::vector<call> log;
        return log;
    }

private:
    static const geo_point* outline(double size, const char* const* lines, int32_t count) {
        call c{size, {}};
        for (int32_t i = 0; i < count; ++i) c.lines.emplace_back(lines[i]);
        calls().push_back(std::move(c));
        static const geo_point stream[] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}, {-100, 0},
                                           {0, 0}, {1, 0}, {-100, 0}, {-100, 0}};
        return stream;
    }

    dova::boardcore::text_outline_fn earlier_ = nullptr;
};

// No outliner for the life of the object.
class no_outliner {
public:
    no_outliner() : earlier_(dova::boardcore::text_outline_callback.exchange(nullptr)) {}
    ~no_outliner() { dova::boardcore::text_outline_callback.store(earlier_); }
    no_outliner(const no_outliner&) = delete;
    no_outliner& operator=(const no_outliner&) = delete;

private:
    dova::boardcore::text_outline_fn earlier_;
};

}  // namespace dova::test
