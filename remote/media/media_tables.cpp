// The streams' slice: what a delete order of the studio does to it.
#include "remote/media/media_tables.h"

#include "platform/text/fixed_field.h"

namespace vorna {

std::int32_t forget_url_entry(MediaTables& tables, const std::string& address) {
    for (std::size_t i = 1; i <= 255; ++i) {
        if (read_field(tables.url_table[i].address) != address) continue;
        tables.url_table[i] = url_entry{};
        return static_cast<std::int32_t>(i);
    }
    return 0;
}

}  // namespace vorna
