// The device combos: device lists from a device list and from the audio kit, the log mode, devices
// that moved or vanished, applying a choice to a card, the channel-pair rules of the card properties
// window, the sound settings button, and the encoder and video-position lists.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "config_fixture.h"
#include "platform/audio/audio_kit.h"
#include "platform/audio/scripted_audio_backend.h"
#include "platform/forms/check_caption.h"
#include "platform/records/byte_io.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "remote/audio/encoder_presets.h"

namespace vorna {
namespace {

using test::input_device;
using test::output_device;

// Checks how audio devices become combo entries and how a chosen entry becomes a card's record.
// One number runs through it all: a device's code is its index in the device list plus one, 0 is
// the remote mix, and negative codes are the special entries; it is both the combo's item data and
// card_device_code. The tests set up devices and cards, choose an entry by emitting activated,
// then read the card and the ordered calls the engine received. Channel pairs 1 to 4 are bits 1 to
// 4 of card_channel_pairs. The entries() overloads turn a list or a combo into text and code
// pairs, so order, text and code are compared at once.
std::vector<std::pair<std::string, std::int32_t>> entries(const std::vector<Choice>& choices) {
    std::vector<std::pair<std::string, std::int32_t>> out;
    for (const Choice& c : choices) out.emplace_back(c.text, c.data);
    return out;
}

// Gives the combo's rows in display order. A row added without data reads as 0, because toInt() of
// an empty QVariant is 0; the "untouched" row of the log test relies on this.
std::vector<std::pair<std::string, std::int32_t>> entries(const QComboBox* combo) {
    std::vector<std::pair<std::string, std::int32_t>> out;
    for (int i = 0; i < combo->count(); ++i)
        out.emplace_back(from_qstring(combo->itemText(i)), combo->itemData(i).toInt());
    return out;
}

// A machine with two outputs, a microphone, a loopback capture, an unplugged and a disabled output.
std::vector<audio::DeviceInfo> machine() {
    // The order matters, because the position is the index shown in the text and the code is one
    // more: HDMI at index 2 is listed as "2 - HDMI" with code 3. Devices left out of a list still
    // count, so the indexes have gaps.
    return {output_device("Speakers"),
            input_device("Microphone"),
            output_device("HDMI", 48000, 6),
            input_device("Monitor of Speakers", 48000, 2, audio::device_loopback),
            output_device("Headset", 44100, 2, audio::device_unplugged),
            {"Old card", "", 0, 44100, 2}};
}

class DeviceChoicesTest : public test::ConfigFixture {};

TEST_F(DeviceChoicesTest, ListsOfferOnlyTheDevicesOfTheirDirection) {
    devices.devices() = machine();
    struct Case {
        const char* what;
        // mix and loopback are passed on only for the input lists; the output lists take webcast
        // alone.
        bool input, mix, webcast, loopback;
        std::vector<std::pair<std::string, std::int32_t>> expected;
    };
    // No case expects the unplugged Headset or the disabled Old card. The input list without mix
    // and webcast still opens with an entry of its own, code -2, ahead of the microphone.
    const Case cases[] = {
        {"outputs",
         false,
         false,
         false,
         false,
         {{"Vorna Ruduze Mix", 0}, {"0 - Speakers - 48KHz", 1}, {"2 - HDMI - 48KHz - 6ch", 3}}},
        {"outputs with webcast",
         false,
         false,
         true,
         false,
         {{"Webcast", -1},
          {"Vorna Ruduze Mix", 0},
          {"0 - Speakers - 48KHz", 1},
          {"2 - HDMI - 48KHz - 6ch", 3}}},
        {"inputs without mix or webcast",
         true,
         false,
         false,
         false,
         {{texts.text(929), -2}, {"1 - Microphone - 44KHz", 2}}},
        {"recorder inputs with loopback",
         true,
         true,
         true,
         true,
         {{"Webcast", -1},
          {"Vorna Ruduze Mix", 0},
          {"1 - Microphone - 44KHz", 2},
          {"Loopback 3 - Monitor of Speakers - 48KHz", 4}}},
    };
    for (const Case& c : cases) {
        std::vector<Choice> got;
        if (c.input)
            input_device_choices(devices, texts, c.mix, c.webcast, c.loopback, false, got);
        else
            output_device_choices(devices, texts, c.webcast, false, got);
        // The case's name is printed on failure, as all cases share this one line.
        EXPECT_EQ(entries(got), c.expected) << c.what;
    }
}

TEST_F(DeviceChoicesTest, LogModeWritesOutputsThenInputsFromTheAudioKitAndTouchesNoControl) {
    audio::ScriptedAudioBackend backend;
    // The outputs stand first and last with the captures between them, so the grouping by
    // direction shows in the log: 0, 3 and 4 come before 1 and 2. Index 4 is the kit's own null
    // output, which follows the four endpoints given here.
    backend.set_endpoints({{"Speakers", "out:Speakers", false, true, false, 48000, 2, 0},
                           {"Line in", "in:Line in", true, false, false, 44100, 2, 1},
                           {"Monitor", "in:Monitor", true, false, true, 48000, 2, 2},
                           {"HDMI", "out:HDMI", false, false, false, 48000, 8, 3}});
    audio::KitOptions options;
    options.null_clock = audio::NullClock::offline;
    options.backend = &backend;
    audio::AudioKit kit(options);
    KitDeviceList kit_devices = kit_device_list(kit);
    settings.list_loopback_inputs = 1;
    // A separate object over the kit's devices; the fixture's own combos and device list take no
    // part in this test.
    DeviceCombos kit_combos(cards, settings, texts, kit_devices, engine);
    QWidget parent;
    QComboBox* combo = kit_combos.create_combo(11, &parent);
    // A marker row: if logging filled or cleared the combo, the comparison at the end would fail.
    combo->addItem("untouched");

    kit_combos.log_devices();

    // Keeps the log lines that look like a device, with both " - " and "KHz", so that other log
    // output does not disturb the comparison of the order.
    std::vector<std::string> listed;
    for (const std::string& l : test::main_log_texts())
        if (l.find(" - ") != std::string::npos && l.find("KHz") != std::string::npos) listed.push_back(l);
    EXPECT_EQ(listed, (std::vector<std::string>{"0 - Speakers - 48KHz", "3 - HDMI - 48KHz - 8ch",
                                                "4 - Vorna null output (no sound) - 44KHz",
                                                "1 - Line in - 44KHz", "Loopback 2 - Monitor - 48KHz"}));
    EXPECT_EQ(entries(combo), (std::vector<std::pair<std::string, std::int32_t>>{{"untouched", 0}}));
}

TEST_F(DeviceChoicesTest, SavedDeviceThatMovedIsFoundByNameAndShownSelected) {
    // The card file of the last run: card 11 on "USB Desk" at index 3 (code 4); the desk is now at
    // index 5 and index 3 names another device.
    std::vector<card_record> saved(kCardCount);
    saved[11].card_device_code = 4;
    // The id holds the bare name, which stays the same when the device moves, while the display
    // name below has the old index in it.
    write_field(saved[11].card_device_id, "USB Desk");
    write_field(saved[11].card_device_name, "3 - USB Desk - 48KHz");
    test::write_bytes(app() + "VornaRemoteDevices.cfg",
                      test::versioned_file(saved.data(), saved.size() * sizeof(card_record)));
    // Index 3 is now Bluetooth, also an output. A card that kept code 4 would play there without
    // any error, so the code has to follow the name to index 5, code 6.
    devices.devices() = {output_device("Speakers"),  input_device("Microphone"), output_device("HDMI"),
                         output_device("Bluetooth"), input_device("Webcam"),     output_device("USB Desk")};

    // Has to come after the card file and the device list are in place, since it compares the one
    // with the other.
    settings_files().load_settings();

    EXPECT_TRUE(test::logged("Device index change: USB Desk from index 3 to index 5"));
    EXPECT_EQ(cards[11].card_device_code, 6);
    ConfigurationWindow& w = open_window();
    auto* combo = w.form()->control<QComboBox>("cbaudioselect", 11);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(from_qstring(combo->currentText()), "5 - USB Desk - 48KHz");
    // isVisibleTo asks whether the button would show when the form does, so the result does not
    // depend on the form being on screen.
    EXPECT_TRUE(w.form()->control<QPushButton>("cmdconfigcard", 11)->isVisibleTo(w.form()));
    EXPECT_EQ(from_qstring(w.form()->control<QLabel>("lbconfigcard", 11)->text()), "");  // no pair chosen yet
}

TEST_F(DeviceChoicesTest, DeviceThatNoLongerExistsKeepsItsCodeAndShowsNoSelection) {
    // Code 9 means index 8, far past the end of a list with one device.
    cards[11].card_device_code = 9;
    write_field(cards[11].card_device_id, "Gone");
    devices.devices() = {output_device("Speakers")};
    settings_files().load_settings();
    ConfigurationWindow& w = open_window();
    auto* combo = w.form()->control<QComboBox>("cbaudioselect", 11);
    EXPECT_EQ(cards[11].card_device_code, 9);
    // The combo selects nothing and does not fall back to the mix, which would suggest a choice
    // nobody made.
    EXPECT_EQ(combo->currentIndex(), -1);
    // Just the mix and Speakers: no row is added for the missing device.
    EXPECT_EQ(combo->count(), 2);
    // Opening the window only shows the state; the engine is not asked to do anything.
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(DeviceChoicesTest, ChoosingADeviceReinitialisesTheCardOnlyWhenItChanges) {
    devices.devices() = {output_device("Speakers"), output_device("Surround", 48000, 8)};
    // 0x1E sets bits 1 to 4, all four channel pairs, so the cut to a stereo device can be seen
    // later.
    cards[11].card_channel_pairs = 0x1E;
    ConfigurationWindow& w = open_window();
    auto* combo = w.form()->control<QComboBox>("cbaudioselect", 11);
    auto* button = w.form()->control<QPushButton>("cmdconfigcard", 11);
    EXPECT_FALSE(button->isVisibleTo(w.form()));  // the remote mix

    // The entry that is already the card's device: nothing.
    combo->setCurrentIndex(combo->findData(0));
    emit combo->activated(combo->currentIndex());
    EXPECT_TRUE(engine.calls.empty());

    combo->setCurrentIndex(combo->findData(1));
    emit combo->activated(combo->currentIndex());
    // The order is part of the check: the card is freed on its old device (0) and on the new one
    // (1), then initialised, and its channels are checked last.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"free 0 11", "free 1 11", "init 11", "channels 11"}));
    EXPECT_EQ(cards[11].card_device_code, 1);
    EXPECT_EQ(read_field(cards[11].card_device_name), "0 - Speakers - 48KHz");
    EXPECT_EQ(read_field(cards[11].card_device_id), "");
    EXPECT_EQ(cards[11].card_channel_pairs, 0x2u);  // a stereo device keeps pair 1 only
    EXPECT_TRUE(button->isVisibleTo(w.form()));
    EXPECT_EQ(from_qstring(w.form()->control<QLabel>("lbconfigcard", 11)->text()), " - ch1/2");

    // Tag "1": the same device is applied again.
    engine.calls.clear();
    set_tag(combo, "1");
    // Called directly, without a new selection. As the mix showed above, choosing the current
    // device does nothing, so only the tag can cause the calls below.
    combos->cbaudioselect_Click(11);
    // Old and new device are the same here, so both free calls name device 1.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"free 1 11", "free 1 11", "init 11", "channels 11"}));
    // The tag is used up by one application; if it stayed, choosing the same entry later would
    // restart the card again.
    EXPECT_EQ(tag(combo), "");

    // Back to the mix: the button and the channel text belong to real devices and must both go.
    combo->setCurrentIndex(combo->findData(0));
    emit combo->activated(combo->currentIndex());
    EXPECT_FALSE(button->isVisibleTo(w.form()));
    EXPECT_EQ(from_qstring(w.form()->control<QLabel>("lbconfigcard", 11)->text()), "");
}

// A device that cannot play (it does not open): the engine moves the card, and the combo shows where
// the card plays now.
TEST_F(DeviceChoicesTest, AChoiceThatCannotPlayShowsWhereTheCardPlaysInstead) {
    devices.devices() = {output_device("Speakers"), output_device("Surround", 48000, 8)};
    ConfigurationWindow& w = open_window();
    auto* combo = w.form()->control<QComboBox>("cbaudioselect", 11);
    // Makes the engine put the card on code 1 when the choice below asks for code 2, as it would
    // for a device that does not open.
    engine.moves_to = 1;
    combo->setCurrentIndex(combo->findData(2));
    emit combo->activated(combo->currentIndex());
    EXPECT_EQ(cards[11].card_device_code, 1);
    // The combo has to follow the card's record after the engine ran, not keep the row the user
    // picked.
    EXPECT_EQ(combo->currentData().toInt(), 1);
    EXPECT_EQ(from_qstring(combo->currentText()), "0 - Speakers - 48KHz");
    EXPECT_TRUE(w.form()->control<QPushButton>("cmdconfigcard", 11)->isVisibleTo(w.form()));
}

TEST_F(DeviceChoicesTest, RecorderInputChangeRestartsTheRecorderInput) {
    devices.devices() = {input_device("Microphone")};
    // No configuration window is opened in this test, so context() is called before combos is
    // used.
    context();
    QWidget recorder;
    QComboBox* combo = combos->create_combo(8, &recorder);
    combos->riempicbaudioin(8, true, true);
    combo->setCurrentIndex(combo->findData(1));
    emit combo->activated(combo->currentIndex());
    // Card 8 takes another path than card 11: the recorder input is restarted, with no free or
    // init calls.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"recorder", "channels 8"}));
    EXPECT_EQ(cards[8].card_device_code, 1);

    // The recorder window outlives the combos' object: its choices no longer reach it.
    combos.reset();
    // Row 0 is a special entry, not the microphone, so a connection still alive would change the
    // code from 1.
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    EXPECT_EQ(cards[8].card_device_code, 1);
}

TEST(ChannelPairs, TickedPairsFollowTheCardRules) {
    struct Case {
        int card;
        // ticked[0] is pair 1, which is bit 1 of the mask, so every position is shifted by one;
        // bit 0 belongs to no pair.
        std::array<bool, 4> ticked;
        std::uint32_t before, after;
    };
    // Example: pairs 2 and 3 are 0x4 + 0x8 = 0xC on output card 11, but only 0x4 on input card 8.
    // Pairs 1 and 4 are 0x2 + 0x10 = 0x12, added to the untouched 0x40000000. Bits of pairs no
    // longer ticked are cleared, as the last case shows for 0x6.
    const Case cases[] = {
        {8, {false, true, true, false}, 0x2, 0x4},      // an input keeps its first ticked pair
        {11, {false, true, true, false}, 0x2, 0xC},     // an output keeps every ticked pair
        {11, {false, false, false, false}, 0x1E, 0x0},  // nothing ticked: no pair
        {28, {false, true, true, true}, 0x0, 0x2},      // cards 27..29: pair 1 only
        {27, {false, false, false, false}, 0x0, 0x2},
        {11, {true, false, false, true}, 0x40000000, 0x40000012},  // the other bits stay
        {2, {false, false, false, true}, 0x40000006, 0x40000010},
    };
    for (const Case& c : cases) {
        card_record card{};
        card.card_channel_pairs = c.before;
        // Starts at a value other than 3, so the check below proves the buffer is stored in every
        // case, even when no pair is ticked.
        card.card_buffer_choice = 1;
        apply_channel_pairs(card, c.card, c.ticked, 3);
        EXPECT_EQ(card.card_channel_pairs, c.after) << "card " << c.card;
        EXPECT_EQ(card.card_buffer_choice, 3);
    }
}

// The channel-pair part of the card properties window, as its builder makes it.
struct CardWindow {
    // The owner is passed on as the form's parent and this struct deletes nothing, so the owner
    // must outlive its use.
    explicit CardWindow(QWidget* owner) : form(new Form("frmproprietaschedaaudio", owner)) {
        // Counts from 1 so that n is the pair's number; element 0 of both arrays stays null. For n
        // = 3 the caption is ch5/6.
        for (int n = 1; n <= 4; ++n) {
            // bind() is given only the form, so the control names and indexes made here are what
            // it can find the controls by.
            boxes[n] = make_control_at<QCheckBox>(form, "chkdevicemask", n);
            labels[n] = make_control_at<Label>(form, "lbchkdevicemask", n,
                                               QString("ch%1/%2").arg(2 * n - 1).arg(2 * n));
        }
        buffer = make_control<QComboBox>(form, "cbdevicebuffer");
        buffer->addItems({"Default", "Low", "Normal", "High"});
        apply = make_control<QPushButton>(form, "cmdapplicadevicemask");
        sound = make_control<QPushButton>(form, "cmdproprietawasapiasio");
    }
    // cmdconfigcard_Click's filling for a card: every box set by the program, then its click handler.
    void open_for(CardPropertiesControls& controls, const card_record& card, int k) {
        apply->setEnabled(false);
        // The tags carry the context of the window: the Apply button holds the card's number, the
        // sound button the card's device code.
        set_tag(apply, std::to_string(k));
        set_tag(sound, std::to_string(card.card_device_code));
        buffer->setCurrentIndex(card.card_buffer_choice);
        for (int n = 1; n <= 4; ++n) {
            boxes[n]->setChecked((card.card_channel_pairs >> n) & 1);
            // Marks the box as set by the program before its handler runs. The test expects Apply
            // to be still disabled after this loop, so the handler must not take it for a change
            // by the user.
            set_tag(boxes[n], "1");
            controls.chkdevicemask_Click(n);
        }
        form->show();
    }
    Form* form;
    std::array<QCheckBox*, 5> boxes{};
    std::array<Label*, 5> labels{};
    QComboBox* buffer;
    QPushButton* apply;
    QPushButton* sound;
};

TEST_F(DeviceChoicesTest, CardPropertiesApplyPairsAndBufferAndReapplyTheCard) {
    // Eight channels, so all four pairs exist on the device and the result is decided by the ticks
    // alone.
    devices.devices() = {input_device("Interface", 48000, 8)};
    context();
    QWidget recorder;
    QComboBox* combo = combos->create_combo(8, &recorder);
    // The code is set before the combo is filled, so that the fill can select the card's device.
    cards[8].card_device_code = 1;
    cards[8].card_channel_pairs = 0x2;
    combos->riempicbaudioin(8, true, true);
    CardWindow win(&recorder);
    std::vector<std::string> started;
    CardPropertiesControls controls(*combos, texts,
                                    {"pavucontrol", [](std::string_view) { return std::string(); },
                                     [&](const std::string& p) {
                                         started.push_back(p);
                                         return true;
                                     }});
    controls.bind(win.form);
    win.open_for(controls, cards[8], 8);
    EXPECT_FALSE(win.apply->isEnabled());
    // Only pair 1 is set in 0x2, so only its label starts green.
    EXPECT_EQ(text_colour(win.labels[1]), colour_green);
    EXPECT_EQ(text_colour(win.labels[2]), colour_grey_caption);

    // The label of a disabled box does nothing; of an enabled one it ticks the box.
    win.boxes[4]->setEnabled(false);
    QTest::mouseClick(win.labels[4], Qt::LeftButton);
    EXPECT_FALSE(win.boxes[4]->isChecked());
    QTest::mouseClick(win.labels[3], Qt::LeftButton);
    EXPECT_TRUE(win.boxes[3]->isChecked());
    EXPECT_TRUE(win.apply->isEnabled());
    EXPECT_EQ(text_colour(win.labels[3]), colour_green);

    // Card 8 is an input and keeps just its first ticked pair: with pair 1 still on, the result
    // would be 0x2 and not 0x8.
    QTest::mouseClick(win.boxes[1], Qt::LeftButton);  // pair 1 off: pair 3 is the first ticked
    win.buffer->setCurrentIndex(2);
    // Drops what was recorded so far, so that the comparison below covers the Apply click alone.
    engine.calls.clear();
    QTest::mouseClick(win.apply, Qt::LeftButton);
    EXPECT_EQ(cards[8].card_channel_pairs, 0x8u);
    EXPECT_EQ(cards[8].card_buffer_choice, 2);
    // The device code is still 1, yet the card is applied again, since its pairs and buffer
    // changed.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"recorder", "channels 8"}));
    // With no tag left behind, choosing the same device later is again without effect.
    EXPECT_EQ(tag(combo), "");
}

TEST_F(DeviceChoicesTest, SoundSettingsButtonStartsPavucontrolOrSaysItIsMissing) {
    context();
    QWidget owner;
    CardWindow win(&owner);
    // The lookup function captures this by reference, so changing it later acts like installing
    // the program while the window is open.
    std::string installed;
    std::vector<std::string> started;
    CardPropertiesControls controls(*combos, texts,
                                    {"pavucontrol", [&](std::string_view) { return installed; },
                                     [&](const std::string& p) {
                                         started.push_back(p);
                                         return true;
                                     }});
    controls.bind(win.form);
    win.form->show();

    set_tag(win.sound, "0");  // the remote mix has no device settings
    QTest::mouseClick(win.sound, Qt::LeftButton);
    EXPECT_TRUE(presenter.shown.empty());

    // Any real device will do here; the lookup still returns an empty path, which counts as not
    // installed.
    set_tag(win.sound, "3");
    QTest::mouseClick(win.sound, Qt::LeftButton);
    // An assertion that stops the test, as the next line reads the first message.
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_NE(presenter.shown[0].label.find("pavucontrol is not installed"), std::string::npos);
    EXPECT_TRUE(started.empty());

    installed = "/usr/bin/pavucontrol";
    QTest::mouseClick(win.sound, Qt::LeftButton);
    // The lookup ran again on this click and the full path it returned was started, not the bare
    // program name.
    EXPECT_EQ(started, (std::vector<std::string>{"/usr/bin/pavucontrol"}));
    EXPECT_TRUE(test::logged("Start /usr/bin/pavucontrol"));
}

TEST(EncoderChoices, ListsFollowTheFamiliesOrderAndTheStereoAndWavRules) {
    std::array<encoder_preset, kEncoderPresetRows> table{};
    // Rows 0 to 67 are filled, many more than the lists offer, so the test also shows which rows
    // are left out.
    for (int n = 0; n <= 67; ++n) fill_encoder_preset(table[static_cast<std::size_t>(n)], n);
    auto describe = [&](int n) { return descriviencoder(table, n); };
    auto numbers = [](const std::vector<Choice>& v) {
        std::vector<int> out;
        for (const Choice& c : v) out.push_back(c.data);
        return out;
    };
    std::vector<int> all;
    // The ranges are in display order, not number order: 15 to 26 comes first, 0 to 11 third. That
    // makes 37 entries; rows 12 to 14, 27 to 32 and 46 to 67 are never offered.
    for (auto [a, b] : {std::pair{15, 26}, {33, 41}, {0, 11}, {42, 43}, {44, 45}})
        for (int n = a; n <= b; ++n) all.push_back(n);
    EXPECT_EQ(numbers(encoder_choices(table, false, false, describe)), all);
    // The two flags ask for stereo presets only and for no WAV, which are numbers 44 and 45.
    const auto stereo = encoder_choices(table, true, true, describe);
    for (const Choice& c : stereo) {
        EXPECT_EQ(table[static_cast<std::size_t>(c.data)].channels, 2) << c.text;
        EXPECT_LT(c.data, 44) << "no WAV";
        EXPECT_EQ(c.text.find("Mono"), std::string::npos);
    }
    EXPECT_EQ(stereo.front().text, "MP3 48k");

    QComboBox combo;
    combo.addItem("kept");
    // This fill appends: the row already there stays first, and the entry with data 20 is
    // selected, wherever it stands.
    riempicbcodec(window_handle(&combo), table, 20, true, true, describe);
    EXPECT_EQ(from_qstring(combo.itemText(0)), "kept");
    EXPECT_EQ(combo.currentData().toInt(), 20);
}

TEST_F(DeviceChoicesTest, VideoPositionsKeepTheirOrderAndTheTooltipShowsTheChoice) {
    QWidget parent;
    auto* combo = new QComboBox(&parent);
    // This row has no data and would read as 0. The expected order has a single 0 in front, so the
    // fill must clear the combo first, unlike the encoder list.
    combo->addItem("old");
    riempicbposizionevideo(window_handle(combo), texts, 12, true);
    std::vector<int> order;
    for (int i = 0; i < combo->count(); ++i) order.push_back(combo->itemData(i).toInt());
    // Row and number differ: position 12 stands in row 10. Code that reads or sets a position has
    // to go through the item data.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 10, 2, 3, 11, 4, 5, 6, 7, 12, 8, 9, 13, 14}));
    EXPECT_EQ(from_qstring(combo->currentText()), texts.text(1419));
    EXPECT_EQ(combo->toolTip(), combo->currentText());
    riempicbposizionevideo(0, texts, 1, false);  // no control: nothing
}

TEST_F(DeviceChoicesTest, PrelistenOfAnInputOpensItsExtElement) {
    // The card number appears twice in the element, as its sub-type and in the name EXT8.
    const playout_element e = input_prelisten_element(8);
    EXPECT_EQ(e.kind, element_kind::event);
    EXPECT_EQ(e.sub_type, 8);
    EXPECT_EQ(read_field(e.file_name), "EXT8");
    context();
    combos->cmdpreascoltomixer_Click(8);
    EXPECT_EQ(engine.calls.back(), "prelisten EXT8 -1");
}

TEST_F(DeviceChoicesTest, WithoutTheAudioEngineTheCardTableStaysConsistent) {
    devices.devices() = {output_device("Surround", 48000, 6)};
    // Works on the fixture's own cards and devices, so its effects are read from the same records
    // as elsewhere.
    DevicelessCardEngine deviceless(cards, devices);
    cards[11].card_device_code = 1;
    cards[11].card_channel_pairs = 0x1E;
    EXPECT_EQ(deviceless.init_card(11), 0);
    EXPECT_EQ(cards[11].card_device_code, 1);  // no device opened, none forgotten
    deviceless.verificacanali(11);
    // 0x2 + 0x4 + 0x8 = 0xE; pair 4 of the former 0x1E would need channels 7 and 8.
    EXPECT_EQ(cards[11].card_channel_pairs, 0xEu);  // 6 channels: pairs 1..3
    // The count comes from the device, as nothing in this test sets it on the card.
    EXPECT_EQ(cards[11].card_channel_count, 6);
    // Remembered first, so the check holds whatever the start value is; adding 9 makes a wrong
    // write plain to see.
    const float kept = cards[11].ext_fade_out;
    deviceless.set_ext_fade_out(2, 1.5f);
    deviceless.set_ext_fade_out(11, kept + 9.0f);
    EXPECT_FLOAT_EQ(cards[2].ext_fade_out, 1.5f);
    EXPECT_FLOAT_EQ(cards[11].ext_fade_out, kept);  // only the EXT cards 1..4 have one
}

}  // namespace
}  // namespace vorna
