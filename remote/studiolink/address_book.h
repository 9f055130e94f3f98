// The studio address book IPList.txt in <App>: one value line per studio, "name","address","port",
// "password" (the stored form), CR LF; names are the key.
//
// A value that holds a double quote cannot be read back from a value line (the quotes carry no
// escape), and it would shift every later field of the file; such an entry is not written (logged
// "Error on VornaRemoteAddIP ..."). Commas inside the quotes are kept.
//
// Threading contract: user-interface thread (the connect handler and the address-book list).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "remote/studiolink/link_host.h"

namespace vorna {

// <App>/IPList.txt.
std::string address_book_path();

// The entries of the file in their order; a missing file gives none. Lines with fewer than four
// fields are skipped.
std::vector<AddressBookRow> read_address_book(const std::string& path);

// Adds the studio, or replaces every line of that name (exact comparison) with the given values.
void VornaRemoteAddIP(std::string_view name, std::string_view address, std::string_view port,
                      std::string_view password);

// Removes every entry of that name (address and port are not compared). The file is rewritten only
// when something was removed.
void address_book_remove(std::string_view name, std::string_view address, std::string_view port);

// The value line of one entry (without the closing CR LF).
std::string address_book_line(const AddressBookRow& row);

}  // namespace vorna
