/*
 * Finds the sample files that parameterised tests run over and turns their paths into test names.
 * Each root folder is walked recursively, companion files are dropped by name, and the rest are
 * read whole so that the caller's predicate can decide by content. A root that cannot be opened is
 * returned as an entry itself.
 */
#include "fixture_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "fs/fs.h"
#include "test_support.h"

namespace dova::test {

namespace {

bool is_companion(const std::filesystem::path& p) {
    // The comparison is case-sensitive: .DRR is left out, .drr would be kept.
    const std::string ext = p.extension().string(), leaf = p.filename().string();
    for (const char* e : {".svg", ".json", ".md", ".gerbonara", ".DRR", ".Tool", ".REP", ".EXTREP", ".apr"})
        if (ext == e) return true;
    return leaf.rfind("LICENSE", 0) == 0 || leaf.rfind("README", 0) == 0 || leaf == "nc_param.txt";
}

}  // namespace

std::vector<std::string> fixture_files(std::initializer_list<const char*> roots,
                                       const std::function<bool(std::string_view bytes)>& keep) {
    std::vector<std::string> out;
    for (const char* root : roots) {
        // A missing folder becomes one case of its own, so the test fails naming
        // the path instead of the whole binary aborting while tests are listed.
        std::error_code error;
        std::filesystem::recursive_directory_iterator it(fixtures_dir() / root, error), end;
        if (error) {
            out.push_back(root);
            continue;
        }
        for (; it != end; it.increment(error)) {
            if (error) {
                out.push_back(root);
                break;
            }
            const auto& e = *it;
            if (!e.is_regular_file() || is_companion(e.path())) continue;
            const auto bytes = platform::read_file(e.path());
            // Paths are stored relative to the fixtures folder, so test names do not depend on
            // where the tree is checked out.
            if (bytes && keep(*bytes)) out.push_back(std::filesystem::relative(e.path(), fixtures_dir()).string());
        }
    }
    // Directory iteration has no fixed order; sorting keeps the order of the test cases stable.
    std::sort(out.begin(), out.end());
    return out;
}

std::string param_name(const std::string& path) {
    std::string s;
    // The cast matters for bytes above 127, since isalnum is undefined for negative values.
    for (char c : path) s += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return s;
}

}  // namespace dova::test
