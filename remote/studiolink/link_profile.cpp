// The two programs' link data.
#include "remote/studiolink/link_profile.h"

#include <initializer_list>

#include "remote/records/command_codes.h"

namespace vorna {

namespace {

// Builds the constant link data of the main program and the spot program, so that the same link
// code can serve both. Each make function fills one LinkProfile, and codes() turns a list of
// command codes into a set with one bit for each byte value. The public getters build their object
// on the first call and return a reference to that same object afterwards. The spot profile also
// points to the raw record table, which is built the same way.
std::bitset<256> codes(std::initializer_list<std::uint8_t> list) {
    std::bitset<256> set;
    // A byte is at most 255, so it always fits the 256 bits; a code listed twice sets the same bit
    // again.
    for (const std::uint8_t c : list) set.set(c);
    return set;
}

LinkProfile make_main_profile() {
    LinkProfile p;
    p.program = "VornaStudioRemote";
    p.options.accept_a3 = true;
    // The login code comes first and the package code second; install_link_commands later passes
    // the package code to the file transfers.
    p.panel = PanelOptions{CMD_LOGIN, CMD_CONFIG_PACKAGE};
    // The main program's parts send and receive what they own: the link restricts neither.
    p.sent.set();
    p.song_archive_files = true;
    return p;
}

LinkProfile make_spot_profile() {
    LinkProfile p;
    p.program = "VornaSpotRemote";
    // "&&&&" only; the studio's slot 31 data are a frame on every read, and the reader never closes it.
    p.options.accept_a3 = false;
    p.options.split_slot31_every_event = true;
    // The options keep only a pointer. The table is a function's static object, so it is built
    // before this line goes on and the pointer stays valid after the profile is returned.
    p.options.records = &spot_records_from_studio();
    p.options.received = codes({CMD_REMOTE_AUDIO_PORT,
                                CMD_COVER_REQUEST,
                                CMD_FOLDER_LIST,
                                CMD_FOLDER_LIST_MORE,
                                CMD_FOLDER_LIST_END,
                                CMD_TAIL_LIST,
                                CMD_TAIL_LIST_MORE,
                                CMD_TAIL_LIST_END,
                                CMD_REMOTE_SEARCH,
                                CMD_REMOTE_SEARCH_MORE,
                                CMD_REMOTE_SEARCH_END,
                                CMD_SEND_FILE_NOW,
                                CMD_RECEIVE_FILE,
                                CMD_FILE_REQUEST,
                                CMD_CONFIG_PACKAGE_SPOT,
                                CMD_MEDIA_DELETE,
                                CMD_FILE_AVAILABLE,
                                CMD_LOGIN_SPOT,
                                CMD_ELEMENT,
                                CMD_ALREADY_PRESENT});
    // Both codes also stand in the received and sent lists; a change to either must be made in all
    // three places.
    p.panel = PanelOptions{CMD_LOGIN_SPOT, CMD_CONFIG_PACKAGE_SPOT};
    // The remote search and the remote folders are the windows both programs share (StudioLink).
    p.sent = codes({CMD_KEEP_ALIVE,        CMD_REMOTE_AUDIO,  CMD_COVER_REQUEST,
                    CMD_FOLDER_LIST,       CMD_TAIL_LIST,     CMD_TAIL_RENAME,
                    CMD_TAIL_DELETE,       CMD_TAIL_OFFER,    CMD_TIME_ANNOUNCEMENT,
                    CMD_DATE_ANNOUNCEMENT, CMD_REMOTE_SEARCH, CMD_RECEIVE_FILE,
                    CMD_FILE_REQUEST,      CMD_FILE_OFFER,    CMD_MEDIA_DELETE,
                    CMD_MEDIA_REPLACED,    CMD_TAG,           CMD_CONFIG_PACKAGE_SPOT,
                    CMD_LOGIN_SPOT,        CMD_ELEMENT,       CMD_CUSTOMER_NAME});
    p.song_archive_files = false;
    return p;
}

}  // namespace

const LinkProfile& main_link_profile() {
    // C++ initialises a local static once even if several threads arrive together, which lets any
    // thread call this first.
    static const LinkProfile profile = make_main_profile();
    return profile;
}

const LinkProfile& spot_link_profile() {
    static const LinkProfile profile = make_spot_profile();
    return profile;
}

const RawRecordTable& spot_records_from_studio() {
    static const RawRecordTable table = [] {
        // The braces give every entry its default value, so only the code set below describes a
        // raw record.
        RawRecordTable t{};
        t[CMD_ELEMENT] = {playout_element_size, false};
        return t;
    }();
    return table;
}

}  // namespace vorna
