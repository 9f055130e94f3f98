// The demo studio: where the studio simulator listens when the demo starts it, and what the program's
// --demo-connect fills into the connection panel to reach it.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorna {

inline constexpr std::uint16_t kDemoStudioPort = 47233;
inline constexpr std::string_view kDemoStudioAddress = "127.0.0.1";
inline constexpr std::string_view kDemoStudioName = "Studio simulator";
inline constexpr std::string_view kDemoStudioPassword = "demo";  // as the operator types it

}  // namespace vorna
