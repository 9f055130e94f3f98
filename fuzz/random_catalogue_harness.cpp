// Fuzzing the random-file catalogue: VornaRandom.dat of a package (first byte even; the input lies
// over a zero file of the catalogue's size at the record its bytes 1-2 choose, so that its records
// reach every field) or the records of CMD_RANDOM_CATEGORY (odd; the input cut into records), then
// the list's refresh and the count of the category codes in use.
#include <algorithm>
#include <memory>
#include <string>

#include "fuzz/harnesses.h"
#include "platform/text/language_texts.h"
#include "remote/rotation/random_catalogue.h"
#include "remote/rotation/random_tables.h"

namespace vorna::fuzz {

void random_catalogue(Input input) {
    if (input.size() < 3) return;
    clear_scratch();
    const auto tables = std::make_unique<RandomTables>();
    LanguageTexts texts;
    RandomCatalogue catalogue(*tables, texts, scratch());
    const std::string_view bytes = text_of(input.subspan(3));
    if (input[0] % 2 == 0) {
        std::string file(kRandomFileSize, '\0');
        const std::size_t record = ((std::size_t{input[1]} << 8) | input[2]) % 5001;
        const std::size_t at = 4 + record * kRandomRecordBytes;
        file.replace(at, std::min(bytes.size(), file.size() - at), bytes.substr(0, file.size() - at));
        put_file("Download/VornaRandom.dat", file);
        catalogue.load_random_files();
    } else {
        const std::size_t part = ((std::size_t{input[1]} << 8) | input[2]) % (kRandomRecordBytes + 8) + 1;
        for (std::size_t at = 0; at < bytes.size(); at += part)
            catalogue.handle_random_category(bytes.substr(at, part));
    }
    catalogue.aggiornalistacasuali_Timer();
    (void)catalogue.CasualeContaGeneri();
    for (std::size_t i = 1; i <= kRandomCategories; ++i) {
        if (!random_entry_usable(tables->random_table[i])) continue;
        (void)category_code_list(tables->random_table[i]);
    }
}

}  // namespace vorna::fuzz
