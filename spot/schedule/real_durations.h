// Port: an item's real play length between the slots around it (dammiduratareale), and the one the
// spot program uses: the main program's start-time rules over the studio's settings.
//
// Threading contract: user-interface thread only.
#pragma once

#include "platform/text/language_texts.h"
#include "remote/records/element_record.h"
#include "remote/records/settings_records.h"

namespace vorna {

class ItemRealDurations {
public:
    // Writes the item's duration and may shorten the one before it.
    virtual void real_duration(playout_element& item, playout_element& before, const playout_element& after) = 0;

protected:
    ~ItemRealDurations() = default;
};

// dammiduratareale (no start sync, no preview) with the studio block's start-time settings.
class StudioRealDurations final : public ItemRealDurations {
public:
    StudioRealDurations(const studio_settings_block& studio, const LanguageTexts& texts)
        : studio_(studio), texts_(texts) {}
    void real_duration(playout_element& item, playout_element& before, const playout_element& after) override;

private:
    const studio_settings_block& studio_;
    const LanguageTexts& texts_;
};

}  // namespace vorna
