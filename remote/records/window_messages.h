// The window messages WM_APP+n of the programs' main windows, by name: who posts each and what its
// wParam and lParam carry is said where it is posted and where the message procedure handles it.
// Every program-level number is defined here and nowhere else; the sockets kit's own event
// (WM_APP_SOCKET_EVENT, +119) is the platform's (platform/core/messages.h).
#pragma once

#include <cstdint>

#include "platform/core/messages.h"

namespace vorna {

inline constexpr std::uint32_t WM_APP_BASS_SYNC = WM_APP + 1;          // channel, sync code
inline constexpr std::uint32_t WM_APP_VOICE_TRACK_CUE = WM_APP + 5;    // as posted by the mixer sync
inline constexpr std::uint32_t WM_APP_FADE_CHANNEL = WM_APP + 6;       // -, channel
inline constexpr std::uint32_t WM_APP_OVERLAY_CUE = WM_APP + 7;        // as posted by the midstream sync
inline constexpr std::uint32_t WM_APP_STREAM_ENDED = WM_APP + 10;      // end or free sync of a stream
inline constexpr std::uint32_t WM_APP_COVER_READY = WM_APP + 13;       // -, text: picture path
inline constexpr std::uint32_t WM_APP_EXTERN_47 = WM_APP + 47;         // from other processes
inline constexpr std::uint32_t WM_APP_FILE_RECEIVED = WM_APP + 55;     // slot, bytes received
inline constexpr std::uint32_t WM_APP_FILE_SENT = WM_APP + 56;         // slot, bytes sent (0 or less: failed)
inline constexpr std::uint32_t WM_APP_EXTERN_62 = WM_APP + 62;         // from other processes
inline constexpr std::uint32_t WM_APP_STREAM_TITLE = WM_APP + 66;      // channel, text: title
inline constexpr std::uint32_t WM_APP_SHOW_INFO = WM_APP + 77;         // text pair: title, message
inline constexpr std::uint32_t WM_APP_SHOW_ERROR = WM_APP + 78;        // text pair: title, message
inline constexpr std::uint32_t WM_APP_SEQUENCE_USED = WM_APP + 81;     // a break became an event element
inline constexpr std::uint32_t WM_APP_EXTERN_90 = WM_APP + 90;         // from other processes
inline constexpr std::uint32_t WM_APP_WASAPI_NOTIFY = WM_APP + 95;     // notification, device
inline constexpr std::uint32_t WM_APP_SONG_THREAD_DONE = WM_APP + 96;  // as posted by the import
inline constexpr std::uint32_t WM_APP_LIST_COMMAND = WM_APP + 97;      // list, command (-1: the menu)
inline constexpr std::uint32_t WM_APP_CONTROL_ACTION = WM_APP + 99;    // control handle or menu code
inline constexpr std::uint32_t WM_APP_BROWSER_HOST = WM_APP + 100;     // the web-view host's notice
inline constexpr std::uint32_t WM_APP_QUIT_REQUEST = WM_APP + 101;     // close code
inline constexpr std::uint32_t WM_APP_PROGRESS_TEXT = WM_APP + 104;    // text pair: title, message
inline constexpr std::uint32_t WM_APP_PROGRESS_END = WM_APP + 105;
inline constexpr std::uint32_t WM_APP_VIDEO_SYNC_CHANGED = WM_APP + 107;
inline constexpr std::uint32_t WM_APP_WAVEFORM_READY = WM_APP + 109;     // channel, bitmap
inline constexpr std::uint32_t WM_APP_WAVEFORM_ERROR = WM_APP + 110;     // -, error code
inline constexpr std::uint32_t WM_APP_MIDSTREAM_CLICK = WM_APP + 112;    // entry, mouse button
inline constexpr std::uint32_t WM_APP_PROGRESS_LABEL = WM_APP + 113;     // text
inline constexpr std::uint32_t WM_APP_PROGRESS_VALUE = WM_APP + 114;     // value, maximum (0 or less: kept)
inline constexpr std::uint32_t WM_APP_RELEASE_KEYS = WM_APP + 121;       // virtual key, virtual key
inline constexpr std::uint32_t WM_APP_STALL_LOG = WM_APP + 126;          // handle, state
inline constexpr std::uint32_t WM_APP_ENABLE_CONTROL = WM_APP + 127;     // control handle, truth value
inline constexpr std::uint32_t WM_APP_STREAM_META = WM_APP + 128;        // channel, URL entry
inline constexpr std::uint32_t WM_APP_TRANSFER_PROGRESS = WM_APP + 131;  // 0, slot
inline constexpr std::uint32_t WM_APP_TRANSFER_START = WM_APP + 132;     // transfer length, slot
inline constexpr std::uint32_t WM_APP_PODCAST_START = WM_APP + 138;
inline constexpr std::uint32_t WM_APP_PODCAST_DONE = WM_APP + 139;
inline constexpr std::uint32_t WM_APP_CONNECT_TOGGLE = WM_APP + 170;
inline constexpr std::uint32_t WM_APP_CUSTOMER_ITEMS_COMMAND = WM_APP + 177;  // mode (spot program)
inline constexpr std::uint32_t WM_APP_LOOKUP_DONE = WM_APP + 194;             // button index
inline constexpr std::uint32_t WM_APP_PLAYLIST_FILES_MENU = WM_APP + 195;     // row
inline constexpr std::uint32_t WM_APP_APPLY_LOOKUP_FIELDS = WM_APP + 201;
inline constexpr std::uint32_t WM_APP_SONG_ANNOUNCEMENT_CLICK = WM_APP + 219;
inline constexpr std::uint32_t WM_APP_COMPOSERS_DONE = WM_APP + 222;  // song, count (-1: failed)
inline constexpr std::uint32_t WM_APP_LIVE_LIST_CLEARED = WM_APP + 226;
inline constexpr std::uint32_t WM_APP_LIVE_LIST_DELETED = WM_APP + 227;  // text: group file, answer
inline constexpr std::uint32_t WM_APP_DIALOG_ACTIVATED = WM_APP + 231;   // value
inline constexpr std::uint32_t WM_APP_SPEECH_DONE = WM_APP + 235;        // end of a speech request
inline constexpr std::uint32_t WM_APP_VIDEO_WAKEUP = WM_APP + 3000;      // the video player's wake-up

}  // namespace vorna
