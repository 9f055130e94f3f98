// Reading the installation settings file.
#include "remote/process/program_settings.h"

#include <QFileInfo>
#include <QSettings>

#include <cctype>

namespace vorna {

// Turns an INI file into a ProgramSettings that starts out with the built-in values. A key,
// address, credential, cookie or checksum replaces the built-in value only after a format check; a
// text that fails adds a line to notes, and reading goes on with the next key. The code page and
// the audio test input are taken over unchecked. Cipher keys go through parse_cipher_key, which
// gives a result only when the whole text is valid, so a half-filled key never leaves it.
std::optional<CipherKey> parse_cipher_key(std::string_view hex) {
    if (hex.size() != 16) return std::nullopt;
    // Both cases count, so 'd' and 'D' give 13; any other character gives -1. The cast to unsigned
    // char matters because toupper is undefined for a negative char.
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    CipherKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        int hi = digit(hex[2 * i]);
        int lo = digit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // The first digit is the high half: "4D" gives 4 * 16 + 13 = 77.
        key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return key;
}

namespace {

// A missing key and a blank value both come back as empty text. So does an unquoted value with
// several comma-separated parts, because QSettings holds it as a list and such a list has no
// single text.
std::string value_of(QSettings& s, const char* key) {
    return s.value(key).toString().trimmed().toStdString();
}

bool is_web_address(std::string_view a) {
    return (a.starts_with("https://") || a.starts_with("http://")) && a.find_first_of(" \t\"'") == a.npos;
}

// A client id or secret: 32 lowercase hexadecimal digits.
bool is_client_credential(std::string_view v) {
    // Capital letters are refused here, while is_checksum accepts them.
    if (v.size() != 32) return false;
    for (char c : v)
        if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'a' || c > 'f')) return false;
    return true;
}

bool is_checksum(std::string_view v) {
    if (v.size() != 64) return false;
    for (char c : v)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

ProgramSettings read_program_settings(const std::string& path) {
    ProgramSettings out;
    const QString file = QString::fromStdString(path);
    if (!QFileInfo::exists(file)) return out;
    QSettings s(file, QSettings::IniFormat);
    // Checked before the first value is read, so an unreadable or malformed file gives one note
    // and the built-in values, not a mixture.
    if (s.status() != QSettings::NoError) {
        out.notes.push_back("Installation settings " + path + " could not be read: built-in values are used");
        return out;
    }
    // Only adds the note; the target keeps what it held. Callers pass "(not shown)" in place of a
    // secret.
    auto bad = [&](const std::string& key, const std::string& value) {
        out.notes.push_back("Installation settings " + path + ": " + key + " \"" + value +
                            "\" cannot be used, the built-in value stays");
    };
    out.code_page = value_of(s, "Text/CodePage");
    // The test for empty text comes first because parse_cipher_key also refuses "": without it, a
    // key left blank would be noted as unusable.
    if (std::string v = value_of(s, "StudioLink/PasswordKey"); !v.empty()) {
        out.password_key = parse_cipher_key(v);
        if (!out.password_key) bad("StudioLink/PasswordKey", "(not shown)");  // a key is not logged
    }
    if (std::string v = value_of(s, "Media/ContainerKey"); !v.empty()) {
        out.container_constant = parse_cipher_key(v);
        if (!out.container_constant) bad("Media/ContainerKey", "(not shown)");
    }
    if (std::string v = value_of(s, "Components/ServiceAddress"); !v.empty()) {
        while (v.ends_with('/')) v.pop_back();
        if (is_web_address(v))
            out.service_base_address = v;
        else
            bad("Components/ServiceAddress", v);
    }
    OnlineServiceSettings& online = out.online_services;
    // Each target points into out.online_services, so writing through it fills the result
    // directly. A further address needs only its field and a pair here.
    for (auto [key, target] : {std::pair{"Catalogue/AccountsAddress", &online.catalogue_accounts_address},
                               std::pair{"Catalogue/ApiAddress", &online.catalogue_api_address},
                               std::pair{"Repertoire/Address", &online.repertoire_address},
                               std::pair{"Speech/ElevenLabsAddress", &online.speech_elevenlabs_address},
                               std::pair{"Speech/OpenAIAddress", &online.speech_openai_address},
                               std::pair{"Speech/InworldAddress", &online.speech_inworld_address},
                               std::pair{"Speech/GeminiAddress", &online.speech_gemini_address},
                               std::pair{"Speech/GoogleCloudAddress", &online.speech_google_cloud_address},
                               std::pair{"AI/OpenAIAddress", &online.ai_openai_address},
                               std::pair{"AI/GoogleAddress", &online.ai_google_address},
                               std::pair{"AI/ClaudeAddress", &online.ai_claude_address},
                               std::pair{"AI/DeepSeekAddress", &online.ai_deepseek_address},
                               std::pair{"AI/PerplexityAddress", &online.ai_perplexity_address},
                               std::pair{"AI/XaiAddress", &online.ai_xai_address},
                               std::pair{"AI/WaitPage", &online.ai_wait_page}}) {
        std::string v = value_of(s, key);
        while (v.ends_with('/')) v.pop_back();
        // Tested after the slashes are gone, so a value of only "/" counts as not set and leaves
        // no note.
        if (v.empty()) continue;
        if (is_web_address(v))
            *target = v;
        else
            bad(key, v);
    }
    // The two are checked separately: one can be taken over while the other stays empty.
    for (auto [key, target] : {std::pair{"Catalogue/ClientId", &online.catalogue_client_id},
                               std::pair{"Catalogue/ClientSecret", &online.catalogue_client_secret}}) {
        const std::string v = value_of(s, key);
        if (v.empty()) continue;
        if (is_client_credential(v))
            *target = v;
        else
            bad(key, "(not shown)");
    }
    if (std::string v = value_of(s, "Repertoire/Cookie"); !v.empty()) {
        // A line break would end the Cookie header and start another header line, so such a value
        // is refused whole.
        if (v.find_first_of("\r\n") == std::string::npos)
            online.repertoire_cookie = v;
        else
            bad("Repertoire/Cookie", "(not shown)");
    }
    // An INI value holding commas reads as a list: its items are the test input's parts.
    out.audio_test_input = s.value("Audio/TestInput").toStringList().join(",").trimmed().toStdString();
    // Until endGroup, childKeys and value work relative to this group, so the names come without
    // its prefix.
    s.beginGroup("PackageChecksums");
    for (const QString& name : s.childKeys()) {
        // Only the map key is lowered; the value is still looked up by the name as written.
        // "FFmpeg.zip" is stored under "ffmpeg.zip", and of two names differing only in case the
        // one read last wins. A blank checksum is noted too, as there is no test for empty text
        // here.
        std::string key = name.toLower().toStdString();
        std::string v = s.value(name).toString().trimmed().toStdString();
        if (is_checksum(v))
            out.package_sha256[key] = v;
        else
            bad("PackageChecksums/" + key, v);
    }
    s.endGroup();
    return out;
}

}  // namespace vorna
