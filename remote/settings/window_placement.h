// Saved window placements: the 48-byte value (the platform's WINDOWPLACEMENT of eleven little-endian
// 32-bit integers, then four zero bytes) kept per window in the program's QSettings, and the rules
// that keep a restored window on a monitor's work area.
//
// Storage: the registry key "\\HKEY_CURRENT_USER\SOFTWARE\VORNARADIO" becomes the QSettings
// organisation "VORNARADIO", the section (the program's name) its application, and the window's name
// the value name; the value is the 48 bytes as they are.
//
// Threading contract: the store functions may be called on any thread (QSettings is re-entrant);
// the program calls them on the user-interface thread. The geometry is pure.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorna {

inline constexpr std::string_view kPlacementKey = "\\\\HKEY_CURRENT_USER\\SOFTWARE\\VORNARADIO";

inline constexpr std::int32_t SW_HIDE = 0;
inline constexpr std::int32_t SW_SHOWNORMAL = 1;
inline constexpr std::int32_t SW_SHOWMINIMIZED = 2;
inline constexpr std::int32_t SW_SHOWMAXIMIZED = 3;

struct WinRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool intersects(const WinRect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    bool operator==(const WinRect&) const = default;
};

struct WindowPlacement {
    std::int32_t length = 44;
    std::int32_t flags = 0;
    std::int32_t show_command = SW_SHOWNORMAL;
    std::int32_t min_x = -1, min_y = -1;
    std::int32_t max_x = -1, max_y = -1;
    WinRect normal;
};

inline constexpr std::size_t kPlacementValueSize = 48;

std::array<std::uint8_t, kPlacementValueSize> placement_bytes(const WindowPlacement& p);
// nullopt when fewer than 44 bytes are given.
std::optional<WindowPlacement> placement_from_bytes(std::span<const std::uint8_t> bytes);

// The stored value (empty when none) and storing one.
std::vector<std::uint8_t> load_placement_value(std::string_view key, std::string_view section,
                                               std::string_view value_name);
bool store_placement_value(std::string_view key, std::string_view section, std::string_view value_name,
                           std::span<const std::uint8_t> bytes);

// A saved normal rectangle that lies on no monitor moved (and sized by what the window lost to the
// work area) into the work area, as restore_window_placement does before applying it.
WinRect fit_saved_rect(WinRect saved, const WinRect& work_area, int current_width, int current_height);
bool lies_on_a_monitor(const WinRect& r, std::span<const WinRect> monitors);
// The window's rectangle after the placement: at most as high as the work area, its top inside it.
WinRect keep_in_work_area_height(WinRect r, const WinRect& work_area);

// The window centred in a work area (halves truncated toward zero), size kept.
WinRect centred_in(const WinRect& window, const WinRect& work_area);
// A form's top-left at the cursor, moved left and up so that it ends inside the work area's right and
// bottom edges (no correction at the left or top).
WinRect placed_at_cursor(const WinRect& form, int cursor_x, int cursor_y, const WinRect& work_area);

}  // namespace vorna
