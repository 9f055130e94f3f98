// Start-up of VornaStudioRemote and VornaSpotRemote to their first shown window, beside a bare Qt 6
// window program measured the same way in the same run: each iteration starts ours and the bare one
// (in turn, the order alternating) and times each from its start to the X server's MapNotify of its
// first top-level window. The benchmark's time is ours; "bare_ms" is the bare program's. The resident
// memory of each when its window is shown is reported too ("MB", "bare_MB"). After the table, one line
// per program gives the ratio of the medians of time and of memory.
//
// Needs an X display: run it under xvfb-run (the programs use Qt's xcb platform).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string bin_folder() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path().string(); }

// One started program: its id, ended in `stop` by its id.
struct Started {
    pid_t pid = 0;
    Clock::time_point at;
};

std::optional<Started> start(const std::string& program, std::vector<std::string> args) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) env_text.emplace_back(*e);
    env_text.emplace_back("QT_QPA_PLATFORM=xcb");
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    args.insert(args.begin(), program);
    Started s;
    s.at = Clock::now();
    s.pid = vorna::bench::spawn_quietly(program.c_str(), std::move(args), env.data());
    if (s.pid == 0) return std::nullopt;
    return s;
}

// Ends the program by its id: asked first (ours ends in order), then killed after 10 s.
void stop(const Started& s) {
    ::kill(s.pid, SIGTERM);
    for (int i = 0; i < 1000; ++i) {
        int status = 0;
        if (::waitpid(s.pid, &status, WNOHANG) == s.pid) return;
        ::usleep(10000);
    }
    ::kill(s.pid, SIGKILL);
    ::waitpid(s.pid, nullptr, 0);
}

double resident_mb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

class Display {
public:
    Display() {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        ok_ = true;
    }
    ~Display() { xcb_disconnect(connection_); }
    bool ok() const { return ok_; }

    // Waits up to 20 s for a top-level window that is not override-redirect to be mapped; the time it
    // was, or nothing.
    std::optional<Clock::time_point> wait_for_map() {
        const auto give_up = Clock::now() + std::chrono::seconds(20);
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
                const bool mapped = (e->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                                    !reinterpret_cast<xcb_map_notify_event_t*>(e)->override_redirect;
                std::free(e);
                if (mapped) return Clock::now();
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left.count()));
        }
    }
    void drain() {
        xcb_flush(connection_);
        while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) std::free(e);
    }

private:
    xcb_connection_t* connection_ = nullptr;
    bool ok_ = false;
};

struct Run {
    double ms = 0;
    double mb = 0;
};

std::optional<Run> time_to_window(Display& display, const std::string& program,
                                  const std::vector<std::string>& args) {
    display.drain();
    const auto s = start(program, args);
    if (!s) return std::nullopt;
    const auto mapped = display.wait_for_map();
    Run r;
    if (mapped) {
        r.ms = std::chrono::duration<double, std::milli>(*mapped - s->at).count();
        r.mb = resident_mb(s->pid);
    }
    stop(*s);
    display.drain();
    if (!mapped) return std::nullopt;
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v[v.size() / 2] + v[(v.size() - 1) / 2]) / 2;
}

// The ratio lines, printed after the table.
std::vector<std::string>& ratio_lines() {
    static std::vector<std::string> lines;
    return lines;
}

void first_window(benchmark::State& state, const char* program) {
    Display display;
    if (!display.ok()) {
        state.SkipWithError("no X display: run the benchmark under xvfb-run");
        return;
    }
    const std::string ours = bin_folder() + "/" + program;
    const std::string bare = bin_folder() + "/bench/bench_bare_window";
    char pattern[] = "/tmp/vorna-startup-bench-XXXXXX";
    const std::string app = std::string(::mkdtemp(pattern)) + "/";
    const std::vector<std::string> our_args = {"--app-dir", app};
    // The first start seeds the data folder; neither first start is counted.
    if (!time_to_window(display, ours, our_args) || !time_to_window(display, bare, {})) {
        state.SkipWithError("a program did not show its window");
        return;
    }
    std::vector<double> our_ms, bare_ms, our_mbs, bare_mbs;
    for (auto _ : state) {
        const bool ours_first = our_ms.size() % 2 == 0;
        std::optional<Run> a, b;
        if (ours_first) a = time_to_window(display, ours, our_args);
        b = time_to_window(display, bare, {});
        if (!ours_first) a = time_to_window(display, ours, our_args);
        if (!a || !b) {
            state.SkipWithError("a program did not show its window");
            break;
        }
        state.SetIterationTime(a->ms / 1000.0);
        our_ms.push_back(a->ms);
        bare_ms.push_back(b->ms);
        our_mbs.push_back(a->mb);
        bare_mbs.push_back(b->mb);
    }
    state.counters["median_ms"] = median(our_ms);
    state.counters["bare_ms"] = median(bare_ms);
    state.counters["MB"] = median(our_mbs);
    state.counters["bare_MB"] = median(bare_mbs);
    if (median(bare_ms) > 0 && median(bare_mbs) > 0) {
        char line[300];
        std::snprintf(line, sizeof line,
                      "%s first window / bare Qt window = %.2fx (limit: a bare Qt window, same run; goal 3x)\n"
                      "%s resident memory / bare Qt window's = %.2fx (limit: a bare Qt window, same run; goal 2.5x)",
                      program, median(our_ms) / median(bare_ms), program, median(our_mbs) / median(bare_mbs));
        ratio_lines().emplace_back(line);
    }
    std::error_code ec;
    fs::remove_all(app, ec);
}
BENCHMARK_CAPTURE(first_window, studio, "VornaStudioRemote")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);
BENCHMARK_CAPTURE(first_window, spot, "VornaSpotRemote")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& line : ratio_lines()) std::printf("%s\n", line.c_str());
    return 0;
}
