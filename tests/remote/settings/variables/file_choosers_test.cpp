// The file, save and folder choosers: the request and re-click protocol through WM_APP+99, the busy
// flag, start folders, result texts, refused shares, and the Qt dialogs opened without waiting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/hub/message_hub.h"
#include "platform/text/local_path.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/message_window.h"
#include "remote/settings/shell_context.h"
#include "support/qt_test_support.h"
#include "support/settings_support.h"
#include "support/test_support.h"

using namespace vorna;

namespace {

using test::pump_until;

// Dialogs that the test answers by hand.
class FakeDialogs : public ChooserDialogs {
public:
    // Grows by one for each dialog opened and is not cleared during a test, so its size counts the
    // dialogs and back() is the latest request.
    std::vector<ChooserRequest> requests;
    // One slot is enough as long as a single dialog is open at a time; a second open() before an
    // answer would overwrite the first call-back.
    std::function<void(const ChooserAnswer&)> pending;
    // Returns without calling done, so the test runs on while the dialog counts as open and picks
    // the moment of the answer itself.
    void open(const ChooserRequest& r, std::function<void(const ChooserAnswer&)> done) override {
        requests.push_back(r);
        pending = std::move(done);
    }
    // Needs a dialog opened before it. The call-back is moved out of the slot first, so a handler
    // that opens the next dialog from inside it can fill pending again without destroying the
    // function still running. An empty list counts as nothing chosen.
    void answer(std::vector<std::string> paths) {
        ChooserAnswer a;
        // Has to be read before the next line moves paths away.
        a.chosen = !paths.empty();
        a.paths = std::move(paths);
        auto done = std::move(pending);
        done(a);
    }
    void cancel() {
        auto done = std::move(pending);
        done(ChooserAnswer{});
    }
};

// Closes the whole loop without a real dialog: a chooser hands its request to dialogs_, the answer
// is put into mycdlg.file_name, the hub delivers WM_APP_CONTROL_ACTION, and apply_control_action
// fills the tag of the asking control and clicks it, or reports a playlist menu code.
class Choosers : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        // Known words under the numbers the messages use, so that the tests can search for them in
        // labels and captions.
        texts_.set(6, "The selection is too long.");
        texts_.set(134, "Open");
        texts_.set(401, "Error");
        texts_.set(1350, "Files of this computer's own shares are not accepted.");
        set_ui_texts(&texts_);
        set_message_presenter(&presenter_);
        // A fixed name keeps the refusal of own shares independent of the computer that runs the
        // test.
        choosers_.set_computer_name("studio1");
        hub_.set_handler([this](std::uint32_t n, std::intptr_t w, std::intptr_t, const std::string&) {
            if (n != WM_APP_CONTROL_ACTION) return;
            // The message carries only the asking control's handle or a menu parameter in w; the
            // chosen name is read from mycdlg at delivery, so it must be stored there before the
            // message goes out.
            apply_control_action(w, choosers_.mycdlg.file_name,
                                 [this](int code) { menu_codes_.push_back(code); });
        });
        hub_.install();
        window_ = std::make_unique<Form>("configurazione");
        music_ = app() + "Music/";
        // Must exist, because a start folder that is missing is replaced and the request would no
        // longer carry music_.
        std::filesystem::create_directories(music_);
    }
    void TearDown() override {
        // The controls go first, while hub, texts and presenter still stand. The registrations
        // after that point at members of this fixture and would dangle in the next test if they
        // stayed.
        window_.reset();
        hub_.clear_handler();
        uninstall_message_receiver(&hub_);
        remove_message_presenter(&presenter_);
        set_ui_texts(nullptr);
        AppFolderFixture::TearDown();
    }
    std::string log() const { return test::read_text(debug_log_path()); }

    // A control that asks for a file when its tag is empty and takes the answer when it is filled.
    QPushButton* asking_button(std::vector<std::string>& taken) {
        auto* b = make_control<QPushButton>(window_.get(), "cmdcartellapodcast");
        // The handler keeps a reference to the caller's vector, which therefore has to outlive the
        // last click on the button.
        QObject::connect(b, &QPushButton::clicked, [this, b, &taken] {
            if (tag(b).empty()) {
                // Descriptions and patterns alternate, parted by bars: these four parts become two
                // filters, the first being "Speech Text" with "*.txt".
                choosers_.mycdlg.filter = "Speech Text|*.txt|All files|*.*";
                choosers_.mycdlg.init_dir = music_;
                choosers_.mycdlg.file_name = "";
                choosers_.mycdlg.dialog_title = "Speech";
                choosers_.mycdlg.flags = chooser_flag::explorer | chooser_flag::allow_multi_select;
                choosers_.SelectAndOpenFile(window_handle(b));
            } else {
                taken.push_back(tag(b));
                // Emptying the tag arms the button again; with the old text left in it, the next
                // click would take the same answer twice instead of asking.
                set_tag(b, "");
            }
        });
        return b;
    }

    LanguageTexts texts_;
    test::RecordingPresenter presenter_;
    FakeDialogs dialogs_;
    // Works on dialogs_ by reference, so it is declared after it: built later and destroyed
    // earlier.
    FileChoosers choosers_{dialogs_};
    MessageHub hub_;
    std::unique_ptr<Form> window_;
    std::vector<int> menu_codes_;
    std::string music_;
};

}  // namespace

