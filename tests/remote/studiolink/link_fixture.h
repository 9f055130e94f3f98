// A studio link against the studio simulator on 127.0.0.1: the slots, the connection panel, a host
// that records what the window would show, and a pump that serves the socket events like the hub.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/hub/recording_sink.h"
#include "platform/net/socket_kit.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_cipher.h"
#include "remote/studiolink/connection_panel.h"
#include "remote/studiolink/connection_slots.h"
#include "remote/studiolink/link_host.h"
#include "remote/studiolink/main_commands.h"
#include "support/test_support.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna::test {

inline const std::string kTypedPassword = "Secret7";

class FakeHost : public LinkHost {
public:
    struct Shown {
        std::string title;
        std::string text;
        int kind = 0;
    };

    void show_message(const std::string& title, const std::string& text, int kind) override {
        std::lock_guard lock(mutex);
        shown.push_back({title, text, kind});
    }
    std::string text(int n) const override {
        std::lock_guard lock(mutex);
        const auto it = texts.find(n);
        return it == texts.end() ? std::string() : it->second;
    }
    // Later work waits for the test's clock (see LinkFixture::pass_ms and pump_until).
    void after(int ms, std::function<void()> then) override {
        std::lock_guard lock(mutex);
        pauses.push_back(ms);
        later.push_back({app_clock().monotonic_ms() + ms, std::move(then)});
    }
    // Runs the later work that is due on the test's clock, in the order it comes due (work it adds
    // that is due too runs as well).
    void run_due() {
        for (;;) {
            std::function<void()> next;
            {
                std::lock_guard lock(mutex);
                auto it = std::min_element(later.begin(), later.end(),
                                           [](const Later& a, const Later& b) { return a.due < b.due; });
                if (it == later.end() || it->due > app_clock().monotonic_ms()) return;
                next = std::move(it->then);
                later.erase(it);
            }
            next();
        }
    }
    void control_connection_closed() override { ++closed_states; }
    void place_transfer_window() override { ++transfer_window_placed; }
    void focus_control(const std::string& name) override { focused.push_back(name); }
    void show_connected_state() override { ++connected_states; }
    void set_login_label(const std::string& text) override { label = text; }
    void hide_connecting_notice() override { ++notices_hidden; }
    void free_remote_audio_mixer() override { ++mixers_freed; }
    void fill_address_book(const std::vector<AddressBookRow>& rows) override { book = rows; }
    std::optional<AddressBookRow> selected_address_book_row() override { return selected; }
    void set_panel_texts(const AddressBookRow& row) override { panel_texts = row; }
    void make_folders() override { ++folder_trees_made; }

    std::vector<Shown> messages() const {
        std::lock_guard lock(mutex);
        return shown;
    }

    mutable std::mutex mutex;
    std::map<int, std::string> texts;
    std::vector<Shown> shown;
    std::vector<int> pauses;
    struct Later {
        std::int64_t due = 0;
        std::function<void()> then;
    };
    std::vector<Later> later;
    std::vector<std::string> focused;
    std::string label;
    int closed_states = 0, transfer_window_placed = 0, connected_states = 0, notices_hidden = 0;
    int mixers_freed = 0, folder_trees_made = 0;
    std::vector<AddressBookRow> book;
    std::optional<AddressBookRow> selected;
    AddressBookRow panel_texts;
};

class LinkFixture : public AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        sink.install();
        stored_password = encipher_text(kTypedPassword, kDefaultTextCipherKey);
        for (int n : {298, 321, 407, 489, 628, 853, 920, 921, 922, 1298, 1440}) {
            host.texts[n] = "T" + std::to_string(n);
        }
        slot_table = std::make_unique<std::array<connection_slot, kConnectionSlots>>();
        settings = std::make_unique<settings_record>();
        link = std::make_unique<ConnectionSlots>(
            kit, std::span<connection_slot, kConnectionSlots>(*slot_table), *settings, host, options);
        link->init_slots();
        panel = std::make_unique<ConnectionPanel>(*link, session);
        install_main_commands(*link, *panel, session, nullptr);
    }

    void TearDown() override {
        sim.reset();
        panel.reset();
        link.reset();
        kit.shutdown();
        AppFolderFixture::TearDown();
    }

    // Starts the simulator; its frames carry the stored password.
    studiosim::StudioSim& start_sim(studiosim::SimOptions o = {}) {
        o.password = stored_password;
        sim = std::make_unique<studiosim::StudioSim>(o);
        EXPECT_TRUE(sim->start());
        return *sim;
    }

    // The panel filled for the simulator, as the operator types it.
    void fill_panel(int port) {
        panel->tbvornastudionome_Change("Studio One ");
        panel->tbvornastudioip_Change(" 127.0.0.1");
        panel->tbvornastudioporta_KeyUp(std::to_string(port));
        panel->tbvornastudiopassword_Change(kTypedPassword);
    }

    // Lets ms pass on the test's clock and runs the link's later work that has come due.
    void pass_ms(int ms) {
        clock.advance_ms(ms);
        host.run_due();
    }

    // Serves socket events as the message hub does, and the link's later work that is due, until
    // done() holds or the time is up.
    bool pump_until(const std::function<bool()>& done,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            host.run_due();
            if (done()) break;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left <= std::chrono::milliseconds(0)) return false;
            if (auto m = sink.wait_for(WM_APP_SOCKET_EVENT, std::min(left, std::chrono::milliseconds(50)))) {
                link->tcp_get(m->wparam);
            }
        }
        return true;
    }

    // Serves the link (as pump_until) until the simulator has received a command with that code
    // after the frame numbered after.
    std::optional<studiosim::ReceivedFrame> pump_for_code(std::uint8_t code, std::uint64_t after = 0) {
        std::optional<studiosim::ReceivedFrame> got;
        pump_until([&] {
            got = sim->wait_for_code(code, std::chrono::milliseconds(1), after);
            return got.has_value();
        });
        return got;
    }

    // Connects and logs in, until the configuration package's side slot is connected too; returns the
    // simulator's number of the control connection.
    int log_in() {
        fill_panel(sim->port());
        panel->connect_or_disconnect();
        EXPECT_TRUE(pump_until([&] {
            if ((link->flags(0) & slot_flag::logged_in) == 0) return false;
            for (int i = 1; i < kConnectionSlots; ++i)
                if (link->slot(i).transfer_kind == 16 && link->slot(i).socket >= 0) return true;
            return false;
        }));
        EXPECT_GE(link->slot(0).socket, 0);
        return 1;
    }

    std::string socket_log() const;

    ManualClock clock;
    ScopedClock scoped_clock{clock};
    RecordingSink sink;
    SocketKit kit;
    FakeHost host;
    LinkOptions options;
    std::string stored_password;
    std::unique_ptr<std::array<connection_slot, kConnectionSlots>> slot_table;
    std::unique_ptr<settings_record> settings;
    std::unique_ptr<ConnectionSlots> link;
    LinkSession session;
    std::unique_ptr<ConnectionPanel> panel;
    std::unique_ptr<studiosim::StudioSim> sim;
};

}  // namespace vorna::test
