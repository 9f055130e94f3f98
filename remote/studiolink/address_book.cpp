// The studio address book: reading, adding or replacing, and removing entries of IPList.txt.
#include "remote/studiolink/address_book.h"

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "remote/studiolink/link_files.h"

namespace vorna {

namespace {

// Keeps the studio address book as a text file that is read whole, changed in memory and written
// back whole. Adding and removing both go through read_address_book and end in write_book, so
// lines the reader skips disappear at the next rewrite. A failed write is thrown here and caught
// by the public add and remove functions, which log it and return normally, so callers get no sign
// of failure.
void write_book(const std::string& path, const std::vector<AddressBookRow>& rows) {
    std::string text;
    for (const auto& r : rows) text += address_book_line(r) + "\r\n";
    // The book holds each studio's password: only the user may read it.
    if (!replace_file_text(path, text, FileAccess::owner_only))
        throw Error(75, "Path/File access error " + path);
}

bool holds_quote(std::string_view t) { return t.find('"') != std::string_view::npos; }

}  // namespace

std::string address_book_path() { return app_path("IPList.txt"); }

// The values go in unescaped, so they must already be free of double quotes; VornaRemoteAddIP
// checks this before it builds a row.
std::string address_book_line(const AddressBookRow& row) {
    return "\"" + row.name + "\",\"" + row.address + "\",\"" + row.port + "\",\"" + row.password + "\"";
}

std::vector<AddressBookRow> read_address_book(const std::string& path) {
    std::vector<AddressBookRow> rows;
    for (const std::string& line : text_file_lines(path)) {
        const auto f = value_line_fields(line);
        // Fields after the fourth are ignored, so a line with five still gives a row, while one
        // with three gives none.
        if (f.size() < 4) continue;
        rows.push_back(AddressBookRow{f[0], f[1], f[2], f[3]});
    }
    return rows;
}

void VornaRemoteAddIP(std::string_view name, std::string_view address, std::string_view port,
                      std::string_view password) {
    try {
        // Tested before the file is read, so a refused entry leaves the book untouched.
        if (holds_quote(name) || holds_quote(address) || holds_quote(port) || holds_quote(password))
            throw Error(5, "A studio entry cannot hold a double quote");
        const std::string path = address_book_path();
        std::vector<AddressBookRow> rows = read_address_book(path);
        const AddressBookRow entry{std::string(name), std::string(address), std::string(port),
                                   std::string(password)};
        bool found = false;
        // The loop runs on after a match, so that duplicates of a name all receive the new values;
        // they are not merged into one line.
        for (auto& r : rows) {
            if (r.name == name) {
                r = entry;
                found = true;
            }
        }
        if (!found) rows.push_back(entry);
        write_book(path, rows);
    } catch (...) {
        write_debug_log("Error on VornaRemoteAddIP " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

void address_book_remove(std::string_view name, std::string_view /*address*/, std::string_view /*port*/) {
    try {
        const std::string path = address_book_path();
        std::vector<AddressBookRow> rows = read_address_book(path);
        const auto before = rows.size();
        // Names are compared exactly, including case, and duplicates go together. The size
        // comparison below then shows whether the file needs writing.
        std::erase_if(rows, [&](const AddressBookRow& r) { return r.name == name; });
        if (rows.size() != before) write_book(path, rows);
    } catch (...) {
        write_debug_log("Error on address_book_remove " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

}  // namespace vorna
