// The choice the rotation and the random files share: candidates ordered by score, then one of the
// best tenth taken at random.
//
// Threading: plain functions; the caller owns the candidate store.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/random_source.h"

namespace vorna {

// The first tenth of k candidates: k / 10 rounded to the nearest whole number, halves to the even
// one, at least 1 and at most 100 (14 -> 1, 15 -> 2, 25 -> 2, 1000 -> 100).
inline std::int32_t first_tenth(std::int64_t k) {
    const double n = std::nearbyint(static_cast<double>(k) / 10.0);  // the default mode rounds halves to even
    return static_cast<std::int32_t>(std::clamp(n, 1.0, 100.0));
}

// One candidate: what it is (a song index, an entry) and its score.
struct ScoredCandidate {
    std::int32_t index = 0;
    std::int64_t score = 0;
};

// Orders the best `best` candidates by score (highest first, or lowest first; equal scores by their
// index, which is the order they were found in) and returns the place of the one chosen at random
// among them. The rest of the candidates stay unordered. The candidates must not be empty.
inline std::size_t choose_among_best(std::vector<ScoredCandidate>& c, std::int32_t best, bool highest_first,
                                     RandomSource& random) {
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(best, 1)), c.size());
    auto before = [highest_first](const ScoredCandidate& a, const ScoredCandidate& b) {
        if (a.score != b.score) return highest_first ? a.score > b.score : a.score < b.score;
        return a.index < b.index;
    };
    std::partial_sort(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(n), c.end(), before);
    return static_cast<std::size_t>(random.below(static_cast<std::int64_t>(n)));
}

}  // namespace vorna
