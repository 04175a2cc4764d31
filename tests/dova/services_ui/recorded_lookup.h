#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "services/dialog_texts.h"

namespace dova::test {

// A language lookup that answers with the default and records every key
// asked for, as "section/key".
struct recorded_lookup {
    std::vector<std::u16string> asked;

    text_lookup fn() {
        return [this](std::u16string_view section, std::u16string_view key, std::u16string_view def) {
            asked.push_back(std::u16string(section) + u"/" + std::u16string(key));
            return std::u16string(def);
        };
    }
    // The keys of one section, sorted.
    std::vector<std::u16string> keys(std::u16string_view section) const {
        std::vector<std::u16string> out;
        const std::u16string prefix = std::u16string(section) + u"/";
        for (const auto& entry : asked)
            if (entry.starts_with(prefix)) out.push_back(entry.substr(prefix.size()));
        std::sort(out.begin(), out.end());
        return out;
    }
};

// "Caption", "Button_1" to "Button_<buttons>" and "Static_1" to
// "Static_<statics>" (and any further keys), sorted: what a template of that
// many buttons and statics asks.
inline std::vector<std::u16string> template_keys(int buttons, int statics,
                                                 std::vector<std::u16string> keys = {}) {
    keys.push_back(u"Caption");
    const auto numbered = [](const char16_t* prefix, int n) {
        const std::string digits = std::to_string(n);
        return std::u16string(prefix) + std::u16string(digits.begin(), digits.end());
    };
    for (int i = 1; i <= buttons; ++i) keys.push_back(numbered(u"Button_", i));
    for (int i = 1; i <= statics; ++i) keys.push_back(numbered(u"Static_", i));
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace dova::test
