// The customers page's commands that change the tables: adding a customer (the typed name, cleaned;
// an existing name opens that customer instead) and removing the selected customers with their items
// in the breaks, one question per customer (yes, yes to all, no, cancel). The questions are
// non-blocking: each answer continues the command.
//
// What differs from the studio's original program, for safety: the removal finds each customer again
// by its name when its turn comes and at the answer, so a change of the table while a question is open
// (a load of the studio's data) never removes a customer the operator was not asked about.
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/playlists/break_tables.h"
#include "spot/customers/spot_data_files.h"
#include "spot/customers/spot_data_tables.h"
#include "spot/schedule/break_writes.h"

namespace vorna {

class OperatorQuestions;
class StudioSender;

// The answers of the removal question (language texts 544, 545, 547, 64).
inline constexpr int kAnswerYes = 11;
inline constexpr int kAnswerYesToAll = 12;
inline constexpr int kAnswerNo = 13;
inline constexpr int kAnswerCancel = 14;

// What the commands ask of the customers page that owns them: its input box, and the page and the
// card after a change.
struct CustomerCommandHooks {
    // The input box (prompt, title); the answer, empty when cancelled.
    std::function<void(std::string_view prompt, std::string_view title,
                       std::function<void(std::string)> then)>
        ask_text;
    std::function<void()> refresh_page;
    std::function<void(std::int32_t customer)> show_card;
    std::function<void()> hide_card;
};

class CustomerCommands {
public:
    // A new customer's name goes to the studio (CMD_CUSTOMER_NAME); its dates are the program clock's.
    // The customers and breaks are written through writes (the schedule's); the removal asks through
    // questions (answers kAnswerYes..kAnswerCancel).
    CustomerCommands(SpotDataFiles& files, BreakTables& breaks, SpotDataTables& spot,
                     const LanguageTexts& texts, StudioSender& studio, BreakWrites& writes,
                     OperatorQuestions& questions, CustomerCommandHooks hooks);

    // Command 20: asks for the name, then adds the customer (or finds it) and opens its card.
    void add_customer();
    // The part after the question: the customer shown (0 when the name was empty after cleaning).
    std::int32_t add_customer_named(std::string_view typed);

    // Command 21 on the selected customers, in selection order; remove_caption is the button's caption.
    void remove_customers(std::vector<std::int32_t> selected, std::string remove_caption);

private:
    struct Removal;
    void next_removal(std::shared_ptr<Removal> r);
    void remove_one(std::int32_t customer);
    void finish_removal();

    SpotDataFiles& files_;
    BreakTables& breaks_;
    SpotDataTables& spot_;
    const LanguageTexts& texts_;
    StudioSender& studio_;
    BreakWrites& writes_;
    OperatorQuestions& questions_;
    CustomerCommandHooks s_;
};

}  // namespace vorna
