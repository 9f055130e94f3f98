/*
 * Adds and removes customers in the shared tables by way of questions whose answers arrive through
 * callbacks. Adding cleans the typed name, looks it up, and only for an unknown name fills a free
 * record, tells the studio, has the record written and refreshes the page. Removing turns the
 * selected indexes into names, then works through them one question at a time, each answer
 * starting the next step. The progress of a removal lives in a shared Removal object, so the
 * command object itself holds no state between questions.
 */
#include "spot/customers/customer_commands.h"

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "remote/records/command_codes.h"
#include "remote/settings/operator_questions.h"
#include "remote/studiolink/studio_sender.h"
#include "spot/customers/customer_list.h"

namespace vorna {

struct CustomerCommands::Removal {
    std::vector<std::string> customers;  // their names when the command was given
    std::size_t next = 0;
    bool yes_to_all = false;
    std::string caption;
};

CustomerCommands::CustomerCommands(SpotDataFiles& files, BreakTables& breaks, SpotDataTables& spot,
                                   const LanguageTexts& texts, StudioSender& studio, BreakWrites& writes,
                                   OperatorQuestions& questions, CustomerCommandHooks hooks)
    : files_(files),
      breaks_(breaks),
      spot_(spot),
      texts_(texts),
      studio_(studio),
      writes_(writes),
      questions_(questions),
      s_(std::move(hooks)) {}

// The catch sits inside the callback because the answer can arrive after this method has returned.
// A cancelled box gives an empty text, which add_customer_named turns into 0 without touching any
// table.
void CustomerCommands::add_customer() {
    s_.ask_text(texts_.text(555), texts_.text(3), [this](std::string typed) {
        try {
            add_customer_named(typed);
        } catch (const std::exception& e) {
            write_debug_log(std::string("Error on pulsanticliente_Click 20 - ") + e.what());
        }
    });
}

std::int32_t CustomerCommands::add_customer_named(std::string_view typed) {
    const std::string name = clean_customer_name(typed);
    if (name.empty()) return 0;
    std::int32_t c = find_customer_by_name(breaks_, name);
    if (c == 0) {
        c = files_.free_customer_slot();
        // There is no earlier name to replace, so the same name goes out as both old and new.
        studio_.send_to_studio(customer_name_payload(name, name));
        fill_new_customer(breaks_.customer_table[static_cast<std::size_t>(c)], spot_.element_template[0],
                          name, app_clock().now(), today_day_number(), spot_.customer_mask_bit,
                          files_.new_object_id());
        writes_.customers_written(c);
        write_debug_log("Add new customer at" + std::to_string(c) + " " + name);
        s_.refresh_page();
    }
    // Reached for a found customer as well as a new one; for a new one the page has been refreshed
    // first, so its row can be selected.
    s_.show_card(c);
    return c;
}

void CustomerCommands::remove_customers(std::vector<std::int32_t> selected, std::string remove_caption) {
    auto r = std::make_shared<Removal>();
    for (std::int32_t c : selected)
        if (c > 0 && static_cast<std::size_t>(c) < breaks_.customer_table.size())
            r->customers.push_back(read_field(breaks_.customer_table[static_cast<std::size_t>(c)].name));
    r->caption = std::move(remove_caption);
    next_removal(std::move(r));
}

// Each call takes one name off the list and advances next before anything else, so a skipped or
// failed name is not asked about twice.
void CustomerCommands::next_removal(std::shared_ptr<Removal> r) {
    if (r->next >= r->customers.size()) return finish_removal();
    const std::string name = r->customers[r->next++];
    // The customer is found by its name when its turn comes, and again at the answer: the table may
    // have changed while a question was open (a load of the studio's data). One that is gone is skipped.
    if (find_customer_by_name(breaks_, name) == 0) {
        write_debug_log("Remove customer " + name + ": no longer there");
        return next_removal(std::move(r));
    }
    if (r->yes_to_all) {
        remove_one(find_customer_by_name(breaks_, name));
        return next_removal(std::move(r));
    }
    const std::string buttons =
        texts_.text(544) + "|" + texts_.text(545) + "|" + texts_.text(547) + "|" + texts_.text(64);
    // The callback holds its own copy of r, which keeps the list and yes_to_all alive until the
    // answer comes.
    questions_.ask_with_buttons(r->caption + "\r\n" + name + " ?", buttons, [this, r, name](int answer) {
        try {
            // Cancel stops the remaining names only; customers already removed stay removed, and
            // the page is still brought up to date.
            if (answer == kAnswerCancel) return finish_removal();
            if (answer == kAnswerYes || answer == kAnswerYesToAll) {
                r->yes_to_all = answer == kAnswerYesToAll;
                if (const std::int32_t c = find_customer_by_name(breaks_, name); c > 0) remove_one(c);
            }
            next_removal(r);
        } catch (const std::exception& e) {
            write_debug_log(std::string("Error on pulsanticliente_Click 21 - ") + e.what());
        }
    });
}

void CustomerCommands::remove_one(std::int32_t customer) {
    customer_record& rec = breaks_.customer_table[static_cast<std::size_t>(customer)];
    const std::string name = read_field(rec.name);
    // The items go before the record is emptied, because they are matched partly through the
    // object ids in the customer's own slots.
    remove_customer_items(
        breaks_, spot_.empty_sequence->slots[0], customer,
        [this](std::int32_t brk, int slot, const playout_element& item) {
            write_debug_log(sectotime(breaks_.sequence_table[static_cast<std::size_t>(brk)].time_of_day) +
                            " Remove at " + std::to_string(slot) + " " + read_field(item.title));
        });
    write_debug_log("Remove customer at " + std::to_string(customer) + " " + name);
    rec = *spot_.empty_customer;
    writes_.breaks_written(-1);
    writes_.customers_written(customer);
}

void CustomerCommands::finish_removal() {
    if (spot_.customers_modified == 0) return;
    s_.hide_card();
    s_.refresh_page();
}

}  // namespace vorna
