// The studio link's slice of a program's state: the 32 connection slots, their receive buffers and
// the scratch URL record of the record reader.
//
// Threading contract: the user-interface thread owns the slice (ConnectionSlots states the rule for
// a slot in transfer, which its transfer thread owns while the flag is set). Other subsystems ask
// the link, never write a slot.
#pragma once

#include <string>

#include "remote/records/catalogue_records.h"
#include "remote/records/connection_slot.h"
#include "remote/records/fixed_table.h"

namespace vorna {

struct LinkTables {
    FixedTable<connection_slot, kConnectionSlots> connection_slots;
    FixedTable<std::string, kConnectionSlots> receive_buffers;
    Boxed<url_entry> url_scratch;
};

}  // namespace vorna
