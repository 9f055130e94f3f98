// The pre-listen window's slice of a program's state: its midstream tags and the step of its
// position slider.
//
// Threading contract: the user-interface thread owns the slice.
#pragma once

#include "remote/records/catalogue_records.h"
#include "remote/records/fixed_table.h"

namespace vorna {

struct PrelistenTables {
    FixedTable<midstream_entry, 101> prelisten_midstream;
    float prelisten_step = 0;
};

}  // namespace vorna
