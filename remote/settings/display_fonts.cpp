// The font table's defaults, the display fonts and their substitutes on this machine.
#include "remote/settings/display_fonts.h"
#include "remote/settings/font_check.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <system_error>

#include "platform/core/log.h"
#include "platform/text/fixed_field.h"

namespace vorna {

namespace {

namespace fs = std::filesystem;

struct FontDefault {
    std::string_view name;
    float size;
    std::int32_t bold;
    std::int32_t colour;
};
// The position is the slot number: default_fonts copies entry i to table[i], so reordering these
// rows changes which slot gets which font.
constexpr std::array<FontDefault, 14> kFontDefaults = {{
    {"DS-Digital", 12, 0, kFontWhite},
    {"Swis721 Cn BT", 12, 1, kFontWhite},
    {"Tahoma", 10, 0, kFontWhite},
    {"Swis721 Cn BT", 22, 1, kFontWhite},
    {"Arial", 9, 1, kFontWhite},
    {"Verdana", 36, -1, kFontWhite},
    {"Times New Roman", 36, -1, kFontWhite},
    {"Lucida Sans Unicode", 28, 0, kFontSilver},
    {"Verdana", 20, -1, kFontYellow},
    {"Verdana", 20, -1, kFontWhite},
    {"Verdana", 20, -1, kFontWhite},
    {"DS-Digital", 28, 0, kFontYellow},
    {"Verdana", 20, -1, kFontWhite},
    {"Verdana", 20, -1, kFontWhite},
}};

// The families stand in order of preference, and an empty string pads the unused places; the
// readers of this table skip the padding.
struct Substitutes {
    std::string_view name;
    std::array<std::string_view, 3> families;
};
// Free families of Debian (fonts-dseg, fonts-liberation, fonts-dejavu) that look closest.
constexpr Substitutes kSubstitutes[] = {
    {"DS-Digital", {"DSEG7 Classic", "DejaVu Sans Mono", ""}},
    {"Swis721 Cn BT", {"Liberation Sans Narrow", "DejaVu Sans Condensed", "DejaVu Sans"}},
    {"Machine BT", {"DejaVu Sans Condensed", "DejaVu Sans", ""}},
    {"Tahoma", {"DejaVu Sans", "Liberation Sans", ""}},
    {"Arial", {"Liberation Sans", "DejaVu Sans", ""}},
    {"Verdana", {"DejaVu Sans", "Liberation Sans", ""}},
    {"Times New Roman", {"Liberation Serif", "DejaVu Serif", ""}},
    {"Lucida Sans Unicode", {"DejaVu Sans", "Liberation Sans", ""}},
};

QString qt_name(std::string_view name) {
    // The length is passed explicitly because a string_view need not end in a zero byte.
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

bool family_in(const QStringList& families, const QString& family) {
    return families.contains(family, Qt::CaseInsensitive);
}

bool family_installed(const QString& family) { return family_in(QFontDatabase::families(), family); }

// Linux file names are case-sensitive, so "Arial.ttf" would miss a file stored as "ARIAL.TTF". The
// exact name is tried first, and the folder is scanned only if that fails.
std::string find_file_any_case(std::string_view folder, std::string_view file) {
    std::error_code ec;
    const fs::path exact = fs::path(folder) / file;
    if (fs::is_regular_file(exact, ec)) return exact.string();
    const QString wanted = qt_name(file);
    // Errors go to ec instead of being thrown: a missing or unreadable folder ends the loop and
    // gives an empty path.
    for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec)) {
        if (QString::fromStdString(it->path().filename().string()).compare(wanted, Qt::CaseInsensitive) ==
            0) {
            return it->path().string();
        }
    }
    return {};
}

}  // namespace

