// Fuzzing the tags of a stream (ICY headers, titles, a cover): the input's lines "name=value" as the
// tags the audio kit read (the first byte picks the channel type, bytes 1-2 the URL entry, the third
// the amount buffered); a line "picture=" brings the rest of the input as a cover picture.
#include <string>
#include <vector>

#include "fuzz/harnesses.h"
#include "platform/text/language_texts.h"
#include "remote/records/catalogue_records.h"
#include "remote/songs/stream_tags.h"

namespace vorna::fuzz {

void stream_tags(Input input) {
    if (input.size() < 4) return;
    clear_scratch();
    StreamMetadata meta;
    meta.loaded = true;
    const std::int32_t types[] = {kChannelTypeOpus, kChannelTypeOggFlac, 0x10005, 0};
    meta.channel_type = types[input[0] % 4];
    const std::int32_t url = (std::int32_t{input[1]} << 8 | input[2]) - 300;
    meta.buffered_bytes = input[3] * 1000.0;
    meta.bitrate_kbps = input[0] >> 2;
    std::string_view rest = text_of(input.subspan(4));
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        const auto eq = line.find('=');
        const std::string name(line.substr(0, eq));
        if (name == "picture") {
            TagPicture p;
            p.data.assign(rest.begin(), rest.end());
            meta.pictures.push_back(std::move(p));
            break;
        }
        std::u16string value;
        if (eq != std::string_view::npos)
            for (char c : line.substr(eq + 1)) value.push_back(static_cast<unsigned char>(c));
        meta.tags.push_back({name, value});
    }
    std::vector<url_entry> urls(256);
    LanguageTexts texts;
    StreamTagActions actions;
    actions.show_title = [](std::uint32_t, const std::string&) {};
    actions.schedule_title = [](std::uint32_t, double, const std::string&) { return true; };
    actions.show_cover = [](std::uint32_t, const std::string&) {};
    read_stream_tags(7, url, meta, urls, texts, actions);
}

}  // namespace vorna::fuzz
