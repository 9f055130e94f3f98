// Records of the spot data files both programs read: customers, commercial breaks (sequences) and
// liner sets, each carrying whole playout elements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "remote/records/element_record.h"

namespace vorna {

inline constexpr int kRecordElementSlots = 41;  // slot 0 own/band element, 1..39 spots, 40 never used

#pragma pack(push, 1)

// One customer (40,524 bytes).
struct customer_record {
    char name[128];     // +0 empty = free record
    char genre[30];     // +128
    char email[128];    // +158
    char address[124];  // +286
    std::uint8_t padding_410[2];
    std::int32_t customer_mask;                  // +412
    char fiscal_data[120];                       // +416
    double creation_date;                        // +536
    char notes[128];                             // +544
    playout_element slots[kRecordElementSlots];  // +672
};

// One commercial break (39,880 bytes).
struct sequence_record {
    std::int32_t time_of_day;   // +0 seconds 1..86399; 0 = free record
    std::uint8_t liner_set;     // +4 1..20; 0 none
    std::uint8_t forcing_bits;  // +5
    std::uint8_t padding_6[2];
    std::int32_t second_time;  // +8
    std::uint8_t rotation;     // +12
    std::uint8_t processed;    // +13
    std::uint8_t integrity;    // +14
    std::uint8_t padding_15;
    float expected_duration;  // +16
    float maximum_duration;   // +20
    std::uint8_t disabled;    // +24
    std::uint8_t padding_25[3];
    playout_element slots[kRecordElementSlots];  // +28; slot 0 the band
};

// One liner set (3952 bytes): elements 1..3 are the liners, 0 is not used.
struct liner_set {
    char name[64];
    playout_element elements[4];
};

#pragma pack(pop)

static_assert(sizeof(customer_record) == 40524);
static_assert(offsetof(customer_record, genre) == 128 && offsetof(customer_record, email) == 158 &&
              offsetof(customer_record, address) == 286 && offsetof(customer_record, customer_mask) == 412 &&
              offsetof(customer_record, fiscal_data) == 416 &&
              offsetof(customer_record, creation_date) == 536 && offsetof(customer_record, notes) == 544 &&
              offsetof(customer_record, slots) == 672);
static_assert(sizeof(sequence_record) == 39880);
static_assert(offsetof(sequence_record, liner_set) == 4 && offsetof(sequence_record, forcing_bits) == 5 &&
              offsetof(sequence_record, second_time) == 8 && offsetof(sequence_record, rotation) == 12 &&
              offsetof(sequence_record, processed) == 13 && offsetof(sequence_record, integrity) == 14 &&
              offsetof(sequence_record, expected_duration) == 16 &&
              offsetof(sequence_record, maximum_duration) == 20 &&
              offsetof(sequence_record, disabled) == 24 && offsetof(sequence_record, slots) == 28);
// The break's band texts and colour as the main program reads them.
static_assert(offsetof(sequence_record, slots) + offsetof(playout_element, element_properties) +
                  offsetof(element_properties, log_title) ==
              393);
static_assert(offsetof(sequence_record, slots) + offsetof(playout_element, element_properties) +
                  offsetof(element_properties, log_comment) ==
              425);
static_assert(offsetof(sequence_record, slots) + offsetof(playout_element, colour) == 992);
static_assert(sizeof(liner_set) == 3952 && offsetof(liner_set, elements) == 64);
static_assert(std::is_trivially_copyable_v<customer_record> &&
              std::is_trivially_copyable_v<sequence_record> && std::is_trivially_copyable_v<liner_set>);

}  // namespace vorna
