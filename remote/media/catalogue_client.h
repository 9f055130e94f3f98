// The music-catalogue client: a song's tracks found in the catalogue's web API (album, year, ISRC,
// duration, cover address, other artists), the record label of an album, and a cover picture fetched
// into the cover folder.
//
// The client uses the client-credentials grant: a token is asked of the accounts service with the
// client id and secret, reused for up to 3,599,999 ms and then replaced before the next search. A
// 429 answer with "retry-after: n" blocks every request for n seconds. Every address is a setting
// (CatalogueSettings), so tests point the client at a loopback server.
//
// Safety: the client id, the secret and the token are never written to a log (every line the client
// writes has them blanked out); every request has a connect and a total time limit, and an answer
// longer than its limit is refused. A cover is written to a temporary file beside its target, checked
// to be a picture, squared and only then renamed onto the target, so a failed or wrong download
// never damages a cover already there.
//
// Threading contract: the search, label and cover members may run on any thread, also on several at
// once (the tag tab's lookup worker and the cover lookup worker): the token and the block time are
// kept under the client's own mutex, which is never held during a request. The client touches no
// table of the program: it works on the copies of songs it is given and returns what it found; the
// caller stores that on the user-interface thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/records/song_record.h"

namespace vorna {

// One track found in the catalogue (texts in the ANSI code page, zero-padded).
struct catalogue_result {
    char album_id[128];
    char artist[128];  // the first artist of the track
    char title[128];
    char album[128];
    char year[4];  // the first four characters of the album's release date
    float duration_seconds;
    char cover_address[128];  // the album's first picture
    char other_artists[128];  // the second and later artists, joined by ","
    char isrc[12];
};

struct CatalogueSettings {
    std::string accounts_address = "https://accounts.spotify.com";  // POST <this>/api/token
    std::string api_address = "https://api.spotify.com";            // GET <this>/v1/search, /v1/albums/<id>
    std::string client_id;                                          // 32 lowercase hexadecimal characters
    std::string client_secret;  // the same; sent only to the token request
    std::string user_agent;     // "VORNAREMOTE/<version>"
    std::string market;         // the user's two-letter country code
    long connect_timeout_ms = 15000;
    long total_timeout_ms = 30000;              // every request, the picture included
    std::int64_t max_answer_bytes = 4 << 20;    // token, search and album answers
    std::int64_t max_picture_bytes = 20 << 20;  // a cover picture
};

// The clocks the client counts with; tests set them.
class CatalogueClock {
public:
    virtual ~CatalogueClock() = default;
    // The millisecond tick count (monotonic) of the token's age.
    virtual std::uint64_t tick_ms() const;
    // Whole seconds of the program's clock, for the block of a 429 answer.
    virtual std::int64_t now_seconds() const;
};

// What the client shows the operator (interactive searches only): a message titled "Spotify".
using CatalogueNotice = std::function<void(const std::string& title, const std::string& text)>;

struct CatalogueSearch {
    // The number of tracks found (> 0), 0 when none was found or none was asked for, -1 after a
    // failure or while the client is blocked.
    int count = 0;
    std::vector<catalogue_result> results;  // as many as were asked for; the first `count` filled
    bool unknown_track = false;             // the catalogue has no such track: the song's ISRC becomes "-"
};

struct CatalogueCover {
    bool written = false;
    std::string target;     // the local path of the cover written
    std::string file_name;  // its name in the cover folder, "<artist> - <title>.jpg"
};

class CatalogueClient {
public:
    CatalogueClient(CatalogueSettings settings, const LanguageTexts& texts, CatalogueNotice notice = {},
                    const CatalogueClock* clock = nullptr);

    // spotify_search: up to `wanted` tracks of the song (nullptr: only the token is made ready).
    CatalogueSearch spotify_search(const song_record* song, int wanted, bool interactive);

    // spotify_label: "<label> <copyrights[0].text>" of the album, "" when the id is empty or "null",
    // or when the request failed (logged).
    std::string spotify_label(const std::string& album_id, const song_record& song);

    // spotify_cover: the picture at address as the song's cover "<cover folder><artist> - <title>.jpg";
    // cover_folder is the local folder (ending "/"), cover_size_text the studio's cover size. Written
    // only when the download completed, is a picture and was squared to the cover size.
    CatalogueCover spotify_cover(const std::string& address, const song_record& song,
                                 const std::string& cover_folder, std::string_view cover_size_text,
                                 std::int64_t stream_handle);

    // What a log line of the client looks like: the id, the secret and the token blanked out.
    std::string without_secrets(std::string text) const;

    // The token and the second before which nothing is asked (for tests and the log).
    bool has_token() const;
    std::int64_t blocked_until() const;

private:
    struct TokenAnswer {
        bool failed = false;
        std::string token;
    };
    TokenAnswer fetch_token(bool interactive);
    std::string current_token() const;
    void notify(bool interactive, const std::string& text) const;
    void log(std::string_view text) const;       // the catalogue log
    void log_main(std::string_view text) const;  // the main log

    CatalogueSettings settings_;
    const LanguageTexts& texts_;
    CatalogueNotice notice_;
    CatalogueClock own_clock_;
    const CatalogueClock& clock_;

    mutable std::mutex mutex_;  // the three below
    std::string token_;
    std::uint64_t token_time_ = 0;
    std::int64_t blocked_until_ = 0;
};

// The artist and title as the search asks for them: lower case, cut before the first of the
// featuring, versus and list markers (the artist also at " x ", " & ", "," and "("), trimmed.
std::string catalogue_query_artist(std::string_view artist);
std::string catalogue_query_title(std::string_view title);

// urlEncode: the text's URL encoding after mode 1 turned it into UTF-8 or mode 2 into 7-bit ASCII
// (other modes take it as it is); text receives the converted text.
std::string url_encode(std::string& text, int mode);

// The square size of a lookup's cover from the studio's cover-size text: the digits before the first
// "x" or ":", else its first four characters; below 128 or above 1920 it is 320.
int lookup_cover_size(std::string_view cover_size_text);

// Whether the file holds a picture (by its content, not its name).
bool file_is_picture(const std::string& path);

// Downloads the picture at address onto target (a local path) as a cover of the cover size: into a
// temporary file beside it first, which replaces the target only when it is whole, is a picture and
// was squared (a picture that cannot be squared is kept as it came). False with error set otherwise;
// the target is then as it was.
bool fetch_cover_picture(const std::string& address, const std::string& target,
                         std::string_view cover_size_text, const CatalogueSettings& settings,
                         long connect_timeout_ms, std::string& error);

}  // namespace vorna
