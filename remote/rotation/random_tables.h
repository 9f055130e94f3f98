// The rotation's slice of a program's state: the random-file categories with their last-play and
// last-scheduled dates, the rotation's two 4-byte working tables, three work records (0 the empty
// record, 2 the receive buffer), the category codes, the hour of the last rotation run and the name
// of the random file the studio chose last.
//
// Threading contract: the user-interface thread owns the slice and is its only reader and writer
// (the studio's category records, the random-file loader, the element lists' draws).
#pragma once

#include <string>

#include "remote/records/catalogue_records.h"
#include "remote/records/fixed_table.h"

namespace vorna {

struct RandomTables {
    FixedTable<random_category_record, 5001> random_table;
    FixedTable<double, 5001> random_last_play;
    FixedTable<double, 5001> random_last_scheduled;
    FixedTable<std::int32_t, 5001> random_work_a;
    FixedTable<std::int32_t, 5001> random_work_b;
    FixedTable<random_category_record, 3> random_scratch;
    FixedTable<std::string, 513> random_category_codes;
    // The hour (0..23) of the request the rotation ran last; the archive window's test reads it.
    std::int32_t rotation_hour = 0;
    // The name of the file the studio sent last for a random file of one of its folders (kind 30).
    std::string last_studio_random_file;
};

// A delete order of the studio for a random file: the category of that entry name becomes the empty
// work record 0; its index, or 0 when no category 1..5000 has that name.
std::int32_t forget_random_category(RandomTables& tables, const std::string& name);

}  // namespace vorna
