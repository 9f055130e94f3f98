// The rotation's slice: what a delete order of the studio does to it.
#include "remote/rotation/random_tables.h"

#include "platform/text/fixed_field.h"

namespace vorna {

std::int32_t forget_random_category(RandomTables& tables, const std::string& name) {
    for (std::size_t i = 1; i <= 5000; ++i) {
        if (read_field(tables.random_table[i].entry_name) != name) continue;
        tables.random_table[i] = tables.random_scratch[0];
        return static_cast<std::int32_t>(i);
    }
    return 0;
}

}  // namespace vorna