TEST_F(Choosers, TheAnswerComesBackAsTagAndSecondClick) {
    std::vector<std::string> taken;
    QPushButton* b = asking_button(taken);
    b->click();
    ASSERT_EQ(dialogs_.requests.size(), 1u);
    // A reference into the vector, good only until another request is pushed and may move the
    // elements.
    const ChooserRequest& r = dialogs_.requests[0];
    EXPECT_EQ(r.kind, ChooserKind::open_file);
    EXPECT_EQ(r.start_folder, music_);
    EXPECT_EQ(r.title, "Speech");
    // The handle travels with the request, since it is the only thing that tells the answer which
    // control to go back to.
    EXPECT_EQ(r.parameter, window_handle(b));
    ASSERT_EQ(r.filters.size(), 2u);
    EXPECT_EQ(r.filters[0], std::make_pair(std::string("Speech Text"), std::string("*.txt")));
    EXPECT_TRUE(choosers_.busy());
    EXPECT_TRUE(taken.empty());  // the dialog is still open: nothing waits for it

    // Runs the full way back before returning: call-back, hub message, tag, second click. That is
    // why no event loop is pumped before the checks.
    dialogs_.answer({music_ + "news.txt"});
    ASSERT_EQ(taken.size(), 1u);
    // An opened name ends in a NUL that belongs to the string. It is built with std::string(1,
    // '\0') because adding the literal "\0" would append nothing.
    EXPECT_EQ(taken[0], music_ + "news.txt" + std::string(1, '\0'));
    EXPECT_EQ(tag(b), "");  // the handler emptied it
    EXPECT_FALSE(choosers_.busy());
}

TEST_F(Choosers, ASecondRequestWhileOneIsOpenDoesNothing) {
    std::vector<std::string> taken;
    QPushButton* b = asking_button(taken);
    b->click();
    // 0 means that no dialog was opened, 1 that one was. The open, save and folder choosers share
    // one busy flag, so an open request blocks the other two as well.
    EXPECT_EQ(choosers_.SelectAndSaveFile(window_handle(b)), 0);
    EXPECT_EQ(choosers_.BrowseForFolderEx(window_handle(b)), 0);
    // The tag is still empty, so this click asks again instead of taking an answer; the busy flag
    // is what stops it.
    b->click();
    EXPECT_EQ(dialogs_.requests.size(), 1u);
    dialogs_.answer({music_ + "a.txt"});
    EXPECT_EQ(taken.size(), 1u);
    // Free again afterwards.
    EXPECT_EQ(choosers_.BrowseForFolderEx(0), 1);
}

TEST_F(Choosers, CancellingLogsAndMakesNoCallBack) {
    std::vector<std::string> taken;
    QPushButton* b = asking_button(taken);
    b->click();
    dialogs_.cancel();
    EXPECT_TRUE(taken.empty());
    EXPECT_FALSE(choosers_.busy());
    EXPECT_NE(log().find("Error 0 from GetOpenFileName"), std::string::npos);
}

