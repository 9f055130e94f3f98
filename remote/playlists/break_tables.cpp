// The liner sets' start values.
#include "remote/playlists/break_tables.h"

#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"

namespace vorna {

void default_liner_sets(BreakTables& tables, const playout_element& blank, const LanguageTexts& texts) {
    for (std::size_t i = 0; i < tables.liner_sets.size(); ++i) {
        liner_set& set = tables.liner_sets[i];
        write_field(set.name, trim_blanks(texts.text(i == 1 ? 500 : 142)));
        for (playout_element& e : set.elements) e = blank;
    }
}

}  // namespace vorna
