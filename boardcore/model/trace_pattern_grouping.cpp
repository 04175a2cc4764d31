// Candidate search between two trace patterns, compared by class.
#include <cmath>

#include "model/trace_signature.h"

namespace dova::boardcore {

namespace {
constexpr double alike_score = 0.5;
}

void trace_pattern::group_similar(const trace_pattern& other) {
    const size_t n = signatures.size();
    std::vector<int32_t> cls(n, -1);
    std::vector<double> relative(n, 0.0);
    std::vector<double> angles;
    for (size_t r = 0; r < n; ++r) {
        if (cls[r] != -1) continue;
        cls[r] = static_cast<int32_t>(r);
        for (size_t j = r + 1; j < n; ++j) {
            angles.clear();
            if (trace_signature_compare(signatures[j], signatures[r], angles) > alike_score) {
                cls[j] = static_cast<int32_t>(r);
                relative[j] = angles.front();
            }
        }
    }
    for (size_t g = 0; g < n; ++g) {
        auto& mine = signatures[g].candidates;
        const auto r = static_cast<size_t>(cls[g]);
        if (r == g) {
            mine.clear();
            for (size_t i = 0; i < other.signatures.size(); ++i) {
                angles.clear();
                if (trace_signature_compare(signatures[g], other.signatures[i], angles) > alike_score)
                    mine.push_back({static_cast<int32_t>(i), angles});
            }
            continue;
        }
        mine = signatures[r].candidates;
        if (std::fabs(relative[g]) > 1e-6)
            for (auto& entry : mine)
                for (double& a : entry.angles) a += relative[g];
    }
}

}  // namespace dova::boardcore