TEST_F(Choosers, AMultipleSelectionGivesTheFolderThenTheNames) {
    std::vector<std::string> taken;
    QPushButton* b = asking_button(taken);
    b->click();
    dialogs_.answer({music_ + "a.mp3", music_ + "b.mp3"});
    ASSERT_EQ(taken.size(), 1u);
    // The folder comes back without its closing slash, so the expected text is cut the same way.
    const std::string folder = music_.substr(0, music_.size() - 1);
    // Adding the char '\0' puts a real NUL after each part: the folder once, then the bare names.
    EXPECT_EQ(taken[0], folder + '\0' + "a.mp3" + '\0' + "b.mp3" + '\0');
    EXPECT_EQ(chosen_file_paths(taken[0]), (std::vector<std::string>{music_ + "a.mp3", music_ + "b.mp3"}));
    // A single part is already a full path and must not be taken for a folder without names.
    EXPECT_EQ(chosen_file_paths(std::string("C:\\x.mp3") + '\0'), std::vector<std::string>{"C:\\x.mp3"});
}

TEST_F(Choosers, ASelectionTooLongForTheBufferIsRefused) {
    std::vector<std::string> taken;
    QPushButton* b = asking_button(taken);
    b->click();
    std::vector<std::string> many;
    // Each name has 65 to 68 characters, so 3000 of them come to about 200,000 even though the
    // folder is given only once.
    for (int i = 0; i < 3000; ++i) many.push_back(music_ + std::string(60, 'x') + std::to_string(i) + ".mp3");
    dialogs_.answer(many);
    // The selection is refused as a whole: no shortened list reaches the button, and the user gets
    // a message instead.
    EXPECT_TRUE(taken.empty());
    ASSERT_EQ(presenter_.shown.size(), 1u);
    EXPECT_NE(presenter_.shown[0].label.find("The selection is too long."), std::string::npos);
    EXPECT_NE(presenter_.shown[0].caption.find("Open"), std::string::npos);
}

TEST_F(Choosers, FilesOfThisComputersOwnSharesAreRefused) {
    struct Case {
        std::string path;
        bool refused;
    };
    for (const Case& c :
         {Case{"\\\\Studio1\\music\\a.mp3", true}, Case{"\\\\STUDIO1", true},
          Case{network_folder() + "studio1/music/a.mp3", true},
          Case{network_folder() + "STUDIO1/music/a.mp3", true}, Case{"\\\\studio10\\music\\a.mp3", false},
          Case{network_folder() + "other/a.mp3", false}, Case{"/home/studio1/a.mp3", false}}) {
        // The computer name is compared without regard to case and as a whole part of the path:
        // "studio10" passes although it begins with "studio1". It counts only as the host of a
        // share, so /home/studio1 passes too.
        EXPECT_EQ(is_refused_network_path(c.path, "studio1"), c.refused) << c.path;
    }
    std::vector<std::string> taken;
    QPushButton* b = asking_button(taken);
    b->click();
    dialogs_.answer({network_folder() + "Studio1/music/a.mp3"});
    EXPECT_TRUE(taken.empty());
    ASSERT_EQ(presenter_.shown.size(), 1u);
    // The caption is the title the asking control gave its dialog, here "Speech".
    EXPECT_NE(presenter_.shown[0].caption.find("Speech"), std::string::npos);
    EXPECT_NE(presenter_.shown[0].label.find("own shares are not accepted"), std::string::npos);
}

