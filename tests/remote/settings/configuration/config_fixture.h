// The configuration tests' shared pieces: a fresh <App> with the English texts, the program's tables as
// the state object holds them, a device list and a card engine that records what it is asked, and
// the main log's lines.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/forms/grab.h"
#include "remote/settings/configuration_window.h"
#include "remote/settings/device_choices.h"
#include "remote/settings/display_fonts.h"
#include "remote/settings/folder_list.h"
#include "remote/settings/language.h"
#include "remote/settings/message_window.h"
#include "remote/settings/settings_files.h"
#include "remote/settings/shell_context.h"
#include "remote/settings/shortcuts.h"
#include "support/settings_support.h"
#include "support/test_support.h"

namespace vorna::test {

// Surrounds the configuration window with real tables, real settings files and replaced outer
// parts, so that tests can drive it without sound hardware or dialogs. ConfigFixture::context()
// hands the window its services: a test sets next_file or answers before an action, but calls
// folder_answer or font_answer itself afterwards. RecordingEngine writes down card calls in order,
// and saves counts how often the settings were saved. The settings files and device lists are made
// on first use and then kept, so anything they read while being built has to be set before that.
inline audio::DeviceInfo output_device(std::string name, int freq = 48000, int chans = 2,
                                       std::uint32_t extra = 0) {
    return {std::move(name), "", audio::device_enabled | extra, freq, chans};
}
// The input flag is what separates this entry from an output device. Further flags are added to it
// and to the enabled flag, not put in their place.
inline audio::DeviceInfo input_device(std::string name, int freq = 44100, int chans = 2,
                                      std::uint32_t extra = 0) {
    return {std::move(name), "", audio::device_enabled | audio::device_input | extra, freq, chans};
}

// A settings file: the version 1.81 and the bytes of the table.
inline std::vector<std::uint8_t> versioned_file(const void* table, std::size_t size) {
    std::vector<std::uint8_t> out(4 + size);
    const std::uint8_t version[4] = {0x14, 0xAE, 0xE7, 0x3F};
    std::memcpy(out.data(), version, 4);
    // The table is copied as it lies in memory, directly behind the four version bytes, so the
    // pointer and size must describe one plain block of data.
    std::memcpy(out.data() + 4, table, size);
    return out;
}

// What the audio engine was asked, in order ("free 3 11", "init 11", ...).
class RecordingEngine final : public CardEngine {
public:
    explicit RecordingEngine(CardTable cards, DeviceListProvider& devices)
        : cards_(cards), devices_(devices) {}
    void restart_recorder_input() override { calls.push_back("recorder"); }
    void free_wasapi_card(std::int32_t code, int card) override {
        calls.push_back("free " + std::to_string(code) + " " + std::to_string(card));
    }
    std::int32_t init_card(int card) override {
        calls.push_back("init " + std::to_string(card));
        // The new code is written into the card's record during the call, so the caller finds the
        // card on another device although the result is 1 either way.
        if (moves_to != 0) cards_[static_cast<std::size_t>(card)].card_device_code = moves_to;
        return 1;
    }
    void verificacanali(int card) override {
        calls.push_back("channels " + std::to_string(card));
        card_record& c = cards_[static_cast<std::size_t>(card)];
        // Unlike the other calls this one also does real work: the card is fitted to the channel
        // count of the device it now has, so a move made by init_card shows in its channels.
        fit_card_channels(c, device_channel_count(devices_, c.card_device_code));
    }
    void cmdconfigcard_Click(int card) override { calls.push_back("properties " + std::to_string(card)); }
    // Counted apart from the calls, so hiding the window does not disturb a comparison of their
    // order.
    void hide_card_properties_window() override { ++hides; }
    // The fade value is not recorded, only the card.
    void set_ext_fade_out(int card, float) override { calls.push_back("fade " + std::to_string(card)); }
    void apri_preascolto(const playout_element& e, int mode) override {
        calls.push_back("prelisten " + std::string(e.file_name) + " " + std::to_string(mode));
    }
    std::vector<std::string> calls;
    int hides = 0;
    std::int32_t moves_to = 0;  // not 0: the card cannot play on its device and the engine moves it there

private:
    CardTable cards_;
    DeviceListProvider& devices_;
};

// Whether a line of today's main log, without its time, is the line.
inline bool logged(const std::string& line) {
    // The whole text has to be equal; a line that merely contains the wanted one does not count.
    for (const std::string& l : main_log_texts())
        if (l == line) return true;
    return false;
}

// The program's tables (settings, studio, cards, shortcuts, fonts, widths, choices) and the
// configuration window's services over them.
// The fixture's folder list as the settings files reach it: read and written, no folder joined.
class FixtureFolders final : public FolderDirectory {
public:
    explicit FixtureFolders(FolderList& list) : list_(list) {}
    // The empty answer means that no folder was found. Together with the empty aggiorna_percorsi,
    // loading settings leaves the list to percorsi_carica alone.
    std::string find_in_folder_list(const std::string&) override { return {}; }
    void percorsi_carica(const std::string& path) override { list_.percorsi_carica(path); }
    void aggiorna_percorsi(const std::string&) override {}
    void percorsi_salva() override { list_.percorsi_salva(); }

private:
    FolderList& list_;
};

// The tables come from a base class, and bases are built before members. The engine needs that,
// since its initialiser already takes the cards.
class ConfigFixture : public AppFolderFixture, protected SettingsTableSet {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        load_english(texts);
        set_ui_texts(&texts);
        // The mark is removed and set anew, so this test's thread counts as the UI thread whatever
        // an earlier test left behind.
        forget_ui_thread();
        note_ui_thread();
        set_message_presenter(&presenter);
        // The member was built with an empty folder, as app() is ready only after the base SetUp.
        // Assigning keeps the same object, so the reference held by folder_directory stays valid.
        folder_list = FolderList(FolderTable{folder_texts, folder_days}, app());
        default_fonts(fonts);
        default_shortcuts(shortcuts);
        for (auto& c : cards) c.set_card_volume(1.0f);
    }
    void TearDown() override {
        // The window goes before the device lists because its context holds a plain pointer to
        // them. The presenter and texts are taken back last, while both still exist.
        window.reset();
        combos.reset();
        remove_message_presenter(&presenter);
        set_ui_texts(nullptr);
        forget_ui_thread();
        AppFolderFixture::TearDown();
    }

