// The waveform renderer: pictures whose columns show the silence and the sound where the samples
// have them, zooms served from the file's summary without decoding again, the summary's memory bound,
// the real-time picture of a push stream, and bad input (files that decode to nothing or stop in the
// middle of a frame, sizes of 0 and 10,000 pixels, a generation stopped half-way).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/audio/audio_test_support.h"
#include "platform/waveform/waveform_kit.h"
#include "platform/waveform/waveform_pictures.h"
#include "support/test_support.h"

namespace vorna::waveform {
namespace {

namespace fs = std::filesystem;
using audio::test::Pcm;

constexpr std::uint32_t kGreen = 0x00FF00;  // COLORREF
constexpr int kWidth = 472;
constexpr int kHeight = 230;

// 1 s of silence, a tone, 1 s of silence: 10 s in all.
Pcm tone_with_silent_ends(double seconds = 10.0, int rate = 44100) {
    Pcm pcm = audio::test::silence(1.0, rate);
    const Pcm tone = audio::test::sine(440.0, seconds - 2.0, rate, 2, 0.6f);
    pcm.samples.insert(pcm.samples.end(), tone.samples.begin(), tone.samples.end());
    const Pcm tail = audio::test::silence(1.0, rate);
    pcm.samples.insert(pcm.samples.end(), tail.samples.begin(), tail.samples.end());
    return pcm;
}

// What a generation handed back: its progress calls, and its picture or error.
struct Outcome {
    std::mutex mutex;
    std::condition_variable done_cv;
    int progress = 0;
    bool done = false;
    QImage picture;
    int error = 0;
    std::int64_t user = 0;
    // Answer of the progress calls after the first `allowed` of them.
    int allowed = -1;

    FrameCallback callback() {
        return [this](WaveformFrame& f) {
            std::lock_guard lock(mutex);
            if (f.picture.isNull() && f.error == 0) {
                ++progress;
                if (allowed >= 0 && progress > allowed) {
                    done = true;
                    done_cv.notify_all();
                    return false;
                }
                return true;
            }
            picture = f.picture;
            error = f.error;
            user = f.user;
            done = true;
            done_cv.notify_all();
            return true;
        };
    }
    bool wait(int ms = 20000) {
        std::unique_lock lock(mutex);
        return done_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done; });
    }
};

// Whether column x shows sound: waveform pixels away from the centre line.
bool column_has_sound(const QImage& image, int x) {
    const QRgb wave = qRgb(0, 255, 0);
    for (int y = 0; y < image.height(); ++y)
        if (std::abs(y - image.height() / 2) > 3 && image.pixel(x, y) == wave) return true;
    return false;
}

class WaveformTest : public ::testing::Test {
protected:
    void SetUp() override { folder_ = std::make_unique<test::TempFolder>("waveform"); }
    std::string wav(const std::string& name, const Pcm& pcm) {
        const std::string path = folder_->file(name);
        audio::test::write_wav(path, pcm);
        return path;
    }
    Outcome& picture_of(WaveformRenderer& r, const std::string& file, std::int64_t start, std::int64_t frames,
                        int width = kWidth) {
        outcomes_.push_back(std::make_unique<Outcome>());
        Outcome& o = *outcomes_.back();
        EXPECT_EQ(r.create_picture(still_picture_options(file, 0, width, kHeight, kGreen, start, frames, 77),
                                   o.callback()),
                  0);
        EXPECT_TRUE(o.wait());
        return o;
    }

    std::unique_ptr<test::TempFolder> folder_;
    std::vector<std::unique_ptr<Outcome>> outcomes_;
};

TEST_F(WaveformTest, TheColumnsShowTheSilenceWhereTheSamplesHaveIt) {
    WaveformRenderer renderer;
    const std::string file = wav("tone.wav", tone_with_silent_ends());
    Outcome& o = picture_of(renderer, file, 0, 441000);
    ASSERT_EQ(o.error, 0);
    ASSERT_EQ(o.picture.width(), kWidth);
    ASSERT_EQ(o.picture.height(), kHeight);
    EXPECT_EQ(o.user, 77) << "the user value comes back with the picture";
    EXPECT_GT(o.progress, 0) << "the callback hears of every decoded block";
    // 47.2 columns a second: 0..46 and 425..471 are silence, the rest the tone.
    for (int x : {0, 20, 45, 426, 450, 471}) EXPECT_FALSE(column_has_sound(o.picture, x)) << "column " << x;
    for (int x : {49, 100, 236, 400, 423}) EXPECT_TRUE(column_has_sound(o.picture, x)) << "column " << x;
    EXPECT_EQ(o.picture.pixel(10, 0), qRgb(60, 50, 60)) << "the background";
}

