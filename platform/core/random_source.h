// Whole random numbers for the rules that choose at random (the rotation's picks, the drawn random
// files, the folder picks), replaceable so that a test can replay a run exactly.
//
// Threading contract: a RandomSource belongs to the thread that draws from it (the user-interface
// thread for every chooser of the program); it keeps no lock.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace vorna {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A uniform whole number 0..n-1; 0 when n is 0 or less.
    virtual std::int64_t below(std::int64_t n) = 0;
};

// A Mersenne twister seeded once: from the system's random device, or from a given seed (tests and
// benchmarks replay with the same seed).
class SeededRandom final : public RandomSource {
public:
    SeededRandom() : engine_(std::random_device{}()) {}
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
    std::int64_t below(std::int64_t n) override {
        if (n <= 0) return 0;
        return std::uniform_int_distribution<std::int64_t>(0, n - 1)(engine_);
    }

private:
    std::mt19937_64 engine_;
};

// Numbers given beforehand, taken in turn (each limited to 0..n-1), then 0: a test states the draws.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<std::int64_t> values = {}) : values_(std::move(values)) {}
    std::int64_t below(std::int64_t n) override {
        if (n <= 0) return 0;
        const std::int64_t v = next_ < values_.size() ? values_[next_++] : 0;
        return ((v % n) + n) % n;
    }
    void push(std::int64_t v) { values_.push_back(v); }

private:
    std::vector<std::int64_t> values_;
    std::size_t next_ = 0;
};

}  // namespace vorna
