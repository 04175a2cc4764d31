#include "shell/window/picture_once.h"

#include <string_view>

QImage picture_once::operator()(const char* name) {
    if (name == nullptr || !source_) return {};
    const std::string_view key(name);
    if (const auto found = decoded_.find(key); found != decoded_.end()) return found->second;
    // Copies share the decoded pixels, so each asker holds the same picture.
    return decoded_.emplace(std::string(key), source_(name)).first->second;
}

picture_once::loader picture_once::as_loader() {
    if (!source_) return {};
    return [this](const char* name) { return (*this)(name); };
}
