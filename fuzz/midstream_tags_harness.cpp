// Fuzzing the midstream tags' side file "<song>.txt" of Download/MidStreamTag/, read for the
// pre-listen table (first byte even) or the podcast renderer's.
#include <span>
#include <string>
#include <vector>

#include "fuzz/harnesses.h"
#include "remote/songs/midstream_tags.h"

namespace vorna::fuzz {

namespace {

class Channel final : public MidstreamChannel {
public:
    bool info(std::string& source_file, std::int32_t& channel_type) override {
        source_file = scratch() + "Download/Songs/fuzz.mp3";
        channel_type = 0x10002;  // not an MP3 file: no chapters are looked for
        return true;
    }
    double position_seconds() override { return 12.5; }
    std::uint32_t set_position_sync(double, std::int32_t) override { return ++next_; }
    void remove_sync(std::uint32_t) override {}

private:
    std::uint32_t next_ = 0;
};

}  // namespace

void midstream_tags(Input input) {
    if (input.empty()) return;
    clear_scratch();
    put_file("Download/MidStreamTag/fuzz.txt", text_of(input.subspan(1)));
    std::vector<midstream_entry> table(kMidstreamEntries);
    Channel channel;
    leggitagtxt(input[0] & 1, channel,
                std::span<midstream_entry, kMidstreamEntries>(table.data(), kMidstreamEntries));
}

}  // namespace vorna::fuzz
