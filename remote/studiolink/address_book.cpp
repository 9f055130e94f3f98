// The studio address book: reading, adding or replacing, and removing entries of IPList.txt.
#include "remote/studiolink/address_book.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/record_file.h"

namespace vorna {

namespace {

std::string trimmed(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return std::string(t);
}

// The fields of one value line: a field in double quotes is the text between them; another runs to
// the next comma and is trimmed.
std::vector<std::string> line_fields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::string value;
        if (i < line.size() && line[i] == '"') {
            const auto close = line.find('"', i + 1);
            value = std::string(
                line.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
            i = close == std::string_view::npos ? line.size() : close + 1;
            const auto comma = line.find(',', i);
            i = comma == std::string_view::npos ? line.size() : comma;
        } else {
            const auto comma = line.find(',', i);
            value =
                trimmed(line.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i));
            i = comma == std::string_view::npos ? line.size() : comma;
        }
        fields.push_back(std::move(value));
        if (i >= line.size()) break;
        ++i;  // the comma
    }
    return fields;
}

std::string read_all(const std::string& path, bool& exists) {
    std::ifstream in(path, std::ios::binary);
    exists = static_cast<bool>(in);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_book(const std::string& path, const std::vector<AddressBookRow>& rows) {
    std::string text;
    for (const auto& r : rows) text += address_book_line(r) + "\r\n";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (!write_file_atomic(path, std::span<const std::uint8_t>(bytes, text.size())))
        throw Error(75, "Path/File access error " + path);
}

bool holds_quote(std::string_view t) { return t.find('"') != std::string_view::npos; }

}  // namespace

std::string address_book_path() { return app_path("IPList.txt"); }

std::string address_book_line(const AddressBookRow& row) {
    return "\"" + row.name + "\",\"" + row.address + "\",\"" + row.port + "\",\"" + row.password + "\"";
}

std::vector<AddressBookRow> read_address_book(const std::string& path) {
    std::vector<AddressBookRow> rows;
    bool exists = false;
    const std::string text = read_all(path, exists);
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (trimmed(line).empty()) continue;
        const auto f = line_fields(line);
        if (f.size() < 4) continue;
        rows.push_back(AddressBookRow{f[0], f[1], f[2], f[3]});
    }
    return rows;
}

void VornaRemoteAddIP(std::string_view name, std::string_view address, std::string_view port,
                      std::string_view password) {
    try {
        if (holds_quote(name) || holds_quote(address) || holds_quote(port) || holds_quote(password))
            throw Error(5, "A studio entry cannot hold a double quote");
        const std::string path = address_book_path();
        std::vector<AddressBookRow> rows = read_address_book(path);
        const AddressBookRow entry{std::string(name), std::string(address), std::string(port),
                                   std::string(password)};
        bool found = false;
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
        std::erase_if(rows, [&](const AddressBookRow& r) { return r.name == name; });
        if (rows.size() != before) write_book(path, rows);
    } catch (...) {
        write_debug_log("Error on address_book_remove " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

}  // namespace vorna
