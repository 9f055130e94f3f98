// The installation settings of this port that the studio's own settings files have no place for:
// the ANSI code page, the password key of the studio link, the stored constant of the ".vornas"
// container key, the address of the update service and the checksums of the packages that may be
// unpacked. They live in <App>/VornaStudioRemote.ini (VornaSpotRemote.ini for the spot program; an INI
// file, read with QSettings); a missing file or key keeps the built-in value, which is what a new
// installation and the studio server use.
//
//   [Text]
//   CodePage=WINDOWS-1252              ; an iconv name: WINDOWS-1250, CP932, ...
//   [StudioLink]
//   PasswordKey=56524E5374756431       ; 8 bytes as 16 hexadecimal digits
//   [Media]
//   ContainerKey=4D6564696156726E      ; 8 bytes as 16 hexadecimal digits
//   [Components]
//   ServiceAddress=https://www.vornaradio.com
//   [PackageChecksums]
//   ffmpeg.zip=<SHA-256 in hexadecimal>
//   [Catalogue]                          ; the music catalogue's web API (client-credentials grant)
//   AccountsAddress=https://accounts.spotify.com
//   ApiAddress=https://api.spotify.com
//   ClientId=<32 lowercase hexadecimal digits>
//   ClientSecret=<32 lowercase hexadecimal digits>
//   [Repertoire]                         ; the composer search
//   Address=https://repertoire.bmi.com
//   Cookie="a=1; b=2"                    ; a Cookie header to send (in double quotes), none by default
//   [Audio]
//   TestInput=tone 440 3 | silence 2     ; the audio kit's test input (platform/audio/test_input.h),
//                                        ; an input device beside the sound card's; none by default
//
// A value that cannot be used (a key of the wrong length, an address that is not http or https) keeps
// the built-in value and leaves a note (keys, the client id and secret and the cookie are never
// written into a note); the program writes the notes to its log after the STARTUP
// line. The file is only read: the program never writes it.
//
// Threading: call on any thread before the program object is made.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/text_cipher.h"
#include "remote/settings/components.h"

namespace vorna {

inline constexpr std::string_view kProgramSettingsFileName = "VornaStudioRemote.ini";
inline constexpr std::string_view kSpotProgramSettingsFileName = "VornaSpotRemote.ini";

// The addresses and credentials of the online services the lookups use.
struct OnlineServiceSettings {
    std::string catalogue_accounts_address = "https://accounts.spotify.com";
    std::string catalogue_api_address = "https://api.spotify.com";
    std::string catalogue_client_id;      // empty: the catalogue is not asked
    std::string catalogue_client_secret;  // sent only to the token request
    std::string repertoire_address = "https://repertoire.bmi.com";
    std::string repertoire_cookie;  // sent as the Cookie header when not empty
    // The text-to-speech services (Speech/<Service>Address).
    std::string speech_elevenlabs_address = "https://api.elevenlabs.io";
    std::string speech_openai_address = "https://api.openai.com";
    std::string speech_inworld_address = "https://api.inworld.ai";
    std::string speech_gemini_address = "https://generativelanguage.googleapis.com";
    std::string speech_google_cloud_address = "https://texttospeech.googleapis.com";
    // The AI chat providers and the AI window's waiting page (AI/<Provider>Address, AI/WaitPage).
    std::string ai_openai_address = "https://api.openai.com";
    std::string ai_google_address = "https://generativelanguage.googleapis.com";
    std::string ai_claude_address = "https://api.anthropic.com";
    std::string ai_deepseek_address = "https://api.deepseek.com";
    std::string ai_perplexity_address = "https://api.perplexity.ai";
    std::string ai_xai_address = "https://api.x.ai";
    std::string ai_wait_page;  // "": /wait.html on the program's service (Components/ServiceAddress)
};

struct ProgramSettings {
    std::string code_page;                        // empty = the built-in code page
    std::optional<CipherKey> password_key;        // unset = the built-in key
    std::optional<CipherKey> container_constant;  // unset = the media engine's stored constant
    std::optional<std::string> service_base_address;
    std::map<std::string, std::string> package_sha256;  // file name in lower case -> checksum
    OnlineServiceSettings online_services;
    std::string audio_test_input;    // Audio/TestInput as written; the audio engine reads it
    std::vector<std::string> notes;  // lines for the log
};

// Reads path; a file that does not exist gives no values and no notes.
ProgramSettings read_program_settings(const std::string& path);

// "56524E5374756431" -> the 8 bytes; nullopt unless exactly 16 hexadecimal digits.
std::optional<CipherKey> parse_cipher_key(std::string_view hex);

}  // namespace vorna
