// The URL dialog singleurl: one entry of the URL table edited, its stream tested (connettiurl on a
// scratch URL element) and the entry saved and sent to the studio with OK (the saving rules are
// save_url_entry's, url_dialog.h). Built on first use, owned by the URL list window, hidden on close.
//
// Where this differs from the original design: what the dialog writes into the entry before OK (the
// name as it is typed, the kind, address, user name and password of a test) is taken back when the
// dialog is closed without OK, unless the studio replaced the entry meanwhile; the test stream is
// freed when its answer comes after the dialog closed or moved on to another entry.
//
// Threading contract: user-interface thread only; the test's answer comes back there.
#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/text/language_texts.h"
#include "remote/audio/element_media.h"
#include "remote/media/url_entry_dialog.h"
#include "remote/media/url_streams.h"
#include "remote/records/catalogue_records.h"
#include "remote/records/element_record.h"
#include "remote/settings/operator_messages.h"
#include "remote/studiolink/studio_connection.h"
#include "remote/studiolink/studio_sender.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vorna {

class Form;

// What the dialog works with beside the table.
struct UrlDialogPorts {
    StudioConnection& link;      // the operator's access level from the login
    StudioSender& sender;        // the saved entry to the studio
    OperatorMessages& messages;
    ElementMedia& media;         // the tested stream freed
    // connettiurl of the test's scratch URL element (it stays where it is until the answer ran). May
    // be null (no audio engine): then no stream is tested; streams_ended clears it.
    UrlStreams* streams = nullptr;
};

class UrlDialogWindow final : public QObject, public UrlEntryDialog {
public:
    // saved: after OK (the main window in front, the URL list refreshed).
    UrlDialogWindow(std::span<url_entry> table, const LanguageTexts& texts, QWidget* owner,
                    UrlDialogPorts ports, std::function<void()> saved = {});
    ~UrlDialogWindow() override;

    // The window over which the dialog is built and placed (the URL list window, once it is built).
    void set_owner(QWidget* owner) { owner_ = owner; }
    // The streams went (the program's end): no stream is tested any more.
    void streams_ended() { ports_.streams = nullptr; }

    // UrlEntryDialog: singleurl_dialog fills and shows the dialog for entry index (1..255).
    void singleurl_dialog(std::int32_t index) override;
    void oksingleurl_Click() override;
    bool visible() const override;
    void cmdprovaurl_Click();
    void singleurl_Close();
    std::int32_t index() const { return index_; }
    // A test whose answer has not come yet.
    bool testing() const { return test_element_ != nullptr; }

    Form* singleurl() const { return form_; }
    QComboBox* cbtipourl() const { return kind_; }
    QLineEdit* tbindirizzourl() const { return address_; }
    QLineEdit* tbnomeurl() const { return name_; }
    QCheckBox* chkurldalvivo() const { return live_; }
    QLabel* lbchkurldalvivo() const { return live_label_; }
    QPushButton* cmdprovaurl() const { return test_; }
    QLabel* lburlinfo() const { return info_; }
    QLineEdit* tbutenteurl() const { return user_; }
    QLineEdit* tbpasswordurl() const { return password_; }
    QPushButton* cmdvedipass() const { return show_password_; }
    QLineEdit* tburlmetastop() const { return meta_stop_; }
    QLineEdit* tburlmetastart() const { return meta_start_; }
    QLineEdit* tburlmetastarttimeout() const { return meta_timeout_; }
    QLineEdit* tburlopzionimpv() const { return player_options_; }
    QPushButton* oksingleurl() const { return ok_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void chkurldalvivo_Click();
    void tbnomeurl_Change();
    void free_test_stream();
    // The entry taken back as it was when the dialog opened (closing without OK).
    void restore_entry();
    void remember_written();
    bool address_missing();
    void message(const std::string& title, const std::string& text, int kind);
    url_entry* entry();

    std::span<url_entry> table_;
    const LanguageTexts& texts_;
    QPointer<QWidget> owner_;
    UrlDialogPorts ports_;
    std::function<void()> saved_;
    QPointer<Form> form_;
    QComboBox* kind_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* name_ = nullptr;
    QCheckBox* live_ = nullptr;
    QLabel* live_label_ = nullptr;
    QPushButton* test_ = nullptr;
    QLabel* info_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QPushButton* show_password_ = nullptr;
    QLineEdit* meta_stop_ = nullptr;
    QLineEdit* meta_start_ = nullptr;
    QLineEdit* meta_timeout_ = nullptr;
    QLineEdit* player_options_ = nullptr;
    QPushButton* ok_ = nullptr;

    std::int32_t index_ = 0;
    bool filling_ = false;
    url_entry opened_{};   // the entry as the dialog found it
    url_entry written_{};  // the entry as the dialog last left it
    bool dirty_ = false;   // the dialog wrote into the entry since it opened
    std::unique_ptr<playout_element> test_element_;
    std::uint32_t test_stream_ = 0;  // the tested stream, also in the tag of cmdprovaurl
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace vorna