void default_fonts(std::span<font_record, kFontTableSize> table) {
    // Every slot gets neutral values first, then the leading 14 get their own. Name and size of
    // the later slots are not written here and keep what they held.
    for (font_record& f : table) {
        f.bold = 0;
        f.charset = 0;
        f.italic = 0;
        f.colour = kFontWhite;
    }
    for (std::size_t i = 0; i < kFontDefaults.size(); ++i) {
        write_field(table[i].name, kFontDefaults[i].name);
        table[i].size = kFontDefaults[i].size;
        table[i].bold = kFontDefaults[i].bold;
        table[i].colour = kFontDefaults[i].colour;
    }
}

std::vector<std::string_view> font_substitutes(std::string_view name) {
    const QString wanted = qt_name(name);
    for (const Substitutes& s : kSubstitutes) {
        if (qt_name(s.name).compare(wanted, Qt::CaseInsensitive) != 0) continue;
        // The views point into the static table, so they stay valid after the return. "arial"
        // gives "Liberation Sans" and "DejaVu Sans"; an unknown name gives an empty list.
        std::vector<std::string_view> out;
        for (std::string_view f : s.families) {
            if (!f.empty()) out.push_back(f);
        }
        return out;
    }
    return {};
}

bool font_installed(std::string_view name, std::span<font_record, kFontTableSize>* table) {
    // Without an application object the answer is true and a given table is reset to its defaults,
    // overwriting what its first slots held. With one, the table is left alone.
    if (QGuiApplication::instance() == nullptr) {
        if (table != nullptr) default_fonts(*table);
        return true;
    }
    if (family_installed(qt_name(name))) return true;
    // One installed substitute is enough for a yes, so true does not mean that the named family
    // itself is present.
    for (std::string_view f : font_substitutes(name)) {
        if (family_installed(qt_name(f))) return true;
    }
    return false;
}

int install_fonts(std::string_view fonts_folder) {
    if (QGuiApplication::instance() == nullptr) return 0;
    int registered = 0;
    // The font database lists its families anew on every call: ask once, and add what is registered.
    QStringList families = QFontDatabase::families();
    for (const DisplayFont& font : kDisplayFonts) {
        if (family_in(families, qt_name(font.name))) continue;
        const std::string path = find_file_any_case(fonts_folder, font.file);
        if (path.empty()) continue;
        const int id = QFontDatabase::addApplicationFont(QString::fromStdString(path));
        // Qt answers -1 for a file it cannot load; the failure is logged and the remaining fonts
        // are still tried.
        if (id < 0) {
            write_debug_log("Error installing font " + std::string(font.name) + " - " + path +
                            " - application font database - the file is not a usable font");
            continue;
        }
        write_debug_log("Font installed: " + std::string(font.name) + " - " + path);
        // The list grows by the families the file itself declares, which may differ from
        // font.name, so later checks see them without a new query.
        families << QFontDatabase::applicationFontFamilies(id);
        ++registered;
    }
    // Substitutes for whatever is still missing: a font the table names then shows in the closest
    // family the machine has.
    for (const Substitutes& s : kSubstitutes) {
        const QString name = qt_name(s.name);
        if (family_in(families, name)) continue;
        QStringList present;
        for (std::string_view f : s.families) {
            if (!f.empty() && family_in(families, qt_name(f))) present << qt_name(f);
        }
        // The order of preference is kept and absent families are left out: for a missing Tahoma
        // with only Liberation Sans present, that single family is registered.
        if (!present.isEmpty()) QFont::insertSubstitutions(name, present);
    }
    return registered;
}

}  // namespace vorna

namespace vorna {

bool InstalledFontCheck::font_installed(const std::string& name) {
    // first<kFontTableSize>() needs at least that many elements, so a table of another size is not
    // passed on and only the name is checked. The vorna:: prefix selects the free function; the
    // bare name would find this method.
    if (table_.size() != kFontTableSize) return vorna::font_installed(name);
    std::span<font_record, kFontTableSize> table = table_.first<kFontTableSize>();
    return vorna::font_installed(name, &table);
}

void InstalledFontCheck::report_missing_font(const std::string& caption, const std::string& text) {
    // Without a callback the report is dropped silently.
    if (message_) message_(caption, text);
}

}  // namespace vorna
