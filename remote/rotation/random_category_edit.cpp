// The category editor's check and its writing of the selected entries.
#include "remote/rotation/random_category_edit.h"

#include "platform/core/log.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/rotation/random_files_rows.h"

namespace vorna {

namespace {

// Checks the category codes of an edit and writes them, with the duplicate flag, to the chosen
// entries. A problem with the codes refuses the whole edit before anything is written; after that
// each target is judged alone, and one that no longer fits is passed over. A changed record goes
// out through the updates port, and for a media file the codes also go into its tag trailer. Check
// and writing both take the codes from category_codes_of, so they see the same trimmed and cut
// text.
constexpr std::string_view kNotInFileNames = "\\/:*?\"<>|";
constexpr int kError = 0;

}  // namespace

std::array<std::string, 3> category_codes_of(const CategoryEdit& edit) {
    std::array<std::string, 3> codes;
    // The second trim is needed because the cut can fall just after a space inside the text.
    for (std::size_t i = 0; i < 3; ++i)
        codes[i] = std::string(trim_blanks(cut_and_trim(edit.codes[i]).substr(0, kCategoryCodeWidth)));
    return codes;
}

std::optional<std::string> category_codes_problem(const CategoryEdit& edit) {
    const std::array<std::string, 3> codes = category_codes_of(edit);
    for (const std::string& code : codes) {
        for (const char c : code) {
            // Where char is signed, an accented letter such as byte 0xE8 is negative and would
            // pass for a control character without the cast.
            if (static_cast<unsigned char>(c) < 32 || kNotInFileNames.find(c) != std::string_view::npos)
                return "The category code \"" + code +
                       "\" holds a character a file name cannot hold (\\ / : * ? \" < > | or a control "
                       "character).";
        }
    }
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = i + 1; j < 3; ++j)
            if (!codes[i].empty() && codes[i] == codes[j])
                return "The category code \"" + codes[i] + "\" is given twice.";
    return std::nullopt;
}

// The name is appended to a folder to form a path, so anything that could lead elsewhere is
// refused: "jazz.mp3" passes, "../jazz.mp3" and "C:jazz.mp3" do not.
bool plain_entry_name(std::string_view name) {
    return !name.empty() && name.find_first_of("\\/") == std::string_view::npos && name != "." &&
           name != ".." && name.find(':') == std::string_view::npos;
}

CategoryEditResult apply_category_edit(RandomTables& tables, const CategoryEdit& edit,
                                       std::span<const CategoryTarget> targets,
                                       const std::string& random_folder, const LanguageTexts& texts,
                                       const CategoryEditPorts& ports) {
    CategoryEditResult out;
    auto message = [&](const std::string& text) {
        write_debug_log("Random categories: " + text);
        ports.messages.show_message(texts.text(136), text, kError);
    };
    if (const std::optional<std::string> problem = category_codes_problem(edit)) {
        out.refused = true;
        message(*problem + " Nothing was saved.");
        return out;
    }
    const std::array<std::string, 3> codes = category_codes_of(edit);
    for (const CategoryTarget& target : targets) {
        // An index out of range is skipped silently and appears in neither result list.
        if (target.index < 1 || target.index > 5000) continue;
        random_category_record& r = tables.random_table[static_cast<std::size_t>(target.index)];
        const std::string name = read_field(r.entry_name);
        // The studio can put another file at the same index while the editor is open; comparing
        // the name with the one shown keeps the edit off that file.
        if (r.entry_kind == 0 || r.entry_state == -1 || name != target.shown_name) {
            out.left_alone.push_back(target.shown_name +
                                     ": the studio deleted or replaced this entry meanwhile");
            continue;
        }
        const bool minilist = minilist_file(name);
        // A minilist needs no plain name, since no path is built from it here.
        if (!minilist && !plain_entry_name(name)) {
            out.left_alone.push_back(name + ": not a plain file name");
            continue;
        }
        for (std::size_t c = 0; c < 3; ++c) write_field(r.category_codes[c], codes[c]);
        r.remove_duplicate = edit.remove_duplicate ? 1 : 0;
        ports.updates.send_category(target.index);
        out.applied.push_back(target.index);
        if (minilist) continue;

        const std::string path = random_folder + name;
        tag_trailer t{};
        // A trailer that was read keeps its other fields; any result but -1 starts from a fresh
        // one.
        if (read_tag_trailer(path, t) != -1) init_id3tag(t);
        write_field(t.tag_genre1, codes[0]);
        write_field(t.tag_genre2, codes[1]);
        write_field(t.tag_genre3, codes[2]);
        // The cue points come from the table's entry, as the edit carries none to this step.
        t.cue_points = r.entry_cue;
        write_tag_trailer(path, t, texts, ports.trailers);
    }
    // The entries left alone are reported in one message after the loop; the others stay changed.
    if (!out.left_alone.empty()) {
        std::string text = "These entries were not changed:";
        for (const std::string& line : out.left_alone) text += "\r\n" + line;
        message(text);
    }
    return out;
}

}  // namespace vorna