TEST_F(Choosers, StartFoldersThatNoLongerExist) {
    choosers_.mycdlg.init_dir = app() + "gone/";
    choosers_.SelectAndOpenFile(0);
    // Each chooser falls back in its own way when the folder is gone: open goes to the program
    // folder, save and folder pass an empty start.
    EXPECT_EQ(dialogs_.requests.back().start_folder, app_folder());  // the program folder
    // Ends the request; otherwise the busy flag would turn the next chooser away and back() would
    // still show this one.
    dialogs_.cancel();

    choosers_.mycdlg.init_dir = app() + "gone/";
    choosers_.SelectAndSaveFile(0);
    EXPECT_EQ(dialogs_.requests.back().start_folder, "");  // the system's default
    EXPECT_EQ(choosers_.mycdlg.init_dir, "");
    dialogs_.cancel();

    choosers_.folder_start = app() + "gone/";
    // A name left from an earlier choice has to vanish when the folder chooser starts, or a cancel
    // would leave it looking like a fresh answer.
    choosers_.mycdlg.file_name = "old";
    choosers_.BrowseForFolderEx(0);
    EXPECT_EQ(dialogs_.requests.back().kind, ChooserKind::folder);
    EXPECT_EQ(dialogs_.requests.back().start_folder, "");
    EXPECT_EQ(choosers_.mycdlg.file_name, "");
    dialogs_.cancel();
    EXPECT_TRUE(presenter_.shown.empty());
}

TEST_F(Choosers, SavedAndFolderNamesAndTheirCallBacks) {
    auto* label = make_control<Label>(window_.get(), "lbcartellapodcast");
    std::vector<std::string> taken;
    QObject::connect(label, &Label::clicked, [&] {
        if (!tag(label).empty()) taken.push_back(tag(label));
    });
    choosers_.folder_title = "Podcast folder";
    choosers_.BrowseForFolderEx(window_handle(label));
    EXPECT_EQ(dialogs_.requests.back().title, "Podcast folder");
    dialogs_.answer({music_ + "Podcasts"});
    ASSERT_TRUE(pump_until([&] { return !taken.empty(); }));  // a label is clicked like by the mouse
    EXPECT_EQ(taken[0], music_ + "Podcasts/");

    // The added separator follows the style of the path, a backslash after C:\Music and a slash
    // after /srv/a, and roots that already end in one stay unchanged.
    for (const auto& [folder, expected] : {std::pair<std::string, std::string>{"C:\\Music", "C:\\Music\\"},
                                           {"D:\\", "D:\\"},
                                           {"/", "/"},
                                           {"/srv/a", "/srv/a/"}})
        EXPECT_EQ(folder_with_separator(folder), expected);

    // A saved name comes back trimmed; a check box is enabled again instead of clicked.
    auto* box = make_control<QCheckBox>(window_.get(), "chkfile");
    // Starts disabled so that the later isEnabled() can only come from the answer.
    box->setEnabled(false);
    choosers_.SelectAndSaveFile(window_handle(box));
    dialogs_.answer({"  " + music_ + "out.mp3 "});
    // Unlike an opened file, a saved name carries no closing NUL.
    EXPECT_EQ(tag(box), music_ + "out.mp3");
    EXPECT_TRUE(box->isEnabled());
    EXPECT_FALSE(box->isChecked());

    // A cancelled save is neither shown nor logged.
    const std::string before = log();
    choosers_.SelectAndSaveFile(window_handle(box));
    dialogs_.cancel();
    EXPECT_EQ(log(), before);
}

TEST_F(Choosers, InsertPopUpChoosersRunThePlaylistMenu) {
    // Menu codes and control handles share one integer parameter, so a code is packed in a form
    // that is_playlist_menu_parameter can recognise and playlist_menu_code can unpack to 4.
    const std::intptr_t p = playlist_menu_parameter(4);
    EXPECT_TRUE(is_playlist_menu_parameter(p));
    EXPECT_EQ(playlist_menu_code(p), 4);
    choosers_.SelectAndOpenFile(p);
    dialogs_.answer({music_ + "list.mpl"});
    EXPECT_EQ(menu_codes_, std::vector<int>{4});
    EXPECT_EQ(choosers_.mycdlg.file_name, music_ + "list.mpl" + std::string(1, '\0'));

    // Parameter 0 asks for no call-back; a handle of no control does nothing.
    choosers_.SelectAndOpenFile(0);
    dialogs_.answer({music_ + "x.mp3"});
    EXPECT_EQ(menu_codes_.size(), 1u);
    EXPECT_FALSE(apply_control_action(424242, "x", {}));
}

