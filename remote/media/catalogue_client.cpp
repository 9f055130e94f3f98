// The music-catalogue client: token, track search, album label and cover download.
#include "remote/media/catalogue_client.h"

#include <QImageReader>
#include <QString>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <regex>
#include <system_error>

#include "platform/core/log.h"
#include "platform/http/http_client.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/picture_helpers.h"

namespace vorna {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Age in milliseconds up to which a held token is reused. A token exactly 3599999 ms old still
// serves; at 3600000 ms the next search asks for a new one.
constexpr std::uint64_t kTokenLifeMs = 3599999;
constexpr long kAlbumConnectTimeoutMs = 5000;
constexpr long kPictureConnectTimeoutMs = 10000;

// The length stays the same, so a position found in the lowered text also holds in the original;
// cut_at and retry_after_of rely on it. The cast matters because std::tolower is undefined for
// negative char values.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The part of the lower-cased text before the first match, trimmed.
std::string cut_at(std::string_view text, const std::regex& pattern) {
    std::string t = lower(std::string(text));
    std::smatch m;
    if (std::regex_search(t, m, pattern)) t.resize(static_cast<std::size_t>(m.position(0)));
    return std::string(trim_blanks(t));
}

// A text member of the JSON at the pointer, "" when it is missing or not a text.
std::string text_at(const json& j, const char* pointer) {
    // The caller's pointer must start with "/", or its construction throws. The contains check
    // keeps at() from throwing on a missing member, and the is_string check does the same for get
    // on a null or a number.
    const json::json_pointer p(pointer);
    if (!j.contains(p)) return {};
    const json& v = j.at(p);
    return v.is_string() ? v.get<std::string>() : std::string();
}

std::string replace_all(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// The catalogue's UTF-8 text in the program's code page, cut into the field.
template <std::size_t N>
void store(char (&field)[N], const std::string& utf8) {
    write_field(field, utf8_to_ansi(utf8));
}

// The seconds of "retry-after:" in the answer's head; false when it has none.
bool retry_after_of(const std::string& head, std::int64_t& seconds) {
    const std::string l = lower(head);
    const std::size_t at = l.find("retry-after:");
    if (at == std::string::npos) return false;
    const std::size_t end = l.find('\r', at);
    // The 12 is the length of "retry-after:". The value is taken from that point to the end of its
    // line, or to the end of the head when no carriage return follows.
    const std::string number(trim_blanks(std::string_view(head).substr(
        at + 12, end == std::string::npos ? std::string::npos : end - at - 12)));
    seconds = 0;
    for (char c : number) {
        if (c < '0' || c > '9') break;
        // Capping at 604800 seconds (seven days) on every digit keeps a very long number from
        // overflowing and limits how long one answer can block the client.
        seconds = std::min<std::int64_t>(seconds * 10 + (c - '0'), 7 * 24 * 3600);
    }
    return true;
}

HttpOptions options_of(const CatalogueSettings& s, long connect_timeout_ms, std::int64_t max_bytes) {
    HttpOptions o;
    o.user_agent = s.user_agent;
    o.connect_timeout_ms = connect_timeout_ms;
    o.total_timeout_ms = s.total_timeout_ms;
    // Whole seconds derived from the total limit: 30000 ms gives 30. A limit under one second
    // would round down to 0, so 1 is the least.
    o.low_speed_timeout_s = std::max<long>(1, s.total_timeout_ms / 1000);
    o.max_body_bytes = max_bytes;
    return o;
}

// Percent-encodes each byte outside the unreserved set, so a space becomes %20 and a UTF-8 "é"
// becomes %C3%A9. The loop variable is unsigned, so that bytes from 0x80 up are valid for
// std::isalnum and index the hex table correctly.
std::string unreserved_encoding(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

// Steady time, so a change of the system clock neither ages a token early nor keeps it too long.
std::uint64_t CatalogueClock::tick_ms() const {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Counts from the steady clock's own starting point, not from a calendar date. A block time is
// therefore only comparable with values from the same clock and must not be saved for a later run.
std::int64_t CatalogueClock::now_seconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The earliest marker in the text decides, whatever its place in the pattern: "Queen & David
// Bowie" becomes "queen" and "Earth, Wind & Fire" becomes "earth". The pattern is built once, on
// the first call, and only read afterwards, so several threads can use it.
std::string catalogue_query_artist(std::string_view artist) {
    static const std::regex pattern(
        R"(( feat )|( feat.)|( ft )|( ft.)|( vs.)|( vs )|( w. )|( x )|( & )|(,)|(\())");
    return cut_at(artist, pattern);
}

// Unlike the artist, a title keeps " x ", " & " and commas, which are often part of its name.
// "Under Pressure (Live)" becomes "under pressure": the text is cut at the bracket, then the blank
// left before it is trimmed.
std::string catalogue_query_title(std::string_view title) {
    static const std::regex pattern(R"(( feat )|( feat.)|( ft )|( ft.)|( vs.)|( vs )|(\())");
    return cut_at(title, pattern);
}

// The argument is changed in place by modes 1 and 2, so a caller that still needs the original
// text must keep its own copy.
std::string url_encode(std::string& text, int mode) {
    if (mode == 1) text = EncodeUTF8(text);
    if (mode == 2) text = EncodeASCII(text);
    return unreserved_encoding(text);
}

// "500x500" gives 500, and "1920" without a separator gives 1920. "100x100" is below the range and
// an empty text yields 0, so both give 320. The cap at 100000 inside the loop prevents an overflow
// on long digit runs and still falls outside the range.
int lookup_cover_size(std::string_view text) {
    text = cut_at_zero(text);
    std::size_t end = text.find_first_of("x:");
    std::string_view digits = end == std::string_view::npos ? text.substr(0, 4) : text.substr(0, end);
    digits = trim_blanks(digits);
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') break;
        n = std::min(n * 10 + (c - '0'), 100000);
    }
    return n < 128 || n > 1920 ? 320 : n;
}

// The size is asked without decoding the pixels, so the check is cheap. A format that cannot tell
// its size this way counts as no picture.
bool file_is_picture(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    reader.setDecideFormatFromContent(true);
    return reader.canRead() && reader.size().isValid() && !reader.size().isEmpty();
}

bool fetch_cover_picture(const std::string& address, const std::string& target,
                         std::string_view cover_size_text, const CatalogueSettings& settings,
                         long connect_timeout_ms, std::string& error) {
    std::error_code ec;
    // The temporary file lies in the target's folder so that the final rename stays on one file
    // system. The clock count in its name keeps downloads running at the same time from sharing a
    // file.
    const std::string part = path_folder(target) + ".cover-" +
                             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                             ".part.jpg";
    const HttpResult r =
        http_download(address, part, options_of(settings, connect_timeout_ms, settings.max_picture_bytes));
    if (!r.success) {
        fs::remove(part, ec);
        error =
            "http.download - " + (r.error_text.empty() ? "status " + std::to_string(r.status) : r.error_text);
        return false;
    }
    if (!file_is_picture(part)) {
        fs::remove(part, ec);
        error = "the answer is not a picture - " + address;
        return false;
    }
    // A failure to square is only logged and the picture goes on to the rename. The size text is
    // first reduced to a plain number in range, so the helper gets "320" for an unusable setting.
    if (!fit_picture_to_cover_size(part, std::to_string(lookup_cover_size(cover_size_text))))
        write_debug_log("The cover could not be squared, kept as downloaded - " + target);
    fs::rename(part, target, ec);
    if (ec) {
        // The message must be built before the removal, because fs::remove overwrites ec with its
        // own outcome.
        error = target + " - " + ec.message();
        fs::remove(part, ec);
        return false;
    }
    return true;
}

// The texts and a clock passed in are held by reference and must outlive the client. Without a
// clock, clock_ refers to the client's own member, which is declared before it and so already
// exists here.
CatalogueClient::CatalogueClient(CatalogueSettings settings, const LanguageTexts& texts,
                                 CatalogueNotice notice, const CatalogueClock* clock)
    : settings_(std::move(settings)),
      texts_(texts),
      notice_(std::move(notice)),
      clock_(clock ? *clock : own_clock_) {}

// Takes the mutex through current_token, and the mutex is not recursive: log, log_main and notify
// must therefore not be called while it is held. Values shorter than four characters are skipped;
// an empty one would match at every position and the loop would not end. The search resumes after
// the four asterisks just written.
std::string CatalogueClient::without_secrets(std::string text) const {
    std::vector<std::string> secrets{settings_.client_id, settings_.client_secret, current_token()};
    for (const std::string& s : secrets) {
        if (s.size() < 4) continue;
        for (std::size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + 4))
            text.replace(at, s.size(), "****");
    }
    return text;
}

void CatalogueClient::log(std::string_view text) const {
    write_spotify_log(without_secrets(std::string(text)));
}

void CatalogueClient::log_main(std::string_view text) const {
    write_debug_log(without_secrets(std::string(text)));
}

// The notice runs on the thread that called the client, which may be a worker. An empty call-back
// is allowed and shows nothing.
void CatalogueClient::notify(bool interactive, const std::string& text) const {
    if (interactive && notice_) notice_("Spotify", without_secrets(text));
}

std::string CatalogueClient::current_token() const {
    std::lock_guard lock(mutex_);
    return token_;
}

// Says only that a token is held, not that it is still fresh; spotify_search checks the age.
bool CatalogueClient::has_token() const { return !current_token().empty(); }

std::int64_t CatalogueClient::blocked_until() const {
    std::lock_guard lock(mutex_);
    return blocked_until_;
}

// The answer starts as failed and is cleared only at the end, so each early return reports a
// failure with an empty token. Nothing is stored here: spotify_search puts the token under the
// mutex.
CatalogueClient::TokenAnswer CatalogueClient::fetch_token(bool interactive) {
    TokenAnswer answer;
    answer.failed = true;
    if (settings_.client_id.empty() || settings_.client_secret.empty()) {
        log("Error on spotify_search no client id or client secret in the settings");
        notify(interactive, texts_.text(1411));
        return answer;
    }
    HttpRequest request;
    request.method = "POST";
    request.url = settings_.accounts_address + "/api/token";
    request.headers = {"Content-Type: application/x-www-form-urlencoded"};
    // The body is form-encoded, so the id and secret are escaped to keep a "&" or "=" in them from
    // splitting the fields.
    request.body = "grant_type=client_credentials&client_id=" + unreserved_encoding(settings_.client_id) +
                   "&client_secret=" + unreserved_encoding(settings_.client_secret);
    const HttpResult r =
        http_send(request, options_of(settings_, settings_.connect_timeout_ms, settings_.max_answer_bytes));
    if (r.status == 0 || r.too_large) {
        log("Error on spotify_search http.HttpReq " + r.error_text);
        notify(interactive, texts_.text(1411));
        return answer;
    }
    if (r.status >= 400) {
        log("Error on spotify_ottienitoken respStatusCode=" + std::to_string(r.status) + " - " +
            r.error_text);
        notify(interactive, texts_.text(1411) + "\r\n" + std::to_string(r.status) + " - " + r.headers);
        return answer;
    }
    // With exceptions switched off, a broken answer comes back as a discarded value, which is no
    // object and so ends in the empty-token branch.
    const json j = json::parse(r.body, nullptr, false);
    const std::string token = j.is_object() ? text_at(j, "/access_token") : std::string();
    if (token.empty()) {
        log(std::string("Error on spotify_ottienitoken ") +
            (j.is_discarded() ? "the answer is not JSON" : "the answer has no access_token"));
        notify(interactive, texts_.text(1411));
        return answer;
    }
    answer.failed = false;
    answer.token = token;
    return answer;
}

// Runs in order: block check, token, request, answer. The results always hold `wanted` zeroed
// entries, also after a failure, so callers must go by count. A negative `wanted` is taken as 0.
CatalogueSearch CatalogueClient::spotify_search(const song_record* song, int wanted, bool interactive) {
    CatalogueSearch out;
    wanted = std::max(0, wanted);
    out.results.assign(static_cast<std::size_t>(wanted), catalogue_result{});
    const std::int64_t now = clock_.now_seconds();
    const std::int64_t blocked = blocked_until();
    // The block's last second still counts as blocked. With a block until 1120, a search at 1030
    // is refused with 90 seconds left, shown as 2 minutes after rounding; at 1121 requests go out
    // again.
    if (blocked > 0 && now <= blocked) {
        const std::int64_t n = blocked - now;
        log("Error on spotify_search ... waiting " + std::to_string(n) + " secs");
        notify(interactive, texts_.text(1562) + " " +
                                std::to_string(std::llround(static_cast<double>(n) / 60.0)) + " " +
                                texts_.text(55));
        out.count = -1;
        return out;
    }
    std::string token;
    bool token_stale = false;
    {
        // The lock covers only the look at the token, not the request that may follow. Two threads
        // that find it stale together may each fetch one, and the later store stays.
        std::lock_guard lock(mutex_);
        token_stale = token_.empty() || clock_.tick_ms() - token_time_ > kTokenLifeMs;
        if (token_stale) token_.clear();
        token = token_;
    }
    bool token_failed = false;
    if (token_stale) {
        const TokenAnswer t = fetch_token(interactive);
        token_failed = t.failed;
        token = t.token;
        if (!t.failed) {
            std::lock_guard lock(mutex_);
            token_ = t.token;
            token_time_ = clock_.tick_ms();
        }
    }
    // The count for a search that ends without tracks: -1 if the token could not be fetched, else
    // 0. A call without a song or with nothing wanted ends just below, having only readied the
    // token.
    const int step3 = token_failed ? -1 : 0;
    if (token.empty() || !song || wanted == 0) {
        out.count = step3;
        return out;
    }

    std::string artist = read_field(song->artist);
    std::string title = read_field(song->title);
    clean_file_name(artist);
    clean_file_name(title);
    artist = catalogue_query_artist(artist);
    title = catalogue_query_title(title);
    // The fields are in the program's code page and the web API expects UTF-8, so both are
    // converted before encoding. The result looks like track:"under pressure" artist:"queen".
    const std::string q = "track:\"" + ansi_to_utf8(title) + "\" artist:\"" + ansi_to_utf8(artist) + "\"";
    log("Spotify request " + artist + " - " + title);

    HttpRequest request;
    request.url = settings_.api_address + "/v1/search?q=" + unreserved_encoding(q) + "&type=track" +
                  (settings_.market.empty() ? "" : "&market=" + unreserved_encoding(settings_.market)) +
                  "&limit=" + std::to_string(wanted);
    request.headers = {"Authorization: Bearer " + token};
    const HttpResult r =
        http_send(request, options_of(settings_, settings_.connect_timeout_ms, settings_.max_answer_bytes));
    // Covers no answer at all and a 200 whose transfer did not succeed, so that an incomplete body
    // is not parsed as a result.
    if (r.status == 0 || (r.status == 200 && !r.success)) {
        notify(interactive, texts_.text(1411));
        log("Error on HttpParams \r\n" + r.error_text);
        out.count = -1;
        return out;
    }
    if (r.status == 429) {
        std::int64_t seconds = 0;
        if (!retry_after_of(r.headers, seconds)) {
            // Refused without a time to wait: a failure, not "nothing found"; nothing is blocked.
            log("Error on spotify_search respStatusCode=429 - " + r.headers);
            notify(interactive, texts_.text(1411) + "\r\n" + texts_.text(401) + " = 429");
            out.count = -1;
            return out;
        }
        {
            // The time is read again because the request itself may have taken seconds. The scope
            // ends before the log and notify calls, which take the same mutex.
            std::lock_guard lock(mutex_);
            blocked_until_ = clock_.now_seconds() + seconds;
        }
        log("Error on spotify_search respStatusCode=429 - " + r.headers);
        notify(interactive, texts_.text(1562) + " " +
                                std::to_string(std::llround(static_cast<double>(seconds) / 60.0)) + " " +
                                texts_.text(55));
        out.count = -1;
        return out;
    }
    if (r.status != 200) {
        notify(interactive, texts_.text(1411) + "\r\n" + texts_.text(401) + " = " + std::to_string(r.status));
        log("Error on spotify_search respStatusCode=" + std::to_string(r.status) + " - " + r.headers);
        out.count = -1;
        return out;
    }
    const json j = json::parse(r.body, nullptr, false);
    if (j.is_discarded()) {
        log("Error on spotify_search jResp.LoadSb(sbResponseBody) - the answer is not JSON");
        notify(interactive, texts_.text(1411));
        out.count = -1;
        return out;
    }
    const json::json_pointer items_at("/tracks/items");
    if (!j.is_object() || !j.contains(items_at) || !j.at(items_at).is_array()) {
        log("Error on spotify_search jResp.LoadSb(sbResponseBody) - the answer has no tracks.items");
        notify(interactive, texts_.text(1411));
        out.count = -1;
        return out;
    }
    const json& items = j.at(items_at);
    // Limits the loop to the entries allocated, even if the service sends more tracks than asked
    // for.
    const int found = static_cast<int>(std::min<std::size_t>(items.size(), static_cast<std::size_t>(wanted)));
    log("Spotify result=" + std::to_string(items.size()));
    for (int i = 0; i < found; ++i) {
        const json& item = items[static_cast<std::size_t>(i)];
        // A malformed item leaves its entry zeroed but still counts, so entry i always belongs to
        // item i of the answer.
        if (!item.is_object()) continue;
        catalogue_result& c = out.results[static_cast<std::size_t>(i)];
        store(c.isrc, text_at(item, "/external_ids/isrc"));
        store(c.album_id, text_at(item, "/album/id"));
        store(c.album, replace_all(text_at(item, "/album/name"), ';', ','));
        // "1981-10-26" gives "1981"; a missing date gives an empty year.
        store(c.year, text_at(item, "/album/release_date").substr(0, 4));
        if (item.contains("duration_ms") && item["duration_ms"].is_number())
            c.duration_seconds = static_cast<float>(item["duration_ms"].get<double>() / 1000.0);
        store(c.title, replace_all(text_at(item, "/name"), ';', ','));
        const json::json_pointer images("/album/images");
        if (item.contains(images) && item.at(images).is_array() && !item.at(images).empty())
            store(c.cover_address, text_at(item.at(images)[0], "/url"));
        if (item.contains("artists") && item["artists"].is_array()) {
            std::string others;
            const json& artists = item["artists"];
            for (std::size_t a = 0; a < artists.size(); ++a) {
                const std::string name =
                    artists[a].is_object() ? text_at(artists[a], "/name") : std::string();
                // The first artist has a field of its own; the rest are joined. "Queen", "David
                // Bowie" and "Brian May" give the artist "Queen" and the others "David Bowie,Brian
                // May".
                if (a == 0) {
                    store(c.artist, name);
                } else {
                    if (!others.empty()) others += ",";
                    others += std::string(trim_blanks(name));
                }
            }
            store(c.other_artists, others);
        }
    }
    out.count = found;
    // Reached only after a well-formed answer with an empty list, so a failure does not mark a
    // track as unknown. The count is 0 here, since a failed token fetch has already returned
    // above.
    if (found == 0) {
        out.unknown_track = true;
        out.count = step3;
    }
    return out;
}

std::string CatalogueClient::spotify_label(const std::string& album_id, const song_record& song) {
    const std::string id(trim_blanks(album_id));
    if (id.empty() || id == "null") return {};
    HttpRequest request;
    request.url = settings_.api_address + "/v1/albums/" + unreserved_encoding(id);
    // Uses the token as it is held, without checking its age or fetching one; without a token the
    // request goes out with no authorization header.
    const std::string token = current_token();
    if (!token.empty()) request.headers = {"Authorization: Bearer " + token};
    const HttpResult r =
        http_send(request, options_of(settings_, kAlbumConnectTimeoutMs, settings_.max_answer_bytes));
    if (!r.success) {
        log("Error on spotify_label http.QuickGetSb - " +
            (r.error_text.empty() ? "status " + std::to_string(r.status) : r.error_text));
        return {};
    }
    const json j = json::parse(r.body, nullptr, false);
    if (!j.is_object()) {
        log("Error on spotify_label the answer is not a JSON object");
        return {};
    }
    std::string label = utf8_to_ansi(text_at(j, "/label") + " " + text_at(j, "/copyrights/0/text"));
    // The text passes through a song record's label field, so the returned and logged label is cut
    // to what the field can hold.
    song_record copy{};
    write_field(copy.label, label);
    label = read_field(copy.label);
    log_main("song=" + read_field(song.artist) + " - " + read_field(song.title) + " | new label=" + label +
             " from spotify");
    return label;
}

CatalogueCover CatalogueClient::spotify_cover(const std::string& address, const song_record& song,
                                              const std::string& cover_folder,
                                              std::string_view cover_size_text, std::int64_t stream_handle) {
    CatalogueCover out;
    std::error_code ec;
    // A missing folder is not created: the result stays unwritten and nothing is requested. The
    // non-empty check also makes folder.back() valid below.
    if (address.empty() || cover_folder.empty() || !fs::is_directory(cover_folder, ec)) return out;
    std::string artist = read_field(song.artist);
    std::string title = read_field(song.title);
    clean_file_name(artist);
    clean_file_name(title);
    // With both names empty, all such songs would share the file " - .jpg". One of the two is
    // enough to go on.
    if (artist.empty() && title.empty()) return out;
    std::string folder = cover_folder;
    if (folder.back() != '/') folder += '/';
    const std::string base = artist + " - " + title;
    const std::string target = folder + base + ".jpg";
    std::string error;
    if (!fetch_cover_picture(address, target, cover_size_text, settings_, kPictureConnectTimeoutMs, error)) {
        log("Error on spotify_cover " + error);
        return out;
    }
    // The stream handle serves only this log line and has no part in the file's name or place.
    log_main("New cover downloaded from spotify = " + target + " - " + std::to_string(stream_handle));
    out.written = true;
    out.target = target;
    out.file_name = base + ".jpg";
    return out;
}

}  // namespace vorna
