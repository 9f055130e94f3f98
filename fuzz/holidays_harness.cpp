// Fuzzing the studio's holiday file Holidays.cfg of the configuration package.
#include <array>
#include <cstdint>

#include "fuzz/harnesses.h"
#include "remote/songs/validity_rules.h"

namespace vorna::fuzz {

void holidays(Input input) {
    clear_scratch();
    put_file("Download/Holidays.cfg", text_of(input));
    std::array<std::int32_t, kHolidayEntries> table{};
    if (load_holidays(table)) (void)dimmifesta(46000.0, table);
}

}  // namespace vorna::fuzz
