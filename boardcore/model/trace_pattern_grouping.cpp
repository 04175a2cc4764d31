// Candidate search between two trace patterns, compared by class.
#include <cmath>
#include <cstdint>
#include <vector>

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
    std::vector<int32_t> alike;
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
            // The alike ones found first, then the list made at its size: a
            // board's lists are long, and a list grown entry by entry would
            // copy them over and over.
            alike.clear();
            for (size_t i = 0; i < other.signatures.size(); ++i) {
                angles.clear();
                if (trace_signature_compare(signatures[g], other.signatures[i], angles) > alike_score)
                    alike.push_back(static_cast<int32_t>(i));
            }
            mine.clear();
            mine.reserve(alike.size());
            for (const int32_t i : alike) {
                angles.clear();
                trace_signature_compare(signatures[g], other.signatures[static_cast<size_t>(i)], angles);
                mine.push_back({i, angle_list(angles)});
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
