// The tempo and BPM controls of the pre-listen window: the BPM detection button and range, and the
// tempo applied to the playing stream.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/qt_text.h"
#include "remote/prelisten/preascolto_controls_window.h"
#include "remote/prelisten/preascolto_window.h"
#include "remote/prelisten/song_tempo.h"
#include "remote/settings/message_window.h"

namespace vorna {

// Either control may be missing from the form; its binding is then skipped. Each connection has
// its control as context object, so it ends when that control is destroyed.
void PreascoltoWindow::bind_tempo_controls() {
    if (auto* b = find_control<QPushButton>(form_, "cmdbpm"))
        QObject::connect(b, &QPushButton::clicked, b,
                         [this] { guarded("cmdbpm_Click", [&] { cmdbpm_Click(); }); });
    if (auto* r = find_control<QComboBox>(form_, "cbrangebpm")) {
        if (r->currentIndex() < 0 && r->count() > 0) r->setCurrentIndex(0);
        // activated comes from the user's choice only, so the setCurrentIndex above doesn't run
        // this handler.
        QObject::connect(r, &QComboBox::activated, r,
                         [this, r](int i) { guarded("cbrangebpm_Click", [&] { bpm_range_ = i; }); });
    }
}

// Needs a loaded stream, but the detection reads the source file by name and not the playing
// stream.
void PreascoltoWindow::cmdbpm_Click() {
    auto* box = find_control<QLineEdit>(form_, "tbbpm");
    PrelistenPlayer* player = object_.player();
    ElementMedia* media = object_.media();
    if (!box || !player || !media || !object_.stream_exists()) return;
    const playout_element& o = object_.object();
    const std::string file = media->stream_source_name(o);
    if (file.empty()) return;
    box->setEnabled(false);  // busy while the detection runs
    const double at = bpm_detection_point(o.cue_points, o.duration, bpm_range_);
    const int bpm = ottienibpm(
        player->kit(), file, at,
        [](const std::string& title, const std::string& text) { show_message(title, text, kMessageError); });
    // ottienibpm turns its exceptions into 0, so the box is enabled again after a failed detection
    // too.
    box->setEnabled(true);
    // 0 stands for failure, so the box and the song keep their old BPM.
    if (bpm <= 0) return;
    // Three digits with leading zeros: 98 is shown as "098".
    box->setText(QString::asprintf("%03d", bpm));
    // The value is 1..255 here, so the cast loses nothing. song_edited follows the change so that
    // it runs with the new BPM already in the record.
    object_.current_song().bpm = static_cast<std::uint8_t>(bpm);
    song_edited();
}

bool PreascoltoWindow::tempo_on_playing_stream(int percent) {
    PrelistenPlayer* player = object_.player();
    if (!player || !object_.stream_exists()) return false;
    // The label changes only after the stream has accepted the value; on a refusal it keeps its
    // earlier text.
    if (!apply_tempo(player->kit(), object_.object().stream, percent)) return false;
    c_->lbmostratempo->setText(QStringLiteral("Tempo %1%").arg(percent));
    c_->lbmostratempo->show();
    return true;
}

}  // namespace vorna
