// The host registry on a fake backend whose environment and controller arrive when the test says:
// what each export does before and after they arrive, and with handles that name no host.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "browserhost/host_registry.h"

namespace vorna::browserhost {
namespace {

// Turns each UTF-16 unit into one char, which keeps only ASCII text intact; the folders and
// addresses used here are ASCII.
std::string narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// Everything the registry asks of the backend, as lines ("window 1 +", "nav 1 a.html", ...).
struct FakeBackend final : WebViewBackend {
    // One ordered log shared by the backend, its environments and its controllers, so a test can
    // check the order of steps across all three.
    std::vector<std::string> calls;
    // Kept apart from calls, so the tests check which notices were posted but not where they fall
    // among the other calls.
    std::vector<std::uintptr_t> posted;
    std::vector<std::string> debug;
    // The last bounds given for each window id; an id exists for as long as it is a key here.
    std::map<std::uintptr_t, Bounds> windows;
    // Only grows, so an id is not reused after its window is destroyed, and a refused window uses
    // up no id.
    std::uintptr_t last_window = 0;
    bool refuse_window = false;
    bool refuse_environment = false;
    // Completions are held here instead of being run inside create_environment, which is what lets
    // a test act between the request and its answer.
    std::deque<EnvironmentDone> environments;                           // waiting
    std::deque<std::pair<std::uintptr_t, ControllerDone>> controllers;  // waiting

    // Writes to the backend's log even from its destructor, so the backend must outlive every
    // controller it hands out.
    struct Controller final : BrowserController {
        FakeBackend& b;
        std::uintptr_t window;
        Controller(FakeBackend& backend, std::uintptr_t w) : b(backend), window(w) {}
        // Logged separately from "close", so a test can tell a controller that was closed and then
        // let go from one that was only let go.
        ~Controller() override { b.calls.push_back("release " + std::to_string(window)); }
        void set_bounds(const Bounds& r) override {
            b.calls.push_back("bounds " + std::to_string(window) + " " + std::to_string(r.left) + "," +
                              std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                              std::to_string(r.bottom));
        }
        void set_visible(bool v) override {
            b.calls.push_back("visible " + std::to_string(window) + " " + (v ? "1" : "0"));
        }
        void navigate(const std::u16string& url) override {
            b.calls.push_back("nav " + std::to_string(window) + " " + narrow(url));
        }
        void close() override { b.calls.push_back("close " + std::to_string(window)); }
    };
    struct Environment final : BrowserEnvironment {
        FakeBackend& b;
        explicit Environment(FakeBackend& backend) : b(backend) {}
        // Nothing is created yet: the window id waits with the completion, so controller_arrives
        // can build a controller that logs under the right window.
        void create_controller(std::uintptr_t w, ControllerDone done) override {
            b.calls.push_back("controller? " + std::to_string(w));
            b.controllers.emplace_back(w, std::move(done));
        }
    };

    // Zero is the failure value, returned without a log line both for a refusal set by the test
    // and for a null parent.
    std::uintptr_t create_host_window(std::uintptr_t parent, const Bounds& r) override {
        if (refuse_window || parent == 0) return 0;
        // Incremented before use, so the first window is 1 and no real window gets the failure
        // value 0.
        windows[++last_window] = r;
        calls.push_back("window " + std::to_string(last_window) + " +");
        return last_window;
    }
    void move_host_window(std::uintptr_t w, const Bounds& r) override {
        windows[w] = r;
        calls.push_back("move " + std::to_string(w));
    }
    bool host_window_exists(std::uintptr_t w) override { return windows.count(w) > 0; }
    // Logs even when the id is unknown, so destroying a window twice would show up as a second
    // line.
    void destroy_host_window(std::uintptr_t w) override {
        windows.erase(w);
        calls.push_back("window " + std::to_string(w) + " -");
    }
    // The request is logged before the refusal is looked at, so a refused environment still leaves
    // its line; its completion is then dropped without being run.
    bool create_environment(const std::u16string& folder, EnvironmentDone done) override {
        calls.push_back("environment? " + narrow(folder));
        if (refuse_environment) return false;
        environments.push_back(std::move(done));
        return true;
    }
    void post_host_created(std::uintptr_t host) override { posted.push_back(host); }
    void debug_output(std::string_view line) override { debug.emplace_back(line); }

