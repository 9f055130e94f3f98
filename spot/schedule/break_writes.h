// Ports: the writes of break and customer items, and who follows them.
//
// BreakWrites is the way a window or a model writes the items of a break or a customer record (the
// schedule's working copy), provided by the schedule (BreakSchedule): the record is marked modified,
// the breaks' revision moves, a written break's expected duration is worked out again at once (the
// breaks file keeps it), and the BreakWatch is told, so that no list keeps a row of what was before.
//
// BreakWatch is what the schedule tells after a write: the schedule tab makes the texts of its rows
// again (they hold the breaks' durations).
//
// Threading contract: user-interface thread only, both ports.
#pragma once

#include <cstdint>

#include "remote/records/element_record.h"

namespace vorna {

class BreakWrites {
public:
    // The item goes into slot 0..39 of break b, or of customer c (1 and above); false, and nothing
    // written, for a record or slot outside its table.
    virtual bool put_break_item(std::int32_t b, int slot, const playout_element& item) = 0;
    virtual bool put_customer_item(std::int32_t c, int slot, const playout_element& item) = 0;
    // After a writer changed the records in place: break b's (-1: any break's), customer c's (-1: any
    // customer's, whose spots every break's rotation items may stand for).
    virtual void breaks_written(std::int32_t b) = 0;
    virtual void customers_written(std::int32_t c) = 0;

protected:
    ~BreakWrites() = default;
};

class BreakWatch {
public:
    virtual void breaks_written() = 0;

protected:
    ~BreakWatch() = default;
};

}  // namespace vorna
