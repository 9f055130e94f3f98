// The keyboard shortcut table's start values, key and function names, clash warning and Qt keys.
#include "remote/settings/shortcuts.h"

#include <array>
#include <string_view>
#include <utility>

namespace vorna {

namespace {

// Fills the shortcut table with start values, names its functions and keys for the keyboard page,
// finds clashing assignments and turns stored key codes into Qt keys. shortcut_rows asks
// shortcut_function_name about each entry and clears the entries that get no name; the rows it
// returns are what shortcut_clash_message compares. The table, the language texts and the captions
// come from the caller, and the only data kept here are constant lookup tables. The captions and
// texts must therefore be ready before the rows are built.
constexpr const char* kCrLf = "\r\n";

// The names of the keyboard page by virtual-key code (the codes 112..135 are "F1".."F24").
constexpr std::pair<int, std::string_view> kKeyNames[] = {
    {3, "CANCEL"},
    {6, "HELP"},
    {8, "BACK_SPACE"},
    {9, "TAB"},
    {12, "CLEAR"},
    {13, "ENTER"},
    {14, "ENTER_SPECIAL"},
    {15, "SHIFT"},
    {17, "CONTROL"},
    {18, "ALT"},
    {19, "PAUSE"},
    {20, "CAPS_LOCK"},
    {21, "KANA"},
    {22, "EISU"},
    {23, "JUNJA"},
    {24, "FINAL"},
    {25, "HANJA"},
    {27, "ESCAPE"},
    {28, "CONVERT"},
    {29, "NONCONVERT"},
    {30, "ACCEPT"},
    {31, "MODECHANGE"},
    {32, "SPACE"},
    {33, "PAGE_UP"},
    {34, "PAGE_DOWN"},
    {35, "END"},
    {36, "HOME"},
    {37, "LEFT"},
    {38, "UP"},
    {39, "RIGHT"},
    {40, "DOWN"},
    {41, "SELECT"},
    {42, "PRINT"},
    {43, "EXECUTE"},
    {44, "PRINTSCREEN"},
    {45, "INSERT"},
    {46, "DELETE"},
    {91, "WIN"},
    {93, "CONTEXT_MENU"},
    {95, "SLEEP"},
    {96, "NUMPAD0"},
    {97, "NUMPAD1"},
    {98, "NUMPAD2"},
    {99, "NUMPAD3"},
    {100, "NUMPAD4"},
    {101, "NUMPAD5"},
    {102, "NUMPAD6"},
    {103, "NUMPAD7"},
    {104, "NUMPAD8"},
    {105, "NUMPAD9"},
    {106, "MULTIPLY"},
    {107, "ADD"},
    {108, "SEPARATOR"},
    {109, "SUBTRACT"},
    {110, "DECIMAL"},
    {111, "DIVIDE"},
    {144, "NUM_LOCK"},
    {145, "SCROLL_LOCK"},
    {146, "WIN_OEM_FJ_JISHO"},
    {147, "WIN_OEM_FJ_MASSHOU"},
    {148, "WIN_OEM_FJ_TOUROKU"},
    {149, "WIN_OEM_FJ_LOYA"},
    {150, "WIN_OEM_FJ_ROYA"},
    {160, "CIRCUMFLEX"},
    {161, "EXCLAMATION"},
    {162, "DOUBLE_QUOTE"},
    {163, "HASH"},
    {164, "DOLLAR"},
    {165, "PERCENT"},
    {166, "AMPERSAND"},
    {167, "UNDERSCORE"},
    {168, "OPEN_PAREN"},
    {169, "CLOSE_PAREN"},
    {170, "ASTERISK"},
    {171, "PLUS"},
    {172, "PIPE"},
    {173, "HYPHEN_MINUS"},
    {174, "OPEN_CURLY_BRACKET"},
    {175, "CLOSE_CURLY_BRACKET"},
    {176, "TILDE"},
    {181, "VOLUME_MUTE"},
    {182, "VOLUME_DOWN"},
    {183, "VOLUME_UP"},
    {186, "SEMICOLON"},
    {187, "EQUALS"},
    {188, "COMMA"},
    {189, "MINUS"},
    {190, "PERIOD"},
    {191, "SLASH"},
    {192, "BACK_QUOTE"},
    {219, "OPEN_BRACKET"},
    {220, "BACK_SLASH"},
    {221, "CLOSE_BRACKET"},
    {222, "QUOTE"},
    {224, "META"},
    {225, "ALTGR"},
    {227, "WIN_ICO_HELP"},
    {228, "WIN_ICO_00"},
    {230, "WIN_ICO_CLEAR"},
    {233, "WIN_OEM_RESET"},
    {234, "WIN_OEM_JUMP"},
    {235, "WIN_OEM_PA1"},
    {236, "WIN_OEM_PA2"},
    {237, "WIN_OEM_PA3"},
    {238, "WIN_OEM_WSCTRL"},
    {239, "WIN_OEM_CUSEL"},
    {240, "WIN_OEM_ATTN"},
    {241, "WIN_OEM_FINISH"},
    {242, "WIN_OEM_COPY"},
    {243, "WIN_OEM_AUTO"},
    {244, "WIN_OEM_ENLW"},
    {245, "WIN_OEM_BACKTAB"},
    {246, "ATTN"},
    {247, "CRSEL"},
    {248, "EXSEL"},
    {249, "EREOF"},
    {250, "PLAY"},
    {251, "ZOOM"},
    {253, "PA1"},
    {254, "WIN_OEM_CLEAR"},
};

// Virtual-key codes of the keys Qt reports without the keypad modifier. The inverse of the forms
// runtime's virtual_key_of for every code listed: where several Qt keys give one code, the
// unshifted key is the one named here.
constexpr std::pair<int, int> kQtKeys[] = {
    {0x08, Qt::Key_Backspace},  {0x09, Qt::Key_Tab},
    {0x0C, Qt::Key_Clear},      {0x0D, Qt::Key_Return},
    {0x10, Qt::Key_Shift},      {0x11, Qt::Key_Control},
    {0x12, Qt::Key_Alt},        {0x13, Qt::Key_Pause},
    {0x14, Qt::Key_CapsLock},   {0x1B, Qt::Key_Escape},
    {0x20, Qt::Key_Space},      {0x21, Qt::Key_PageUp},
    {0x22, Qt::Key_PageDown},   {0x23, Qt::Key_End},
    {0x24, Qt::Key_Home},       {0x25, Qt::Key_Left},
    {0x26, Qt::Key_Up},         {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},       {0x2C, Qt::Key_Print},
    {0x2D, Qt::Key_Insert},     {0x2E, Qt::Key_Delete},
    {0x2F, Qt::Key_Help},       {0x5B, Qt::Key_Meta},
    {0x5D, Qt::Key_Menu},       {0x90, Qt::Key_NumLock},
    {0x91, Qt::Key_ScrollLock}, {0xAD, Qt::Key_VolumeMute},
    {0xAE, Qt::Key_VolumeDown}, {0xAF, Qt::Key_VolumeUp},
    {0xB0, Qt::Key_MediaNext},  {0xB1, Qt::Key_MediaPrevious},
    {0xB2, Qt::Key_MediaStop},  {0xB3, Qt::Key_MediaPlay},
    {0xBA, Qt::Key_Semicolon},  {0xBB, Qt::Key_Equal},
    {0xBC, Qt::Key_Comma},      {0xBD, Qt::Key_Minus},
    {0xBE, Qt::Key_Period},     {0xBF, Qt::Key_Slash},
    {0xC0, Qt::Key_QuoteLeft},  {0xDB, Qt::Key_BracketLeft},
    {0xDC, Qt::Key_Backslash},  {0xDD, Qt::Key_BracketRight},
    {0xDE, Qt::Key_Apostrophe},
};

// The number pad's operators (with the keypad modifier).
constexpr std::pair<int, int> kKeypadKeys[] = {
    {0x6A, Qt::Key_Asterisk}, {0x6B, Qt::Key_Plus},  {0x6D, Qt::Key_Minus},
    {0x6E, Qt::Key_Period},   {0x6F, Qt::Key_Slash},
};

// An empty std::function would throw when called, so it is tested first. A missing caption
// function and a missing label both end as "", which the callers read as "no name".
std::string with_caption(const CommandBarCaption& caption, int index) {
    if (!caption) return {};
    return caption(index).value_or(std::string());
}

}  // namespace

// Each entry is reset first, so the result does not depend on what the table held and input bits
// end as 0.
void default_shortcuts(ShortcutTable table) {
    for (shortcut_entry& e : table) e = shortcut_entry{};
    table[0].key_code = 32;  // Space
    // Function key codes start at 112, so entry 1 gets 111 + 1 = 112 (F1) and entry 5 gets 116
    // (F5).
    for (int i = 1; i <= 5; ++i)
        table[static_cast<std::size_t>(i)].key_code = static_cast<std::uint8_t>(111 + i);
    // Entry 201 gets 97 (NUMPAD1) and entry 209 gets 97 + 8 = 105 (NUMPAD9).
    for (int i = 201; i <= 209; ++i)  // number pad 1..9
        table[static_cast<std::size_t>(i)].key_code = static_cast<std::uint8_t>(97 + (i - 201));
    // The pad's 0 has the code below its 1 but the entry after its 9, so it does not fit the loop
    // above.
    table[210].key_code = 96;  // number pad 0
}

// Tries the function key range, then the name table, and last the character itself; the order
// matters because the final step accepts any code.
std::string key_name(int code) {
    if (code <= 0 || code > 255) return {};
    // The number is the distance from 111: code 123 gives "F12" and code 135 gives "F24".
    if (code >= 112 && code <= 135) return "F" + std::to_string(code - 111);
    for (const auto& [c, name] : kKeyNames)
        if (c == code) return std::string(name);
    // Letters and digits have no row in the table because their code is their character: 65 gives
    // "A" and 48 gives "0".
    return std::string(1, static_cast<char>(code));
}

// The name doubles as the mark that an entry is in use: shortcut_rows erases the assignment of any
// entry for which this returns "". Dropping a case here therefore also drops the user's stored key
// for it.
std::string shortcut_function_name(int entry, const LanguageTexts& texts, const CommandBarCaption& caption) {
    if ((entry >= 0 && entry <= 24) || (entry >= 130 && entry <= 138)) return with_caption(caption, entry);
    switch (entry) {
        case 30:
            return texts.text(1030);
        case 31:
            return texts.text(1031);
        case 32:
            return texts.text(1033);
        case 33:
            return texts.text(1035);
        case 41:
            return texts.text(1406);
        case 52:
        case 53: {
            // The label is checked before the name is put together. Otherwise the " - " alone
            // would make the name non-empty and the entry would stay in the list without its
            // label.
            const std::string label = with_caption(caption, entry);
            if (label.empty()) return {};
            return texts.text(106) + " - " + label;
        }
        // Entries 80 and 81 share text 717 and differ only in the minus or plus sign behind it.
        case 80:
            return texts.text(717) + " - ";
        case 81:
            return texts.text(717) + " + ";
        case 90:
            return texts.text(101) + " " + texts.text(141) + " + " + texts.text(203);
        default:
            return {};
    }
}

// Builds the list and tidies the table in one pass. The span refers to the caller's own table, so
// the clearing is lasting and not confined to the returned rows.
std::vector<ShortcutRow> shortcut_rows(ShortcutTable table, const LanguageTexts& texts,
                                       const CommandBarCaption& caption) {
    std::vector<ShortcutRow> rows;
    for (int entry = 0; entry < static_cast<int>(kShortcutEntries); ++entry) {
        std::string name = shortcut_function_name(entry, texts, caption);
        shortcut_entry& e = table[static_cast<std::size_t>(entry)];
        // With no caption function, entries 0..24 would all land here and lose their keys, so call
        // this only once the command bar can give its labels.
        if (name.empty()) {
            e.key_code = 0;
            e.input_bit = 0;
            continue;
        }
        rows.push_back({entry, std::move(name)});
    }
    return rows;
}

// Only entries that have a row are compared, and the first clash in row order ends the search.
// Within one row the key is tested before the bit, so a row that matches both is reported for its
// key.
std::string shortcut_clash_message(const LanguageTexts& texts,
                                   std::span<const shortcut_entry, kShortcutEntries> table,
                                   std::span<const ShortcutRow> rows, int edited, int key, int bit) {
    for (const ShortcutRow& row : rows) {
        // The edited entry may already hold the new key and would clash with itself; the range
        // test keeps a bad row number from indexing outside the table.
        if (row.entry == edited || row.entry < 0 || row.entry >= static_cast<int>(kShortcutEntries)) continue;
        const shortcut_entry& other = table[static_cast<std::size_t>(row.entry)];
        // Code 0 means unassigned and is shared by many entries, so it never counts as a clash.
        if (other.key_code != 0 && other.key_code == key)
            return texts.text(320) + kCrLf + row.name + kCrLf + texts.text(657) + ": " + key_name(key) +
                   kCrLf + texts.text(784) + ": " + std::to_string(key);
        if (other.input_bit != 0 && other.input_bit == bit)
            return texts.text(320) + kCrLf + row.name + "\r\nBit: " + std::to_string(bit);
    }
    return {};
}

// Works through the contiguous ranges by offset and then searches the two tables for single keys.
QtKey qt_key_of_virtual_key(int code) {
    if (code >= 0x41 && code <= 0x5A) return {Qt::Key_A + (code - 0x41), false};
    if (code >= 0x30 && code <= 0x39) return {Qt::Key_0 + (code - 0x30), false};
    // The pad's digits map to the same Qt keys as the main row and differ only in the flag: 0x63
    // gives Key_3 with keypad true, 0x33 gives Key_3 with false.
    if (code >= 0x60 && code <= 0x69) return {Qt::Key_0 + (code - 0x60), true};
    // Qt numbers its function keys without gaps, so 0x87 is Key_F1 + 23, that is F24.
    if (code >= 0x70 && code <= 0x87) return {Qt::Key_F1 + (code - 0x70), false};
    for (const auto& [c, key] : kKeypadKeys)
        if (c == code) return {key, true};
    for (const auto& [c, key] : kQtKeys)
        if (c == code) return {key, false};
    // Key 0 with no modifier tells the caller that there is no Qt key, as for 0x6C, which neither
    // table lists.
    return {};
}

}  // namespace vorna