    // The oldest waiting step completes.
    void environment_arrives(bool ok = true) {
        // The completion is taken out of the queue before it runs, so whatever it asks of the
        // backend meets a queue already up to date. One must be waiting.
        EnvironmentDone done = std::move(environments.front());
        environments.pop_front();
        // The fake keeps no reference of its own, so the environment lives only as long as the
        // receiving side holds it.
        done(ok, ok ? std::make_shared<Environment>(*this) : nullptr);
    }
    // Ownership passes to the completion. If that side drops the controller, the destructor logs
    // "release" at that moment.
    void controller_arrives(bool ok = true) {
        auto [w, done] = std::move(controllers.front());
        controllers.pop_front();
        done(ok, ok ? std::make_unique<Controller>(*this, w) : nullptr);
    }
    // Relies on the environment's completion asking for its controller before it returns;
    // otherwise no controller would be waiting for the second call. For a host already destroyed,
    // the two steps must be run separately.
    void browser_arrives() {
        environment_arrives();
        controller_arrives();
    }
    // The calls since the last look.
    std::vector<std::string> take() { return std::exchange(calls, {}); }
};

using Lines = std::vector<std::string>;

class HostRegistryTest : public ::testing::Test {
protected:
    // Declared before the registry and so destroyed after it: controllers released by the
    // registry's destructor still write into this log.
    FakeBackend backend;
    HostRegistry registry{backend};
    // The fake only compares the parent with zero, so any other number serves as a window.
    static constexpr std::uintptr_t kParent = 0x5000;
};

TEST_F(HostRegistryTest, TheBrowserArrivesLaterWithTheLastBoundsAndTheLastPageAskedFor) {
    const HostHandle h = registry.create(kParent, 10, 20, 300, 200, u"/tmp/profile", u"file:///start.html");
    ASSERT_NE(h, 0u);
    EXPECT_EQ(backend.posted, std::vector<std::uintptr_t>{h});  // registered, browser not there yet
    EXPECT_EQ(backend.take(), (Lines{"window 1 +", "environment? /tmp/profile"}));
    // Creation takes a position and a size, while Bounds holds edges: 10 + 300 gives right 310,
    // and 20 + 200 gives bottom 220.
    EXPECT_EQ(backend.windows[1], (Bounds{10, 20, 310, 220}));

    // Before the browser: the bounds are stored and the window moves; the navigation waits.
    registry.resize(h, 0, 0, 640, 480);
    // Only the latest request is kept while the browser is missing: the second address replaces
    // the first, which had itself replaced start.html from the creation.
    registry.navigate(h, u"file:///first.html");
    registry.navigate(h, u"file:///second.html");
    EXPECT_EQ(backend.take(), (Lines{"move 1"}));
    Bounds b;
    // Starts as true so that the check for false below proves state_of wrote to it.
    bool ready = true;
    ASSERT_TRUE(registry.state_of(h, b, ready));
    EXPECT_EQ(b, (Bounds{0, 0, 640, 480}));
    EXPECT_FALSE(ready);

    backend.browser_arrives();
    // Bounds and visibility come before the page, and the bounds are those of the later resize,
    // not of the creation.
    EXPECT_EQ(backend.take(),
              (Lines{"controller? 1", "bounds 1 0,0,640,480", "visible 1 1", "nav 1 file:///second.html"}));
    ASSERT_TRUE(registry.state_of(h, b, ready));
    EXPECT_TRUE(ready);

    // Once ready, navigation and resizing act at once; the view fills the host window.
    registry.navigate(h, u"https://example.org/");
    // The position 5,6 goes to the host window only. The view is placed relative to that window,
    // so it gets 0,0 and the size 100 by 50.
    registry.resize(h, 5, 6, 100, 50);
    EXPECT_EQ(backend.take(), (Lines{"nav 1 https://example.org/", "move 1", "bounds 1 0,0,100,50"}));
    EXPECT_TRUE(backend.debug.empty());
}

// A null and an empty folder both reach the backend as empty text, and a null and an empty address
// both mean that no navigation follows.
TEST_F(HostRegistryTest, InitialPageAndDefaultFolderWhenNothingElseIsAsked) {
    struct Case {
        const char16_t* folder;
        const char16_t* url;
        Lines after_controller;
    };
    const std::vector<Case> cases = {
        {nullptr, u"file:///a.html", {"bounds 1 0,0,50,40", "visible 1 1", "nav 1 file:///a.html"}},
        {u"", nullptr, {"bounds 1 0,0,50,40", "visible 1 1"}},
        {u"/f", u"", {"bounds 1 0,0,50,40", "visible 1 1"}},
    };
    for (const Case& c : cases) {
        // A new backend for each case starts the window ids again at 1, which the expected lines
        // depend on.
        FakeBackend fresh;
        HostRegistry r(fresh);
        const HostHandle h = r.create(kParent, 0, 0, 50, 40, c.folder, c.url);
        ASSERT_NE(h, 0u);
        EXPECT_EQ(fresh.take(),
                  (Lines{"window 1 +", std::string("environment? ") + (c.folder ? narrow(c.folder) : "")}));
        fresh.environment_arrives();
        // Discards the "controller? 1" line so that the comparison below holds only what the
        // controller's arrival caused.
        fresh.take();
        fresh.controller_arrives();
        EXPECT_EQ(fresh.take(), c.after_controller);
    }
}

TEST_F(HostRegistryTest, TwoHostsAreIndependentAndEachCreationPostsItsOwnNotice) {
    const HostHandle a = registry.create(kParent, 0, 0, 10, 10, nullptr, u"file:///a.html");
    const HostHandle b = registry.create(kParent, 0, 0, 20, 20, nullptr, u"file:///b.html");
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(backend.posted, (std::vector<std::uintptr_t>{a, b}));
    backend.take();
    backend.browser_arrives();  // a's
    // Destroying the first host while the second still waits for its environment shows that the
    // second's pending steps survive. The first is closed, released and loses its window, in that
    // order.
    registry.destroy(a);
    backend.environment_arrives();
    backend.controller_arrives();  // b's
    EXPECT_EQ(backend.take(),
              (Lines{"controller? 1", "bounds 1 0,0,10,10", "visible 1 1", "nav 1 file:///a.html", "close 1",
                     "release 1", "window 1 -", "controller? 2", "bounds 2 0,0,20,20", "visible 2 1",
                     "nav 2 file:///b.html"}));
    EXPECT_FALSE(registry.has(a));
    EXPECT_TRUE(registry.has(b));
}

// A host destroyed before its browser arrived: its window and record go at once, and the steps that
// arrive afterwards touch nothing (a controller is closed and let go).
TEST_F(HostRegistryTest, DestroyBeforeTheBrowserLeavesLateArrivalsHarmless) {
    const HostHandle early = registry.create(kParent, 0, 0, 10, 10, nullptr, u"file:///x.html");
    const HostHandle middle = registry.create(kParent, 0, 0, 10, 10, nullptr, u"file:///y.html");
    backend.take();
    // The completion for this host stays in the backend's queue, so the next environment to arrive
    // is still this one's.
    registry.destroy(early);
    EXPECT_EQ(backend.take(), (Lines{"window 1 -"}));
    backend.environment_arrives();  // early's: no controller is asked for
    EXPECT_TRUE(backend.take().empty());

    backend.environment_arrives();  // middle's
    EXPECT_EQ(backend.take(), (Lines{"controller? 2"}));
    registry.destroy(middle);
    backend.controller_arrives();
    // The window goes during destroy, before any controller exists. The controller that arrives
    // later is closed and released without bounds, visibility or a page.
    EXPECT_EQ(backend.take(), (Lines{"window 2 -", "close 2", "release 2"}));
    EXPECT_EQ(registry.size(), 0u);
}

TEST_F(HostRegistryTest, HandlesThatNameNoHostAreIgnored) {
    const HostHandle h = registry.create(kParent, 0, 0, 10, 10, nullptr, nullptr);
    backend.browser_arrives();
    registry.destroy(h);
    backend.take();
    // The strays are null, the number the fake used for the window, the destroyed handle, its
    // neighbour and the parent's value, so neither a window id nor a parent passes for a host.
    for (HostHandle stray : {HostHandle{0}, HostHandle{1}, h, h + 1, HostHandle{kParent}}) {
        registry.navigate(stray, u"file:///z.html");
        registry.resize(stray, 0, 0, 1, 1);
        registry.destroy(stray);
    }
    EXPECT_TRUE(backend.take().empty());
    // A new host never gets the handle of a destroyed one.
    EXPECT_NE(registry.create(kParent, 0, 0, 10, 10, nullptr, nullptr), h);
}

TEST_F(HostRegistryTest, FailuresLeaveNothingOrAHostWithoutBrowser) {
    // No window: null, one debug line, nothing registered or posted.
    backend.refuse_window = true;
    EXPECT_EQ(registry.create(kParent, 0, 0, 10, 10, nullptr, nullptr), 0u);
    EXPECT_EQ(backend.debug, (Lines{"[WebView2] Host window creation failed\n"}));
    // The environment refused at once: the window goes again, nothing is registered or posted.
    backend.refuse_window = false;
    backend.refuse_environment = true;
    backend.take();
    EXPECT_EQ(registry.create(kParent, 0, 0, 10, 10, nullptr, nullptr), 0u);
    // The window is made before the environment is asked for, so an immediate refusal has to take
    // it back.
    EXPECT_EQ(backend.take(), (Lines{"window 1 +", "environment? ", "window 1 -"}));
    EXPECT_EQ(registry.size(), 0u);
    EXPECT_TRUE(backend.posted.empty());

    // Later failures: the host stays registered without a browser until it is destroyed.
    backend.refuse_environment = false;
    const HostHandle a = registry.create(kParent, 0, 0, 10, 10, nullptr, u"file:///a.html");
    const HostHandle b = registry.create(kParent, 0, 0, 10, 10, nullptr, u"file:///b.html");
    // Completions run oldest first: this fails the environment of the first host, then the second
    // gets its environment but fails at the controller.
    backend.environment_arrives(false);
    backend.environment_arrives();
    backend.controller_arrives(false);
    // The log was not cleared, so the window failure is still first. The environment refused at
    // once added no line; only the one that failed later did.
    EXPECT_EQ(backend.debug,
              (Lines{"[WebView2] Host window creation failed\n", "[WebView2] Environment creation failed\n",
                     "[WebView2] Controller creation failed\n"}));
    for (HostHandle h : {a, b}) {
        Bounds bounds;
        bool ready = true;
        ASSERT_TRUE(registry.state_of(h, bounds, ready));
        EXPECT_FALSE(ready);
    }
    backend.take();
    registry.navigate(a, u"file:///c.html");
    registry.destroy(a);
    registry.destroy(b);
    // The ids start at 2 because the refused window took none and the window withdrawn after the
    // refused environment took 1. The navigation to c.html left no call.
    EXPECT_EQ(backend.take(), (Lines{"window 2 -", "window 3 -"}));
}

// Unloading frees the records: the controllers are let go, not closed, and the windows stay.
TEST(HostRegistryUnload, ReleasesControllersWithoutClosingThem) {
    FakeBackend backend;
    {
        // The inner scope ends the registry while the backend is still alive to record what its
        // destructor does.
        HostRegistry registry(backend);
        registry.create(0x5000, 0, 0, 10, 10, nullptr, nullptr);
        backend.browser_arrives();
        backend.take();
    }
    EXPECT_EQ(backend.take(), (Lines{"release 1"}));
    EXPECT_EQ(backend.windows.size(), 1u);
}

}  // namespace
}  // namespace vorna::browserhost
