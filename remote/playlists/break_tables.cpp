// The liner sets' start values.
#include "remote/playlists/break_tables.h"

#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/settings_files.h"

namespace vorna {

namespace {

// Sets before first are left alone, and a first at or beyond the table's end changes nothing. The
// name depends on the set's own index, not on its distance from first.
void default_liner_sets_from(BreakTables& tables, std::size_t first, const playout_element& blank,
                             const LanguageTexts& texts) {
    for (std::size_t i = first; i < tables.liner_sets.size(); ++i) {
        liner_set& set = tables.liner_sets[i];
        write_field(set.name, trim_blanks(texts.text(i == 1 ? 500 : 142)));
        for (playout_element& e : set.elements) e = blank;
    }
}

}  // namespace

void default_liner_sets(BreakTables& tables, const playout_element& blank, const LanguageTexts& texts) {
    default_liner_sets_from(tables, 0, blank, texts);
}

bool read_liner_sets(const std::string& path, BreakTables& tables, const playout_element& blank,
                     const LanguageTexts& texts) {
    // The file's records go straight into the memory of the sets, so the layout of liner_set is
    // the file's layout.
    const std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(tables.liner_sets.data()),
                                        tables.liner_sets.size() * sizeof(liner_set));
    const TableFileRead r = read_table_file(path, bytes, sizeof(liner_set));
    if (r.status != TableFileRead::Status::read) return false;
    // With 5 whole sets in the file, sets 0..4 come from it and 5..20 get the start values, so
    // nothing of an earlier, longer file remains.
    default_liner_sets_from(tables, r.records, blank, texts);
    return true;
}

}  // namespace vorna
