// The command bars of the main program: every large command button of every window belongs to one
// numbering, and one event procedure serves them all. A click is logged, given the press effect and
// dispatched by its number to the window that owns the number; the "insert" commands of three windows
// (the random-file chooser 165, the event dialog 190 and the video-site import 290) are carried out
// here, because they build a playout element and hand it to the element lists.
//
// The model part (numbering, dispatch, the three inserts on values read from their windows) has no
// widget; CommandBars (command_bars_window.cpp) is the event procedure on the buttons themselves.
//
// Threading: user-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "remote/records/element_record.h"
#include "remote/settings/command_button_bars.h"
#include "remote/rotation/random_file_chooser.h"

namespace vorna {

struct RemoteState;
class BreakLengths;
class CommandButton;
class ElementListEdits;
class PropertyInheritance;
class RandomDraw;

// Who acts on a button number.
enum class CommandOwner {
    none,
    manual_playlists,    // 42-45 group_command
    song_archive,        // 50-58 pulsantiarchiviocanzoni
    playlist_editor,     // 59-70, 140, 141 playlist_editor_command
    url_list,            // 71-78 url_window_buttons
    random_files,        // 80-89 pulsanticasuali
    recorder,            // 150-157 recorder_command
    random_song,         // 160, 161 random_song_buttons
    random_file_insert,  // 165
    speech,              // 180-182 speech_window_buttons
    event_insert,        // 190
    video_site_insert,   // 290
    remote_search,       // 370-379 the remote search window's command (n, -1)
};
CommandOwner command_owner(int number);

// Buttons that show a toggle state (caption tag "1" = on): 50, 75, 86, 140 and 150-156.
bool is_toggle_command(int number);

// "Click " + n + ": " + caption + " - " + caption tag.
std::string command_click_log_line(int number, std::string_view caption, std::string_view caption_tag);

// The windows' command procedures, one per owner of a number range.
class CommandBarTargets {
public:
    virtual ~CommandBarTargets() = default;
    virtual void group_command(int number) = 0;
    virtual void pulsantiarchiviocanzoni(int number) = 0;
    virtual void playlist_editor_command(int number) = 0;
    virtual void url_window_buttons(int number) = 0;
    virtual void pulsanticasuali(int number) = 0;
    virtual void recorder_command(int number) = 0;
    virtual void random_song_buttons(int number) = 0;
    virtual void speech_window_buttons(int number) = 0;
    virtual void remote_search_command(int number, int item) = 0;
};

// The program's targets: each owner's procedure as its subsystem gave it (number, and the item for
// the remote search's commands; -1 for the button itself). The numbers of an owner that is not part
// of the program (a test's program of a few parts) do nothing, like the numbers nobody owns.
class CommandTargetTable final : public CommandBarTargets {
public:
    using Procedure = std::function<void(int number, int item)>;
    void set(CommandOwner owner, Procedure procedure) { procedures_[owner] = std::move(procedure); }

