// Port: whether a validity rule admits a day, and the rule in words (provided by the song archive's
// holiday table and the language texts: HolidayCalendar).
//
// Threading contract: user-interface thread, where the holiday table is loaded.
#pragma once

#include <cstdint>
#include <string>

#include "remote/records/element_record.h"

namespace vorna {

class LanguageTexts;
struct SongTables;

class ValidityCalendar {
public:
    virtual ~ValidityCalendar() = default;
    // check_calendario: 1 when the rule admits the day (a day number).
    virtual std::int32_t check_calendario(const validity_rule& rule, std::int32_t day) = 0;
    // validity_rule_text: the one-line text of a rule.
    virtual std::string validity_rule_text(const validity_rule& rule) = 0;
};

// The rules on the archive's holiday table (read at each call) and the language texts.
class HolidayCalendar final : public ValidityCalendar {
public:
    HolidayCalendar(const SongTables& archive, const LanguageTexts& texts) : archive_(archive), texts_(texts) {}
    std::int32_t check_calendario(const validity_rule& rule, std::int32_t day) override;
    std::string validity_rule_text(const validity_rule& rule) override;

private:
    const SongTables& archive_;
    const LanguageTexts& texts_;
};

}  // namespace vorna
