// Importing a folder of 1,000 small tagged MP3 files (a tenth of a second each, tags written with
// TagLib) into an empty archive, beside reading the same files' artist and title with TagLib alone.
//
// "taglib alone" opens each file with TagLib::FileRef and reads its artist and title. "import" runs the
// import worker over the folder: the name checks, nuova_canzone (the archive's lock, the free record,
// the duplicate search, the program's tag reader on TagLib filling the trailer record and the song),
// the copy into <App>/Download/Songs/ and the lists saved at the end. The media check of the running
// program (the audio engine's opening of each file) is not part of either side. "copy alone" copies the
// files into a new folder, the least an import that keeps its own copies does; "taglib and copy" does
// both in one pass, the limit the ratio line compares with. Between iterations
// the archive is emptied and the copies put aside, outside the timing.
#include <benchmark/benchmark.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/bench_support.h"
#include "bench/support/ratio_reporter.h"
#include "platform/tags/media_tags.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/file_tags.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/song_import.h"
#include "remote/songs/song_tables.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 1000;

struct ImportFolder {
    vorna::bench::BenchFolder app{"/tmp/vorna-import-bench-XXXXXX"};
    std::string media = app.path + "media/";
    bool made = false;

    ImportFolder() {
        fs::create_directories(media);
        fs::create_directories(app.path + "Download/Songs");
        const std::string tone = app.path + "tone.mp3";
        if (!vorna::bench::run_ffmpeg({"ffmpeg", "-y", "-f", "lavfi", "-i",
                                       "sine=frequency=440:sample_rate=44100:duration=0.1", "-b:a", "64k",
                                       tone}))
            return;
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = media + "Song " + std::to_string(i) + ".mp3";
            fs::copy_file(tone, name, fs::copy_options::overwrite_existing);
            vorna::MediaTagUpdate update;
            const std::string n = std::to_string(i);
            update.items = {{"ARTIST", u"Artist " + std::u16string(n.begin(), n.end())},
                            {"TITLE", u"Title " + std::u16string(n.begin(), n.end())}};
            if (!vorna::write_media_tags(name, update)) return;
        }
        made = true;
    }
};

ImportFolder& folder() {
    static ImportFolder f;
    return f;
}

// A new folder for one round of copies, made outside the timing.
std::string copy_folder(benchmark::State& state, ImportFolder& f) {
    static int round = 0;  // over the benchmarks and repetitions too
    state.PauseTiming();
    const std::string target = f.app.path + "copies-" + std::to_string(++round) + "/";
    fs::create_directories(target);
    state.ResumeTiming();
    return target;
}

void BM_TagLibAlone(benchmark::State& state) {
    ImportFolder& f = folder();
    if (!f.made) {
        state.SkipWithError("ffmpeg could not make the media");
        return;
    }
    for (auto _ : state) {
        std::size_t chars = 0;
        for (const auto& entry : fs::directory_iterator(f.media)) {
            TagLib::FileRef file(entry.path().c_str());
            if (file.isNull() || !file.tag()) continue;
            chars += file.tag()->artist().size() + file.tag()->title().size();
        }
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_TagLibAlone)->Unit(benchmark::kMillisecond);

// The floor of any import that keeps its own copies: each file copied into a new folder
// (std::filesystem::copy_file, no flush to the disk).
void BM_CopyAlone(benchmark::State& state) {
    ImportFolder& f = folder();
    if (!f.made) {
        state.SkipWithError("ffmpeg could not make the media");
        return;
    }
    for (auto _ : state) {
        const std::string target = copy_folder(state, f);
        for (const auto& entry : fs::directory_iterator(f.media))
            fs::copy_file(entry.path(), target + entry.path().filename().string());
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_CopyAlone)->Unit(benchmark::kMillisecond);

// The limit of the import: both of the above in one pass, each file's artist and title read with
// TagLib and the file copied into a new folder.
void BM_TagLibAndCopy(benchmark::State& state) {
    ImportFolder& f = folder();
    if (!f.made) {
        state.SkipWithError("ffmpeg could not make the media");
        return;
    }
    for (auto _ : state) {
        const std::string target = copy_folder(state, f);
        std::size_t chars = 0;
        for (const auto& entry : fs::directory_iterator(f.media)) {
            TagLib::FileRef file(entry.path().c_str());
            if (!file.isNull() && file.tag()) chars += file.tag()->artist().size() + file.tag()->title().size();
            fs::copy_file(entry.path(), target + entry.path().filename().string());
        }
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_TagLibAndCopy)->Unit(benchmark::kMillisecond);

void BM_ImportFolder(benchmark::State& state) {
    ImportFolder& f = folder();
    if (!f.made) {
        state.SkipWithError("ffmpeg could not make the media");
        return;
    }
    auto config = std::make_unique<vorna::SettingsState>();
    auto tables = std::make_unique<vorna::SongTables>();
    // The media opener: the tags as TagLib reads them.
    struct TagMedia final : vorna::SongMedia {
        bool open_song_file(const std::string& folder, const std::string& file, std::uint32_t,
                            vorna::tag_trailer& tag) override {
            return vorna::read_file_tags(folder + file, tag) == -1;
        }
        bool media_opens(vorna::playout_element&) override { return false; }
    } media;
    // The worker's side of the program: nothing to show, never a stop.
    struct QuietHandover final : vorna::SongImportHandover {
        void progress_text(const std::string&, const std::string&) override {}
        void progress_label(const std::string&) override {}
        void progress_value(int, int) override {}
        bool stop_requested() override { return false; }
        void offer_new_song(std::int32_t, const std::string&) override {}
        void reset_song_filters() override {}
    } handover;
    vorna::SongArchivePorts ports;
    ports.media = &media;
    vorna::SongArchive archive(*tables, *config, ports);
    vorna::SongImportJob job;
    job.mode = vorna::import_mode::folder;
    job.folder = f.media;
    std::size_t added = 0;
    static int round = 0;  // over the repetitions too
    for (auto _ : state) {
        state.PauseTiming();
        tables->songs.assign(kFiles + 2, vorna::song_record{});
        tables->song_count = kFiles + 1;
        // The last copies are put aside, not deleted: files made where many were just deleted cost
        // the file system extra work that an import into a kept songs folder does not meet.
        std::error_code ec;
        fs::rename(f.app.path + "Download/Songs", f.app.path + "old-" + std::to_string(++round), ec);
        fs::create_directories(f.app.path + "Download/Songs");
        state.ResumeTiming();
        vorna::SongImportWorker worker(archive, config->texts, handover, nullptr);
        const vorna::SongImportResult result = worker.run(job);
        vorna::save_import_lists(result, config->texts);
        added = result.new_songs.size();
    }
    if (added != kFiles) state.SkipWithError("not every file was imported");
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ImportFolder)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    vorna::bench::run_with_ratios(argc, argv,
                                  {{"BM_ImportFolder", "BM_TagLibAndCopy",
                                    "limit: each file's tags read with TagLib and the file copied, plainly"}});
    return 0;
}