    void group_command(int number) override;
    void pulsantiarchiviocanzoni(int number) override;
    void playlist_editor_command(int number) override;
    void url_window_buttons(int number) override;
    void pulsanticasuali(int number) override;
    void recorder_command(int number) override;
    void random_song_buttons(int number) override;
    void speech_window_buttons(int number) override;
    void remote_search_command(int number, int item) override;

private:
    // Runs the owner's procedure, when it has one.
    void run(CommandOwner owner, int number, int item = -1) const;
    std::map<CommandOwner, Procedure> procedures_;
};

// Hands a button number to the window procedure that owns it; false for the three inserts and for
// numbers nobody owns (which do nothing).
bool dispatch_to_window(int number, CommandBarTargets& targets);

// What the inserts use of the element lists, the commercial breaks and the rotation.
struct ElementInsertPorts {
    ElementListEdits& lists;          // the new element goes in (oggetto_inserisci / oggetto_sostituisci)
    PropertyInheritance& properties;  // an output event takes its card's default properties
    BreakLengths& breaks;             // a commercial-break event takes the break's length
    // The shortest random file a request could draw (mode 2). May be null (a program without the
    // rotation): the request element then keeps the length it has.
    RandomDraw* draw = nullptr;
};

// What an insert did: whether an element went into a list and whether its window is to be hidden.
struct InsertOutcome {
    bool inserted = false;
    bool hide_window = false;
    bool operator==(const InsertOutcome&) const = default;
};

// Button 165, on the values the random-file chooser hands over (remote/rotation/random_file_chooser.h).
// When request_text[2] equals UI text 128, request_text[3] and [4] are cleared (the chooser shows them
// so afterwards).
InsertOutcome insert_random_file_element(RemoteState& state, RandomFileChooserValues& values,
                                         const ElementInsertPorts& ports);

// The event dialog dimmievento as the insert reads it.
struct EventDialogValues {
    std::string event_name;                     // scrivievento's text, trimmed and in capitals
    std::optional<int> event_item;              // item data of the chosen scrivievento entry; none: 254
    std::string live_text;                      // tbeventovornalive
    std::optional<int> break_item;              // item data of the break chosen in sceglisequenza
    std::optional<int> agenda_item;             // item data of the chosen cbeventoagenda entry
    std::array<std::string, 3> duration_texts;  // cbdurataevento (0)..(2): hours, minutes, seconds
    bool duration_frame_visible = false;        // frdimmieventodurata; an event 22 hides it
    std::string agenda_text;                    // out: the agenda combo's text, set for an event 15
};
// Button 190.
InsertOutcome insert_event_element(RemoteState& state, EventDialogValues& values,
                                   const ElementInsertPorts& ports);

// The video-site import importaplaylistyoutube as the insert reads it.
struct VideoSiteImportValues {
    std::string address;    // tbimportaplaylistyoutube
    bool option_0 = false;  // chkimportaplaylistyoutube (0)
    bool option_1 = false;  // chkimportaplaylistyoutube (1): as a stream
};
// Button 290: nothing (and the window stays) when the address is empty.
InsertOutcome insert_video_site_element(RemoteState& state, const VideoSiteImportValues& values,
                                        const ElementInsertPorts& ports);

// The event procedures of all command buttons. Windows hand every button they build to add_button;
// the buttons are reached by number from then on.
class CommandBars final : public CommandButtonBars {
public:
    CommandBars(RemoteState& state, CommandBarTargets& targets);
    ~CommandBars();
    CommandBars(const CommandBars&) = delete;
    CommandBars& operator=(const CommandBars&) = delete;

    // The ports of the three inserts, once the program's parts are there. Until then (and in a
    // program without element lists) the insert buttons do nothing and their windows stay. chooser,
    // the random-file chooser of button 165, may be null: button 165 then does nothing.
    void connect_inserts(ElementInsertPorts ports, RandomFileChooser* chooser);

    // Takes a button a window built: its look (proprietapulsante) and its events.
    void add_button(CommandButton* button);
    // CommandButtonBars: the same for the windows that hand their buttons over through the port.
    void add_command_button(CommandButton* button) override { add_button(button); }
    // Button n, nullptr when none (or when it was destroyed with its window).
    CommandButton* button(int number) const;

    // cmdmain_MouseDown / cmdmain_MouseUp: only the left button (1) acts.
    void cmdmain_MouseDown(int number, int button, int shift, int x, int y);
    void cmdmain_MouseUp(int number, int button, int shift, int x, int y);

    void proprietapulsante(int number);
    void attivacmdmain(int number);

    void place_command_button(int number, int left, int top, int width);
    void enable_command_button(int number, int enabled);

private:
    void dispatch(int number, CommandButton* b);
    void insert_random_file();
    void insert_event(CommandButton* b);
    void insert_video_site(CommandButton* b);

    struct Buttons;
    RemoteState& state_;
    CommandBarTargets& targets_;
    std::optional<ElementInsertPorts> inserts_;
    RandomFileChooser* chooser_ = nullptr;
    std::unique_ptr<Buttons> buttons_;
};

}  // namespace vorna
