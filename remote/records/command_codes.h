// Payload type bytes and command codes of the studio link, both directions, both programs.
#pragma once

#include <cstdint>

namespace vorna {

// First byte of a payload.
inline constexpr std::uint8_t CMD_COMMAND = 0xF8;  // command_message: 0xF8, code, parameters or a raw record
inline constexpr std::uint8_t CMD_LOGOUT = 0xED;   // client to server, alone
inline constexpr std::uint8_t CMD_ERROR_TEXT = 0xF4;  // server to client, text shown as an error, no password
inline constexpr std::uint8_t CMD_INFO_TEXT =
    0xF5;  // server to client, text shown as a confirmation, no password

// Separates the items of a list inside the parameters.
inline constexpr char list_separator = '\xFB';

// Command codes (the byte after 0xF8).
inline constexpr std::uint8_t CMD_KEEP_ALIVE = 0;
inline constexpr std::uint8_t CMD_ARTIST_DISTANCE = 4;
inline constexpr std::uint8_t CMD_SONG_PLAYED = 9;
inline constexpr std::uint8_t CMD_REMOTE_AUDIO = 15;
inline constexpr std::uint8_t CMD_REMOTE_AUDIO_PORT = 16;
inline constexpr std::uint8_t CMD_SONG_ANNOUNCEMENT_FLAG = 19;
inline constexpr std::uint8_t CMD_COVER_REQUEST = 20;
inline constexpr std::uint8_t CMD_FOLDER_LIST = 21;
inline constexpr std::uint8_t CMD_FOLDER_LIST_MORE = 22;
inline constexpr std::uint8_t CMD_FOLDER_LIST_END = 23;
inline constexpr std::uint8_t CMD_TAIL_LIST = 24;
inline constexpr std::uint8_t CMD_TAIL_LIST_MORE = 25;
inline constexpr std::uint8_t CMD_TAIL_LIST_END = 26;
inline constexpr std::uint8_t CMD_TAIL_RENAME = 27;
inline constexpr std::uint8_t CMD_TAIL_DELETE = 28;
inline constexpr std::uint8_t CMD_TAIL_OFFER = 29;
inline constexpr std::uint8_t CMD_TIME_ANNOUNCEMENT = 30;
inline constexpr std::uint8_t CMD_DATE_ANNOUNCEMENT = 31;
inline constexpr std::uint8_t CMD_RANDOM_FILE = 32;
inline constexpr std::uint8_t CMD_REMOTE_SEARCH = 201;
inline constexpr std::uint8_t CMD_REMOTE_SEARCH_MORE = 202;
inline constexpr std::uint8_t CMD_REMOTE_SEARCH_END = 203;
inline constexpr std::uint8_t CMD_SEND_FILE_NOW = 204;
inline constexpr std::uint8_t CMD_RECEIVE_FILE = 210;
inline constexpr std::uint8_t CMD_SONG_RECORD = 224;
inline constexpr std::uint8_t CMD_CONFIG_PACKAGE = 225;
inline constexpr std::uint8_t CMD_FILE_REQUEST = 226;
inline constexpr std::uint8_t CMD_FILE_OFFER = 227;
inline constexpr std::uint8_t CMD_MEDIA_DELETE = 228;
inline constexpr std::uint8_t CMD_MEDIA_REPLACED = 229;
inline constexpr std::uint8_t CMD_RANDOM_CATEGORY = 230;
inline constexpr std::uint8_t CMD_URL_ENTRY = 231;
inline constexpr std::uint8_t CMD_FILE_AVAILABLE = 232;
inline constexpr std::uint8_t CMD_LOGIN = 233;
inline constexpr std::uint8_t CMD_TAG = 234;
inline constexpr std::uint8_t CMD_CONFIG_PACKAGE_SPOT = 235;
inline constexpr std::uint8_t CMD_LOGIN_SPOT = 236;
inline constexpr std::uint8_t CMD_ELEMENT = 237;
inline constexpr std::uint8_t CMD_ALREADY_PRESENT = 254;
inline constexpr std::uint8_t CMD_CUSTOMER_NAME = 255;

// Sizes of the raw records that travel whole after their code.
inline constexpr std::uint16_t play_record_size = 24;
inline constexpr std::uint16_t playout_element_size = 972;
inline constexpr std::uint16_t song_record_size = 1036;
inline constexpr std::uint16_t random_category_record_size = 1208;
inline constexpr std::uint16_t url_entry_size = 1620;
inline constexpr std::uint16_t tag_trailer_size = 879;

}  // namespace vorna
