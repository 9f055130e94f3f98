// Every fuzz harness over its regression inputs (tests/fixtures/fuzz/<harness>/): the inputs that
// found faults, and seeds of each reader. A fault shows as a crash here, and under the sanitizer build
// (VORNA_SANITIZE=1 scripts/test) as the sanitizer's report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/harnesses.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

const std::string kInputs = std::string(VORNA_FIXTURES_DIR) + "/fuzz/";

std::vector<std::string> harness_names() {
    std::vector<std::string> names;
    for (const fuzz::Harness& h : fuzz::harnesses()) names.emplace_back(h.name);
    return names;
}

class FuzzRegression : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzRegression, EveryInputRunsThrough) {
    fuzz::prepare();
    const fuzz::Harness* harness = fuzz::find_harness(GetParam());
    ASSERT_NE(harness, nullptr);
    std::vector<fs::path> inputs;
    for (const auto& e : fs::directory_iterator(kInputs + GetParam()))
        if (e.is_regular_file()) inputs.push_back(e.path());
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty()) << "no regression input for " << GetParam();
    for (const fs::path& p : inputs) {
        SCOPED_TRACE(p.filename().string());
        const std::vector<std::uint8_t> bytes = test::read_bytes(p.string());
        harness->run(bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Harnesses, FuzzRegression, ::testing::ValuesIn(harness_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(FuzzRegressionInputs, EveryFolderBelongsToAHarness) {
    for (const auto& e : fs::directory_iterator(kInputs))
        EXPECT_NE(fuzz::find_harness(e.path().filename().string()), nullptr) << e.path();
}

}  // namespace
}  // namespace vorna
