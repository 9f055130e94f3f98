// The customers page's commands that change the tables: adding a customer (the typed name, cleaned;
// an existing name opens that customer instead) and removing the selected customers with their items
// in the breaks, one question per customer (yes, yes to all, no, cancel). The questions are
// non-blocking: each answer continues the command.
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

namespace vorna {

// The answers of the removal question (language texts 544, 545, 547, 64).
inline constexpr int kAnswerYes = 11;
inline constexpr int kAnswerYesToAll = 12;
inline constexpr int kAnswerNo = 13;
inline constexpr int kAnswerCancel = 14;

struct CustomerCommandServices {
    // The input box (prompt, title); the answer, empty when cancelled.
    std::function<void(std::string_view prompt, std::string_view title,
                       std::function<void(std::string)> then)>
        ask_text;
    // ask_with_buttons: the question, the buttons joined by "|"; the answer 11.. (0 closed).
    std::function<void(const std::string& question, const std::string& buttons,
                       std::function<void(int)> then)>
        ask_with_buttons;
    std::function<bool()> studio_ready;
    std::function<void(std::uint8_t code, const std::string& payload)> send;
    std::function<void()> refresh_page;
    std::function<void(std::int32_t customer)> show_card;
    std::function<void()> hide_card;
    std::function<void(const std::string& line)> log;
    std::function<double()> now;
    std::function<std::int32_t()> today;
};

class CustomerCommands {
public:
    CustomerCommands(SpotDataFiles& files, BreakTables& breaks, SpotDataTables& spot,
                     const LanguageTexts& texts, CustomerCommandServices services);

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
    CustomerCommandServices s_;
};

}  // namespace vorna