    SettingsFiles& settings_files() {
        if (!files) {
            // The name is looked up at each call, so devices a test adds later are found too.
            sound.names = [this](int index) { return device_name(devices, index); };
            SettingsPorts s;
            s.devices = &sound;
            s.folders = &folder_directory;
            files = std::make_unique<SettingsFiles>(app(), view(), s, kDefaultTextCipherKey,
                                                    "VornaStudioRemote 1.0");
        }
        return *files;
    }

    ConfigurationContext context() {
        // The device lists are made once and shared by every context of a test, while the context
        // itself is filled anew on each call.
        if (!combos) combos = std::make_unique<DeviceCombos>(cards, settings, texts, devices, engine);
        ConfigurationContext c;
        c.texts = &texts;
        c.app_folder = app();
        c.settings = &settings;
        c.fonts = fonts;
        c.shortcuts = shortcuts;
        c.folders = &folder_list;
        c.devices = combos.get();
        c.command_bar_caption = [](int index) -> std::optional<std::string> {
            if (index < 1 || index > 24) return std::nullopt;  // label 0 does not exist
            return "Command " + std::to_string(index);
        };
        // Saving is counted and then really done, so a test can also read the written files.
        c.save_settings = [this] {
            ++saves;
            settings_files().save_settings();
        };
        c.fonts_file_unreadable = [this] { return settings_files().unreadable("VornaFonts.dat"); };
        // Answers at once with next_file. Left unset, it passes on no file, as when the user
        // cancels.
        c.choosers.open_file = [this](QWidget*, const std::string&, const std::string&, const std::string&,
                                      std::function<void(std::optional<std::string>)> answer) {
            answer(next_file);
        };
        // Only keeps the callback, so the test can look at the waiting window first and then
        // answer, or not answer at all.
        c.choosers.choose_folder = [this](QWidget*, const std::string&, const std::string&,
                                          std::function<void(std::optional<std::string>)> answer) {
            folder_answer = std::move(answer);
        };
        c.choosers.choose_font = [this](QWidget*, const FontChoice& initial,
                                        std::function<void(std::optional<FontChoice>)> answer) {
            // The font offered at the start is kept too, so a test can check what the chooser
            // would have shown.
            font_initial = initial;
            font_answer = std::move(answer);
        };
        c.choosers.ask_yes_no_cancel = [this](QWidget*, const std::string& title, const std::string& text,
                                              std::function<void(int)> answer) {
            questions.push_back(title + "|" + text);
            // With no prepared answer left, 2 is given.
            if (answers.empty()) return answer(2);
            const int a = answers.front();
            // Removed before the callback runs, as that may ask the next question at once and must
            // then get the next answer.
            answers.erase(answers.begin());
            answer(a);
        };
        return c;
    }
    ConfigurationWindow& open_window() {
        show_configuration_window(window, context());
        // Pending events are handled first, so the window is shown and laid out before the test
        // uses it.
        QApplication::processEvents();
        return *window;
    }
    void screenshot(QWidget* w, const std::string& name) {
        QApplication::processEvents();
        EXPECT_TRUE(grab_to_png(w, output_dir() + name + ".png"));
    }

    ManualClock clock{46377.5};  // 21 December 2026, noon
    // Declared after the clock and so destroyed before it; the replaced clock is given back while
    // it still exists.
    ScopedClock clock_scope{clock};
    LanguageTexts texts;
    RecordingPresenter presenter;

    // The folder list is set up over these two arrays, so they are declared before it. The days
    // start at zero.
    std::array<std::string, kFolderEntries> folder_texts;
    std::array<std::int32_t, kFolderEntries> folder_days{};
    FolderList folder_list{FolderTable{folder_texts, folder_days}, ""};
    FixtureFolders folder_directory{folder_list};
    FakeSoundDevices sound;

    FixedDeviceList devices;
    RecordingEngine engine{cards, devices};
    std::unique_ptr<SettingsFiles> files;
    std::unique_ptr<DeviceCombos> combos;
    std::unique_ptr<ConfigurationWindow> window;
    int saves = 0;

    std::optional<std::string> next_file;
    // Empty until a chooser has been opened; calling an empty std::function throws.
    std::function<void(std::optional<std::string>)> folder_answer;
    std::function<void(std::optional<FontChoice>)> font_answer;
    FontChoice font_initial;
    // Used up from the front, one for each question, in the order they are asked.
    std::vector<int> answers;
    std::vector<std::string> questions;
};

}  // namespace vorna::test
