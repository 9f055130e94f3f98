// Fixture spot data files for the simulator's package.
#include "tools/studiosim/spot_package.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "remote/records/spot_records.h"

namespace vorna::studiosim {

namespace {

const std::string kVersion("\xC3\xF5\x0C\x41", 4);  // 8.81f

template <class T>
void append_record(std::string& out, const T& record) {
    out.append(reinterpret_cast<const char*>(&record), sizeof record);
}

template <std::size_t N>
void set_text(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

std::string customer_name(int c) {
    char name[32];
    std::snprintf(name, sizeof name, "Customer %02d", c);
    return name;
}

}  // namespace

std::map<std::string, std::string> spot_package_files(int customers, int breaks, int spots) {
    std::map<std::string, std::string> files;
    std::string c = kVersion;
    auto record = std::make_unique<customer_record>();
    std::memset(record.get(), 0, sizeof *record);
    append_record(c, *record);  // record 0 is never a customer
    for (int i = 1; i <= customers; ++i) {
        std::memset(record.get(), 0, sizeof *record);
        const std::string name = customer_name(i);
        set_text(record->name, name);
        set_text(record->genre, "Retail");
        record->creation_date = 46000;
        playout_element& own = record->slots[0];
        own.kind = 6;
        set_text(own.file_name, name);
        set_text(own.title, name);
        own.object_id = 1000 * i;
        for (int n = 1; n <= spots && n <= 39; ++n) {
            playout_element& e = record->slots[n];
            e.kind = 4;
            set_text(e.file_name, "spot_" + std::to_string(i) + "_" + std::to_string(n) + ".mp3");
            set_text(e.title, name + " spot " + std::to_string(n));
            e.object_id = 1000 * i + n;
            e.customer_index = i;
        }
        append_record(c, *record);
    }
    files["Sequences/Customers.dat"] = std::move(c);

    std::string s = kVersion;
    auto band = std::make_unique<sequence_record>();
    for (int b = 0; b < breaks; ++b) {
        std::memset(band.get(), 0, sizeof *band);
        band->time_of_day = 6 * 3600 + b * 1800;
        band->maximum_duration = 180;
        for (int n = 1; n <= 3 && customers > 0; ++n) {
            const int customer = (b + n - 1) % customers + 1;
            playout_element& e = band->slots[n];
            e.kind = 6;
            set_text(e.file_name, customer_name(customer));
            set_text(e.title, customer_name(customer));
            e.customer_index = customer;
        }
        append_record(s, *band);
    }
    files["Sequences/Sequences.dat"] = std::move(s);
    files["Sequences/Banners.dat"] = kVersion + std::string(1001 * sizeof(playout_element), '\0');

    std::string h = kVersion;
    const std::int32_t holidays[16] = {37987, 38346};  // 1 Jan, 25 Dec 2004
    h.append(reinterpret_cast<const char*>(holidays), sizeof holidays);
    files["Holidays.cfg"] = std::move(h);
    return files;
}

}  // namespace vorna::studiosim