TEST_F(Choosers, ACommandBarIconIsClickedByTheMouse) {
    auto* button = new CommandButton(153, window_.get());
    std::vector<int> downs;
    QObject::connect(button, &CommandButton::mouse_down, [&](int b, int, int, int) { downs.push_back(b); });
    // The handle is the icon's, and so is the tag, yet the press has to surface as mouse_down of
    // the button around it.
    EXPECT_TRUE(apply_control_action(window_handle(button->icon()), "C:\\Rec\\", {}));
    EXPECT_EQ(tag(button->icon()), "C:\\Rec\\");
    ASSERT_TRUE(pump_until([&] { return !downs.empty(); }));
    EXPECT_EQ(downs, std::vector<int>{1});
}

// ---- the Qt dialogs -----------------------------------------------------------------------------------

namespace {
// The dialog is created out of the test's reach, so it is searched for among the visible top-level
// windows while events are pumped. Gives null when none appears in time, which callers must check.
// A dialog already closed is not found again, because it is no longer visible.
QFileDialog* open_dialog() {
    QFileDialog* found = nullptr;
    pump_until([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) found = d;
        return found != nullptr;
    });
    return found;
}
}  // namespace

TEST_F(Choosers, QtDialogsOpenWithoutWaitingAndAnswerThroughTheHub) {
    auto dialogs = make_qt_chooser_dialogs(window_.get());
    FileChoosers real(*dialogs);
    real.set_computer_name("studio1");
    // Both files have to exist, since a Qt dialog for existing files does not accept names it
    // cannot find.
    test::write_text(music_ + "one.txt", "1");
    test::write_text(music_ + "two.txt", "2");
    window_->show();

    std::vector<std::string> taken;
    auto* b = make_control<QPushButton>(window_.get(), "cmdtesto");
    // Replaces the handler from SetUp, which reads the name from choosers_; here the answer is
    // stored in real.mycdlg.
    hub_.set_handler([&](std::uint32_t n, std::intptr_t w, std::intptr_t, const std::string&) {
        if (n == WM_APP_CONTROL_ACTION) apply_control_action(w, real.mycdlg.file_name, {});
    });
    QObject::connect(b, &QPushButton::clicked, [&] {
        if (tag(b).empty()) {
            real.mycdlg.filter = "Speech Text|*.txt";
            real.mycdlg.init_dir = music_;
            real.mycdlg.dialog_title = "Speech";
            real.mycdlg.flags = chooser_flag::allow_multi_select;
            real.SelectAndOpenFile(window_handle(b));
        } else {
            taken.push_back(tag(b));
            set_tag(b, "");
        }
    });
    b->click();  // returns at once
    QFileDialog* d = open_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QString("Speech"));
    EXPECT_EQ(d->parentWidget(), window_.get());
    EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(d->nameFilters(), QStringList{"Speech Text (*.txt)"});
    EXPECT_TRUE(real.busy());
    // Several files are given to the name box of a Qt dialog as quoted names with spaces between
    // them.
    d->selectFile("\"one.txt\" \"two.txt\"");
    // accept() is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(d, "accept");
    ASSERT_TRUE(pump_until([&] { return !taken.empty(); }));
    EXPECT_EQ(chosen_file_paths(taken[0]),
              (std::vector<std::string>{music_ + "one.txt", music_ + "two.txt"}));
    EXPECT_FALSE(real.busy());

    // The folder dialog; closing the asking window before answering frees the choosers.
    real.folder_start = music_;
    EXPECT_EQ(real.BrowseForFolderEx(window_handle(b)), 1);
    d = open_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->fileMode(), QFileDialog::Directory);
    // absolutePath() has no closing slash, while music_ does.
    EXPECT_EQ(d->directory().absolutePath() + "/", QString::fromStdString(music_));
    // Destroys the dialog with neither accept nor reject. The busy flag must still fall, or no
    // chooser could open again, and the button must not get an answer.
    delete d;
    EXPECT_FALSE(real.busy());
    EXPECT_EQ(taken.size(), 1u);
}