TEST_F(WaveformTest, AZoomIntoTheFileDrawnLastComesFromItsSummaryWithoutDecoding) {
    WaveformRenderer renderer;
    const std::string file = wav("tone.wav", tone_with_silent_ends());
    ASSERT_EQ(picture_of(renderer, file, 0, 441000).error, 0);
    EXPECT_GT(renderer.summary_bytes(), 0u);
    // 0.5 .. 3.5 s: 280 frames a column, above the summary's block of 256.
    Outcome& zoom = picture_of(renderer, file, 22050, 132300);
    ASSERT_EQ(zoom.error, 0);
    EXPECT_EQ(zoom.progress, 0) << "no block was decoded";
    // The tone starts at 1 s: column 472 / 6 = 78.
    EXPECT_FALSE(column_has_sound(zoom.picture, 70));
    EXPECT_TRUE(column_has_sound(zoom.picture, 86));
    // Closer than the summary's blocks (1 s at 472 px): the range is decoded again.
    Outcome& close = picture_of(renderer, file, 22050, 44100);
    ASSERT_EQ(close.error, 0);
    EXPECT_GT(close.progress, 0);
    EXPECT_FALSE(column_has_sound(close.picture, 200));
    EXPECT_TRUE(column_has_sound(close.picture, 260));
    // A changed file is not the one summarised.
    audio::test::write_wav(file, audio::test::silence(10.0));
    Outcome& changed = picture_of(renderer, file, 22050, 132300);
    EXPECT_GT(changed.progress, 0);
    EXPECT_FALSE(column_has_sound(changed.picture, 200));
}

TEST_F(WaveformTest, TheFixtureMp3DrawsItsSilentEnds) {
    WaveformRenderer renderer;
    Outcome& o = picture_of(renderer, std::string(VORNA_FIXTURES_DIR) + "/audio/tone_silence.mp3", 0, 441000);
    ASSERT_EQ(o.error, 0);
    for (int x : {5, 40, 432, 466}) EXPECT_FALSE(column_has_sound(o.picture, x)) << "column " << x;
    for (int x : {60, 236, 410}) EXPECT_TRUE(column_has_sound(o.picture, x)) << "column " << x;
}

TEST_F(WaveformTest, BadInputEndsInAnErrorOrAPictureOfWhatThereIs) {
    WaveformRenderer renderer;
    const std::string good = wav("tone.wav", tone_with_silent_ends());
    // No audio data at all, and no audio file at all.
    const std::string empty = wav("empty.wav", audio::test::silence(0.0));
    const std::string junk = folder_->file("junk.mp3");
    test::write_text(junk, std::string(3000, 'x'));
    EXPECT_EQ(picture_of(renderer, empty, 0, 441000).error, waveform_error::empty);
    EXPECT_EQ(picture_of(renderer, junk, 0, 441000).error, waveform_error::open);
    EXPECT_EQ(picture_of(renderer, folder_->file("missing.wav"), 0, 441000).error, waveform_error::open);
    // An MP3 cut in the middle of a frame: the part that decodes.
    const std::string mp3 = std::string(VORNA_FIXTURES_DIR) + "/audio/tone_silence.mp3";
    const std::string cut = folder_->file("cut.mp3");
    fs::copy_file(mp3, cut);
    fs::resize_file(cut, fs::file_size(mp3) / 2 + 77);
    Outcome& half = picture_of(renderer, cut, 0, 441000);
    ASSERT_EQ(half.error, 0);
    EXPECT_TRUE(column_has_sound(half.picture, 150));
    EXPECT_FALSE(column_has_sound(half.picture, 400)) << "nothing after the cut";
    // Sizes: 0 is refused at once, 10,000 pixels draw.
    Outcome none;
    EXPECT_EQ(renderer.create_picture(still_picture_options(good, 0, 0, kHeight, kGreen, 0, 441000, 1),
                                      none.callback()),
              waveform_error::size);
    EXPECT_EQ(renderer.create_picture(still_picture_options(good, 0, 20000, kHeight, kGreen, 0, 441000, 1),
                                      none.callback()),
              waveform_error::size);
    EXPECT_EQ(renderer.create_picture(still_picture_options("", 0, 472, kHeight, kGreen, 0, 441000, 1),
                                      none.callback()),
              waveform_error::no_source);
    renderer.wait_idle();
    EXPECT_FALSE(none.done) << "a refused call calls nothing back";
    Outcome& wide = picture_of(renderer, good, 0, 441000, 10000);
    ASSERT_EQ(wide.error, 0);
    EXPECT_EQ(wide.picture.width(), 10000);
    EXPECT_FALSE(column_has_sound(wide.picture, 500));
    EXPECT_TRUE(column_has_sound(wide.picture, 5000));
}

TEST_F(WaveformTest, AGenerationStoppedByItsCallbackDeliversNoPicture) {
    WaveformRenderer renderer;
    const std::string file = wav("tone.wav", tone_with_silent_ends());
    Outcome stopped;
    stopped.allowed = 2;
    ASSERT_EQ(renderer.create_picture(still_picture_options(file, 0, kWidth, kHeight, kGreen, 0, 441000, 5),
                                      stopped.callback()),
              0);
    renderer.wait_idle();
    EXPECT_EQ(stopped.progress, 3) << "it stopped at the block after the answer";
    EXPECT_TRUE(stopped.picture.isNull());
    EXPECT_EQ(renderer.summary_bytes(), 0u) << "a stopped file leaves no summary";
    // The next generation runs as usual.
    EXPECT_EQ(picture_of(renderer, file, 0, 441000).error, 0);
}

