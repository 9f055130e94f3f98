// Fuzzing the address book IPList.txt: read, and rewritten with one studio added and one removed.
#include "fuzz/harnesses.h"
#include "remote/studiolink/address_book.h"

namespace vorna::fuzz {

void address_book(Input input) {
    clear_scratch();
    put_file("IPList.txt", text_of(input));
    (void)read_address_book(address_book_path());
    VornaRemoteAddIP("Studio One", "127.0.0.1", "4000", "pw");
    address_book_remove("Studio Two", "", "");
}

}  // namespace vorna::fuzz
