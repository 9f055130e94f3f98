// The commercial breaks' slice of a program's state: the customers and the breaks (sequences) the
// studio sends, their work records, the per-break working table and the liner sets.
//
// Threading contract: the user-interface thread owns the slice; CommercialBreaks is its writer (the
// loaders of Customers.dat, Sequences.dat and VornaLiners.cfg) and the element lists read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/records/element_record.h"
#include "remote/records/fixed_table.h"
// The spot records have a field named like Qt's "slots" keyword: keep the keyword out of them, so
// that window code may include this header after Qt's.
#pragma push_macro("slots")
#undef slots
#include "remote/records/spot_records.h"
#pragma pop_macro("slots")

namespace vorna {

struct BreakTables {
    // Sized by their loaders (one record at start).
    std::vector<customer_record> customer_table = std::vector<customer_record>(1);
    Boxed<customer_record> customer_work;
    std::vector<sequence_record> sequence_table = std::vector<sequence_record>(1);
    Boxed<sequence_record> sequence_work;
    FixedTable<std::int32_t, 5001> sequence_working;

    FixedTable<liner_set, 21> liner_sets;

    // Bumped by every writer of the breaks' records (breaks_changed): the spot schedule's estimate
    // index is rebuilt when it differs from the revision it was built at.
    std::uint64_t revision = 0;
};

inline void breaks_changed(BreakTables& tables) { ++tables.revision; }

// The liner sets before VornaLiners.cfg is read: set 1 named by UI text 500, every other set by UI text
// 142, each liner the blank element.
void default_liner_sets(BreakTables& tables, const playout_element& blank, const LanguageTexts& texts);

// VornaLiners.cfg over the liner sets, checked (read_table_file): the file's whole sets, and the sets
// after them take their start values as above. False (the sets as they were) when it is missing or
// refused.
bool read_liner_sets(const std::string& path, BreakTables& tables, const playout_element& blank,
                     const LanguageTexts& texts);

}  // namespace vorna
