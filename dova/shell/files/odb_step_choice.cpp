#include "shell/files/odb_step_choice.h"

#include <cstdio>

namespace {

// The chooser is a plain function pointer called from boardcore, so what
// it works with lives here, one per program like the window it serves.
std::vector<std::string> step_names;
odb_step_form step_form;
bool refused = false;

constexpr int32_t no_step = -1;

// Empties the name list whatever way the choice ends.
struct names_for_one_choice {
    ~names_for_one_choice() { step_names.clear(); }
};

}  // namespace

std::vector<std::string> SplitOdbStepNames(std::string_view text) {
    std::vector<std::string> names;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        names.emplace_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return names;
}

std::vector<std::string>& OdbStepNames() { return step_names; }

void SetOdbStepForm(odb_step_form form) { step_form = std::move(form); }

int32_t ChooseOdbStep(const char* text) noexcept {
    int32_t chosen = no_step;
    try {
        names_for_one_choice scope;
        if (text != nullptr) step_names = SplitOdbStepNames(text);
        if (!step_names.empty() && step_form) chosen = step_form();
        if (chosen < 0 || static_cast<std::size_t>(chosen) >= step_names.size()) chosen = no_step;
        if (!step_form) std::fprintf(stderr, "no step form: the ODB++ job is not read\n");
    } catch (...) {
        chosen = no_step;  // nothing may unwind into boardcore
    }
    if (chosen == no_step) refused = true;
    return chosen;
}

bool TakeOdbStepRefusal() {
    const bool was = refused;
    refused = false;
    return was;
}
