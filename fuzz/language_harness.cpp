// Fuzzing the language files: the input as the system language's file (Italiano.lng) or, when the
// first byte is even, as English.lng with no file of the system language.
#include "fuzz/harnesses.h"
#include "platform/text/language_texts.h"
#include "remote/settings/language.h"

namespace vorna::fuzz {

void language(Input input) {
    if (input.empty()) return;
    clear_scratch();
    put_file((input[0] & 1) ? "Languages/Italiano.lng" : "Languages/English.lng", text_of(input.subspan(1)));
    LanguageTexts texts;
    LanguageList list;
    load_language(scratch() + "Languages/", "Italiano", texts, list);
    (void)texts.text(1440);
}

}  // namespace vorna::fuzz
