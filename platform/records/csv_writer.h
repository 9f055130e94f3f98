// The one CSV writer of the programs: rows of fields joined by a separator (";" by default), each
// field quoted when it holds the separator, a quote, a line break or a blank at either end (RFC 4180:
// quotes inside a quoted field are doubled), rows ended by CR LF, the whole file UTF-8 with a byte-order
// mark when asked, and written as one atomic replacement of the target.
//
//     CsvWriter csv;
//     csv.add_row({"Artist", "Title"});
//     csv.add_row({"Alpha", "One; Two"});
//     csv.save("/tmp/songs.csv");
//
// Threading contract: an object belongs to the thread that uses it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/errors.h"

namespace vorna {

struct CsvOptions {
    char separator = ';';
    bool byte_order_mark = true;  // EF BB BF before the first row
};

// One field as it stands in the file.
std::string csv_field(std::string_view text, char separator = ';');

class CsvWriter {
public:
    explicit CsvWriter(CsvOptions options = {});

    // The fields are UTF-8 (callers convert code-page texts first).
    void add_row(const std::vector<std::string>& fields);
    const std::string& text() const { return text_; }

    // Replaces the file with the rows written so far; false (with the error) when it could not be
    // written, the old file then left as it was.
    bool save(const std::string& path, ErrorInfo* error = nullptr) const;

private:
    CsvOptions options_;
    std::string text_;
};

}  // namespace vorna
