#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace dova::test {

// The data files below the given fixture folders, as paths relative to the
// fixtures folder, sorted, whose bytes pass `keep`. Licence texts,
// manifests, reference drawings, notes and writers' reports are left out.
std::vector<std::string> fixture_files(std::initializer_list<const char*> roots,
                                       const std::function<bool(std::string_view bytes)>& keep);

// A test parameter name made of a path: every character that is no letter
// or digit becomes '_'.
std::string param_name(const std::string& path);

}  // namespace dova::test
