// Fuzzing the spot program's data files as its loaders read and repair them: Customers.dat and
// Sequences.dat of one input cut in two (first byte 0 or 3; 3 saves them back too), Banners.dat (1) or
// the liner sets of VornaLiners.cfg (2), chosen by the first byte modulo 4.
#include <memory>
#include <string>

#include "fuzz/harnesses.h"
#include "remote/settings/operator_messages.h"
#include "spot/customers/spot_data_files.h"
#include "spot/main/spot_globals.h"
#include "spot/main/spot_state.h"

namespace vorna::fuzz {

void spot_data(Input input) {
    if (input.empty()) return;
    clear_scratch();
    static const std::unique_ptr<SpotState> state = std::make_unique<SpotState>();
    inizializza_globali(*state);
    state->breaks.customer_table.assign(1, customer_record{});
    state->breaks.sequence_table.assign(1, sequence_record{});
    struct Quiet final : OperatorMessages {
        void show_message(const std::string&, const std::string&, int) override {}
        void report_wrong_file_version(const std::string&, float) override {}
    } messages;
    SpotDataFiles files(SpotDataView::of(*state), SpotDataPorts{.messages = messages},
                        [next = std::int32_t{0}]() mutable { return ++next; });
    const int mode = input[0] % 4;
    const TwoParts parts = two_parts(input.subspan(1));
    const std::string whole(text_of(input.subspan(1)));
    switch (mode) {
        case 0:
        case 3:
            put_file("Download/Sequences/Customers.dat", parts.first);
            put_file("Download/Sequences/Sequences.dat", parts.second);
            files.load_customers_file();
            files.load_sequences_file();
            if (mode == 3) {
                state->spot.customers_modified = 1;
                state->spot.sequences_modified = 1;
                (void)files.save_customers_file();
                (void)files.save_sequences_file();
            }
            break;
        case 1:
            put_file("Download/Sequences/Banners.dat", whole);
            files.load_banners_file();
            break;
        default:
            put_file("Download/VornaLiners.cfg", whole);
            files.aggiornavirgola(SpotDataFiles::liners_file());
            break;
    }
}

}  // namespace vorna::fuzz
