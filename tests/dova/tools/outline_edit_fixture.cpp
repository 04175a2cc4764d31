#include "outline_edit_fixture.h"

namespace dova::test {

namespace {

// The running fixture, which the wrapped entry answers for; one test runs at a time.
std::deque<online_answer>* script = nullptr;
std::vector<online_request>* kept = nullptr;

int32_t answer_online(void* w, int32_t unused, int32_t code, void* record) {
    fake_boardcore::instance().call<boardcore_export::_dova_pad_ch_online>(w, unused, code, record);
    if (!kept || !record) return 0;
    auto& r = *static_cast<online_edit_record*>(record);
    kept->push_back({code, r});
    if (script->empty()) return 0;
    const online_answer a = script->front();
    script->pop_front();
    for (const auto& [n, p] : a.reported) r.pair(n) = p;
    return a.result;
}

}  // namespace

outline_edit_fixture::outline_edit_fixture() {
    script = &answers;
    kept = &requests;
    table._dova_pad_ch_online = answer_online;
    // Copying the board picture over the view wipes every figure.
    host.on_call = [this](const std::string& line) {
        if (line == "PaintBoardView()") overlay.wipe();
    };
}

outline_edit_fixture::~outline_edit_fixture() {
    script = nullptr;
    kept = nullptr;
}

}  // namespace dova::test
