// Fixture spot data files for the simulator's package.
#include "tools/studiosim/spot_package.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/text/fixed_field.h"
#include "remote/records/spot_records.h"
#include "tools/studiosim/demo_package.h"

namespace vorna::studiosim {

namespace {

const std::string kVersion("\xC3\xF5\x0C\x41", 4);  // 8.81f
constexpr std::uint8_t kRandomFileRequest = 6;      // an item that draws one of a customer's spots

// Writes the object's bytes as they lie in memory, so the struct layout is the file format. T must
// be trivially copyable, and callers zero the record first so that unused bytes come out as zeros.
template <class T>
void append_record(std::string& out, const T& record) {
    out.append(reinterpret_cast<const char*>(&record), sizeof record);
}

// The slot 0 items and the items in the breaks refer to a customer by this text, so all of them
// must build it here. 1 gives "Customer 01", 100 gives "Customer 100".
std::string customer_name(int c) {
    char name[32];
    std::snprintf(name, sizeof name, "Customer %02d", c);
    return name;
}

// Each customer in a trade of its own: the placement keeps two spots of one trade out of a break.
const char* trade_of(int c) {
    static const char* const kTrades[] = {"Retail", "Food",   "Cars",   "Travel", "Banking", "Fashion",
                                          "Home",   "Health", "Sports", "Media",  "Garden",  "Music"};
    // Customers count from 1. Customer 13 gets "Retail" again, so trades are distinct only up to
    // 12 customers.
    return kTrades[(c - 1) % 12];
}

const char* band_of(std::int32_t time_of_day) {
    // Times are seconds since midnight and the upper bounds are exclusive: 36000 (10:00) is
    // already "Midday".
    if (time_of_day < 10 * 3600) return "Morning";
    if (time_of_day < 14 * 3600) return "Midday";
    return "Afternoon";
}

// A report template: the customer's data at the top, the report below.
std::string report_template(const char* heading, const char* report) {
    // Both arguments go in as raw RTF, so a brace or backslash in them acts as markup. The brace
    // opened here is closed by the last line.
    return std::string("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs22\r\n") +
           "{\\b\\fs32 " + heading + "}\\par\r\n" +
           "%date%\\par\\par\r\n"
           "{\\b %name%}\\par\r\n"
           "%address%\\par\r\n"
           "%fiscaldata%\\par\r\n"
           "%genre% - %email%\\par\r\n"
           "%notes%\\par\\par\r\n" +
           report + "\\par\r\n}\r\n";
}

}  // namespace

std::string spot_file_name(int customer, int spot) {
    return "spot_" + std::to_string(customer) + "_" + std::to_string(spot) + ".mp3";
}

// Worked out from the numbers alone, so the customer file and the breaks agree without sharing
// data: customer 1, spot 1 gives 5 + 3 % 4 = 8 seconds, customer 2, spot 1 gives 5 + 4 % 4 = 5.
float spot_seconds(int customer, int spot) { return static_cast<float>(5 + (customer + 2 * spot) % 4); }

std::map<std::string, std::string> spot_package_files(int customers, int breaks, int spots) {
    std::map<std::string, std::string> files;
    std::string c = kVersion;
    auto record = std::make_unique<customer_record>();
    std::memset(record.get(), 0, sizeof *record);
    append_record(c, *record);  // record 0 is never a customer
    for (int i = 1; i <= customers; ++i) {
        // The one record is reused, so it is cleared each time; otherwise slots and text of the
        // previous customer would remain.
        std::memset(record.get(), 0, sizeof *record);
        const std::string name = customer_name(i);
        write_field(record->name, name);
        write_field(record->genre, trade_of(i));
        write_field(record->email, "customer" + std::to_string(i) + "@example.org");
        write_field(record->address, std::to_string(i) + " Harbour Street");
        write_field(record->notes, "Demo customer");
        record->creation_date = 46000;
        // Slot 0 holds the item that draws one of this customer's spots; the spots themselves
        // start at slot 1.
        playout_element& own = record->slots[0];
        own.kind = kRandomFileRequest;
        write_field(own.file_name, name);
        write_field(own.title, name);
        own.validity_rule = always_valid();
        own.object_id = 1000 * i;
        // Spots beyond 39 are dropped. The limit also keeps the ids apart: customer 3 has 3000 for
        // slot 0 and 3001 to 3039 at most for its spots.
        for (int n = 1; n <= spots && n <= 39; ++n) {
            playout_element& e = record->slots[n];
            e = demo_media_element("Spots\\", spot_file_name(i, n), spot_seconds(i, n));
            write_field(e.title, name + " spot " + std::to_string(n));
            write_field(e.label, trade_of(i));
            e.object_id = 1000 * i + n;
            e.customer_index = i;
        }
        // With the empty record 0 in front, a customer's position in the file equals its number,
        // the value that customer_index carries.
        append_record(c, *record);
    }
    files["Sequences/Customers.dat"] = std::move(c);

    std::string s = kVersion;
    auto band = std::make_unique<sequence_record>();
    const char* previous_band = "";
    for (int b = 0; b < breaks; ++b) {
        std::memset(band.get(), 0, sizeof *band);
        // Every half hour from 06:00: break 8 falls at 36000 (10:00, "Midday") and break 16 at
        // 50400 (14:00, "Afternoon").
        band->time_of_day = 6 * 3600 + b * 1800;
        band->maximum_duration = 180;
        const char* name = band_of(band->time_of_day);
        playout_element& head = band->slots[0];
        head.validity_rule = always_valid();
        write_field(head.element_properties.log_title, name);
        write_field(head.element_properties.log_comment, "Spots");
        // The first break of each band is framed by the liners.
        if (std::strcmp(name, previous_band) != 0) band->liner_set = 1;
        previous_band = name;
        for (int n = 1; n <= 3 && customers > 0; ++n) {
            // Moves on by one customer per break and wraps round: with 12 customers, break 0
            // carries 1, 2, 3 and break 11 carries 12, 1, 2. Fewer than three customers repeat
            // within a break. Without customers the loop does not run, which also avoids the
            // division by zero.
            const int customer = (b + n - 1) % customers + 1;
            playout_element& e = band->slots[n];
            e.kind = kRandomFileRequest;
            write_field(e.file_name, customer_name(customer));
            write_field(e.title, customer_name(customer));
            e.validity_rule = always_valid();
            e.customer_index = customer;
            // Which spot will be drawn is not known here, so the item takes the length of the
            // customer's first spot.
            e.duration = spot_seconds(customer, 1);
            e.break_index = -1;
        }
        append_record(s, *band);
    }
    files["Sequences/Sequences.dat"] = std::move(s);
    files["Sequences/Banners.dat"] = kVersion + std::string(1001 * sizeof(playout_element), '\0');
    files["Sequences/PrintItem.rtf"] = report_template("Schedule", "%schedule%");
    files["Sequences/LogItem.rtf"] = report_template("Aired spots", "%log%");
    files["VornaLiners.cfg"] = demo_liners_file();

    std::string h = kVersion;
    // The other 14 entries are zero, and all 16 are written, so the list has a fixed size of 64
    // bytes after the version.
    const std::int32_t holidays[16] = {37987, 38346};  // 1 Jan, 25 Dec 2004
    h.append(reinterpret_cast<const char*>(holidays), sizeof holidays);
    files["Holidays.cfg"] = std::move(h);
    return files;
}

}  // namespace vorna::studiosim
