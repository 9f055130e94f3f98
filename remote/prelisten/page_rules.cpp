// The rules of the pre-listen window's lower pages.
#include "remote/prelisten/page_rules.h"

#include <filesystem>
#include <system_error>

namespace vorna {

// Decides, without touching the window, what the lower pages may show and how the check boxes
// change a validity rule. The setters edit one bit mask each and return which other boxes the
// caller must redraw, where there are any. validity_allows_something then judges the finished
// rule. The two editor functions choose a program and an upload kind from paths and the element.
bool page_content_shown(int page, int kind, std::int32_t random_index) {
    if (kind == 3) return true;
    if (page == 3 || page == 6 || page == 7 || page == 8) return false;
    if (page >= 10 && page <= 100) return false;
    if (page == 4) return random_index != 0;
    return true;
}

std::string yes_empty_no(long long value) {
    if (value > 0) return "Yes";
    if (value < 0) return {};
    return "No";
}

void set_validity_hour(validity_rule& rule, int hour, bool on) {
    if (hour < 0 || hour > 23) return;
    // The bit work is done on an unsigned copy and cast back, as in set_bit16, so that signed
    // shifts play no part.
    const auto bit = static_cast<std::uint32_t>(1) << hour;
    auto mask = static_cast<std::uint32_t>(rule.hour_mask);
    mask = on ? mask | bit : mask & ~bit;
    rule.hour_mask = static_cast<std::int32_t>(mask);
}

std::vector<int> set_validity_hour_frame(validity_rule& rule, int button) {
    std::vector<int> hours;
    if (button < 0 || button > 7) return hours;
    // Button 6 is frame 2: its hours are 12 to 17, and they are cleared because 6 is not below 4.
    const int frame = button % 4;
    for (int h = 6 * frame; h < 6 * frame + 6; ++h) {
        set_validity_hour(rule, h, button < 4);
        hours.push_back(h);
    }
    return hours;
}

namespace {
void set_bit16(std::int16_t& field, int bit, bool on) {
    auto v = static_cast<std::uint16_t>(field);
    const auto b = static_cast<std::uint16_t>(1u << bit);
    v = on ? static_cast<std::uint16_t>(v | b) : static_cast<std::uint16_t>(v & ~b);
    field = static_cast<std::int16_t>(v);
}
}  // namespace

int set_validity_day(validity_rule& rule, int day, bool on) {
    if (day < 0 || day > 12) return -1;
    set_bit16(rule.day_flags, day, on);
    if (!on || day <= 6) return -1;
    // Checking 9 clears 10 and returns 10; checking 10 clears 9. Weekdays 0 to 6 have returned
    // before this.
    const int partner = day % 2 == 1 ? day + 1 : day - 1;
    set_bit16(rule.day_flags, partner, false);
    return partner;
}

void set_validity_month(validity_rule& rule, int month, bool on) {
    if (month < 0 || month > 11) return;
    set_bit16(rule.month_mask, month, on);
}

bool validity_allows_something(const validity_rule& rule) {
    // Bits above the 24 hours do not count. Below, the day rules in bits 7 to 12 do not count as
    // weekdays either.
    if ((static_cast<std::uint32_t>(rule.hour_mask) & 0xFFFFFFu) == 0) return false;
    if ((static_cast<std::uint16_t>(rule.day_flags) & 0x7Fu) == 0) return false;
    if ((static_cast<std::uint16_t>(rule.month_mask) & 0xFFFu) == 0) return false;
    if (rule.first_day > 0 && rule.last_day > 0 && rule.first_day > rule.last_day) return false;
    return true;
}

std::string audio_editor_program(const std::string& configured, const std::string& found) {
    std::error_code ec;
    // The error code keeps an unreadable path from throwing; it counts as not found.
    if (!configured.empty() && std::filesystem::is_regular_file(configured, ec)) return configured;
    return found;
}

int audio_editor_upload_kind(const std::string& local_file, const std::string& news_folder,
                             const playout_element& element) {
    // An empty folder is ruled out first because it would be a prefix of every path.
    if (!news_folder.empty() && local_file.compare(0, news_folder.size(), news_folder) == 0) return 23;
    const std::uint8_t mode = element.element_properties.timer_mode;
    if (mode == 1) return 18;
    if (mode == 2 || mode == 3) return 23;
    return element.kind;
}

}  // namespace vorna
