// The request fields of a random file from the chooser's values.
#include "remote/rotation/random_file_chooser.h"

#include <algorithm>

#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"

namespace vorna {

// Copies the chooser's category request into an element's fixed-width fields. When the first
// wanted code is text 128, the other two are emptied in v itself, so the caller sees it; text 128
// is still written to code_a1.
void write_random_request_fields(playout_element& e, RandomFileChooserValues& v, const LanguageTexts& texts,
                                 bool trimmed) {
    // No selection (-1) is stored as 0; the cast alone would turn it into 255.
    e.codes_moved = static_cast<std::uint8_t>(std::clamp(v.request_16_index, 0, 255));
    const bool any = trimmed ? trim_blanks(v.request_text[2]) == trim_blanks(texts.text(128))
                             : v.request_text[2] == texts.text(128);
    if (any) {
        v.request_text[3].clear();
        v.request_text[4].clear();
    }
    write_field(e.code_a1, v.request_text[2]);
    write_field(e.code_a2, v.request_text[3]);
    write_field(e.code_a3, v.request_text[4]);
    write_field(e.code_b1, v.request_text[5]);
    write_field(e.code_b2, v.request_text[6]);
    write_field(e.code_b3, v.request_text[7]);
    write_field(e.second_text, "");
    e.table_index = 0;
}

}  // namespace vorna
