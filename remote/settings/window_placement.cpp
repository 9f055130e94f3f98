// Window placement values and the work-area rules.
#include "remote/settings/window_placement.h"

#include <QByteArray>
#include <QSettings>
#include <QString>

#include <algorithm>

#include "platform/records/byte_io.h"

namespace vorna {

namespace {
// "\\HKEY_CURRENT_USER\SOFTWARE\VORNARADIO" -> "VORNARADIO".
QString organisation_of(std::string_view key) {
    // Either slash ends a key part, and a key with no slash at all is taken whole. The load and
    // store functions both go through here, so one key leads both to the same organisation.
    const std::size_t at = key.find_last_of("\\/");
    const std::string_view last = at == std::string_view::npos ? key : key.substr(at + 1);
    return QString::fromUtf8(last.data(), static_cast<qsizetype>(last.size()));
}
QString qs(std::string_view t) { return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())); }
}  // namespace

// The eleven 4-byte fields fill bytes 0 to 43 in the same order in which placement_from_bytes
// reads them. A change to one list needs the same change in the other, or values already stored
// are read into the wrong fields.
std::array<std::uint8_t, kPlacementValueSize> placement_bytes(const WindowPlacement& p) {
    std::array<std::uint8_t, kPlacementValueSize> out{};
    ByteWriter w(out);
    w.i32(p.length);
    w.i32(p.flags);
    w.i32(p.show_command);
    w.i32(p.min_x);
    w.i32(p.min_y);
    w.i32(p.max_x);
    w.i32(p.max_y);
    w.i32(p.normal.left);
    w.i32(p.normal.top);
    w.i32(p.normal.right);
    w.i32(p.normal.bottom);
    return out;  // bytes 44..47 stay zero
}

std::optional<WindowPlacement> placement_from_bytes(std::span<const std::uint8_t> bytes) {
    // 44 is eleven fields of 4 bytes, so a value without the four closing zero bytes is still
    // accepted, and bytes past 44 are ignored. The empty vector that load_placement_value gives
    // for a missing value ends here as nullopt.
    if (bytes.size() < 44) return std::nullopt;
    ByteReader r(bytes);
    WindowPlacement p;
    p.length = r.i32();
    p.flags = r.i32();
    p.show_command = r.i32();
    p.min_x = r.i32();
    p.min_y = r.i32();
    p.max_x = r.i32();
    p.max_y = r.i32();
    p.normal.left = r.i32();
    p.normal.top = r.i32();
    p.normal.right = r.i32();
    p.normal.bottom = r.i32();
    return p;
}

std::vector<std::uint8_t> load_placement_value(std::string_view key, std::string_view section,
                                               std::string_view value_name) {
    QSettings settings(organisation_of(key), qs(section));
    const QByteArray v = settings.value(qs(value_name)).toByteArray();
    return std::vector<std::uint8_t>(v.begin(), v.end());
}

bool store_placement_value(std::string_view key, std::string_view section, std::string_view value_name,
                           std::span<const std::uint8_t> bytes) {
    QSettings settings(organisation_of(key), qs(section));
    settings.setValue(qs(value_name), QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<qsizetype>(bytes.size())));
    // setValue only changes QSettings' own copy; sync writes it out, so the status read next also
    // covers a failed write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool lies_on_a_monitor(const WinRect& r, std::span<const WinRect> monitors) {
    return std::any_of(monitors.begin(), monitors.end(), [&](const WinRect& m) { return r.intersects(m); });
}

WinRect fit_saved_rect(WinRect s, const WinRect& a, int wc, int hc) {
    const int saved_w = s.width(), saved_h = s.height();
    // The position is fitted with the current size wc by hc cut to the work area, while the saved
    // size only loses what that cut took. With an area 0 to 1000 wide, wc 1200 and a saved width
    // of 600, w is 1000, left ends at 0 and right at 0 + 600 - 200 = 400.
    const int w = std::min(wc, a.width());
    const int h = std::min(hc, a.height());
    s.left = std::max(s.left, a.left);
    s.top = std::max(s.top, a.top);
    // As w is never wider than the area, this shift cannot bring left below a.left again.
    if (s.left + w > a.right) s.left = a.right - w;
    if (s.top + h > a.bottom) s.top = a.bottom - h;
    s.right = s.left + saved_w + (w - wc);
    s.bottom = s.top + saved_h + (h - hc);
    return s;
}

WinRect keep_in_work_area_height(WinRect r, const WinRect& a) {
    // Capping the height first keeps the bottom correction from lifting the top above the area. In
    // an area from 0 to 1040, a window from 900 to 1500 moves to 440 to 1040.
    const int h = std::min(r.height(), a.height());
    int top = r.top;
    if (top < a.top) top = a.top;
    if (top + h > a.bottom) top = a.bottom - h;
    return WinRect{r.left, top, r.right, top + h};
}

WinRect centred_in(const WinRect& win, const WinRect& a) {
    // A window larger than the area gets a negative offset and sticks out on both sides.
    const int x = a.left + (a.width() - win.width()) / 2;
    const int y = a.top + (a.height() - win.height()) / 2;
    return WinRect{x, y, x + win.width(), y + win.height()};
}

WinRect placed_at_cursor(const WinRect& form, int cx, int cy, const WinRect& a) {
    int x = cx, y = cy;
    if (x + form.width() > a.right) x = a.right - form.width();
    if (y + form.height() > a.bottom) y = a.bottom - form.height();
    return WinRect{x, y, x + form.width(), y + form.height()};
}

}  // namespace vorna