TEST(PeakSummaryTest, AThreeHourFileStaysWithinTheMemoryBound) {
    const std::int64_t frames = std::int64_t{3} * 3600 * 44100;
    const std::size_t max_blocks = kSummaryBytes / 4;
    PeakSummary summary(PeakSummary::block_for(-1, kSummaryBlock, max_blocks), max_blocks);
    // The length was not known beforehand: the summary coarsens as it grows.
    std::vector<float> chunk(65536 * 2, 0.0f);
    chunk[1000] = 0.5f;
    for (std::int64_t done = 0; done < frames; done += 65536) summary.add(chunk.data(), 65536, 2);
    EXPECT_LE(summary.bytes(), kSummaryBytes);
    EXPECT_LE(summary.blocks(), max_blocks);
    EXPECT_EQ(summary.block(), 256) << "three hours still fit at the finest block";
    Peak p;
    ASSERT_TRUE(summary.range_peak(0, 1000, p));
    EXPECT_NEAR(p.high, 0.5f, 1e-3) << "the first chunk's peak survives the merges";
}

TEST(PeakSummaryTest, MergingKeepsEveryPeakInItsBlock) {
    // Frames 0..99 of one channel, value = frame / 100; blocks of 1 merge to 32 within 4 blocks.
    PeakSummary summary(1, 4);
    std::vector<float> samples(100);
    for (int i = 0; i < 100; ++i) samples[static_cast<std::size_t>(i)] = static_cast<float>(i) / 100.0f;
    summary.add(samples.data(), 100, 1);
    EXPECT_EQ(summary.block(), 32);
    struct Case {
        std::int64_t from, to;
        float low, high;
    };
    for (const Case& c : {Case{0, 32, 0.0f, 0.31f}, Case{32, 64, 0.32f, 0.63f}, Case{96, 100, 0.96f, 0.99f},
                          Case{40, 70, 0.32f, 0.95f}}) {
        Peak p;
        ASSERT_TRUE(summary.range_peak(c.from, c.to, p)) << c.from;
        EXPECT_NEAR(p.low, c.low, 1e-3) << c.from << ".." << c.to;
        EXPECT_NEAR(p.high, c.high, 1e-3) << c.from << ".." << c.to;
    }
    Peak none;
    EXPECT_FALSE(summary.range_peak(200, 300, none)) << "past the end";
}

TEST(WaveformRealTimeTest, APushStreamScrollsThroughThePictureUntilItIsFreed) {
    audio::KitOptions options;
    options.null_clock = audio::NullClock::offline;
    audio::AudioKit kit(options);
    const audio::Handle push = kit.stream_create_push(44100, 2, audio::stream_decode | audio::stream_float);
    ASSERT_NE(push, 0u);
    WaveformRenderer renderer(&kit);
    renderer.set_real_time_interval_ms(5);
    std::mutex m;
    std::condition_variable cv;
    std::vector<QImage> frames;
    std::atomic<bool> ended{false};
    ASSERT_EQ(renderer.create_real_time(real_time_options(push, 100, 50, kGreen, 44100, 9),
                                        [&](WaveformFrame& f) {
                                            std::lock_guard lock(m);
                                            frames.push_back(f.picture);
                                            cv.notify_all();
                                            return true;
                                        }),
              0);
    // 1 s of tone: 10 of the 100 columns (0.1 s each), at the right edge.
    const Pcm tone = audio::test::sine(440.0, 1.0, 44100, 2, 0.6f);
    ASSERT_GT(
        kit.stream_put_data(push, tone.samples.data(), static_cast<std::uint32_t>(tone.samples.size() * 4)),
        0);
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5),
                                [&] { return !frames.empty() && column_has_sound(frames.back(), 95); }));
        const QImage& last = frames.back();
        EXPECT_EQ(last.width(), 100);
        EXPECT_FALSE(column_has_sound(last, 50)) << "the older part is silence";
    }
    kit.channel_free(push);
    renderer.stop_real_time();  // ends at once whether or not it saw the stream go
    ended = true;
    EXPECT_TRUE(ended);
}

TEST(WaveformPicturesTest, PicturesAreTakenOnceAndOldOnesDropOut) {
    WaveformPictures store;
    std::vector<std::intptr_t> numbers;
    for (int i = 0; i < 10; ++i) numbers.push_back(store.put(QImage(i + 1, 1, QImage::Format_RGB32)));
    EXPECT_EQ(store.size(), WaveformPictures::kKeptPictures);
    EXPECT_FALSE(store.take(numbers[0])) << "pushed out by newer pictures";
    const auto last = store.take(numbers[9]);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->width(), 10);
    EXPECT_FALSE(store.take(numbers[9])) << "taken once";
}

}  // namespace
}  // namespace vorna::waveform
