// The spot program's three transfer timers, their transfer kinds and answers, and a selected row of a
// timer's list as the timers read it.
//
// Threading contract: plain values.
#pragma once

#include <cstdint>
#include <string>

namespace vorna {

enum class SpotTransferTimer { trasferisciplaylist = 0, trasferiscicliente = 1, trasferiscinotizie = 2 };

inline constexpr int kAnswerFetch = 11, kAnswerFetchAll = 12, kAnswerSkip = 13, kAnswerStop = 14;
inline constexpr int kSpotTransferKind = 18, kAudioTransferKind = 4, kNewsTransferKind = 23;

// One selected row of a timer's list, in list order.
struct SpotTransferRow {
    int row = 0;             // the list's own row handle, given back to deselect
    std::int32_t key = 0;    // break index (break contents) or customer index (customer card)
    int slot = 0;            // the item's slot 1..39, from the row's first column
    bool break_row = false;  // a break's own row of the break-contents list
    int icon = 0;            // the row's icon number; 100 and more do not qualify
    std::string news_name;   // news: the file name of the first column
};

}  // namespace vorna
