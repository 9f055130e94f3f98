// The liner combo of the pre-listen window's monitor page: its items from the liner sets and the
// choice it stores for the cue preview.
#include <QComboBox>
#include <QSignalBlocker>

#include "platform/core/errors.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/qt_text.h"
#include "remote/prelisten/cue_preview.h"
#include "remote/prelisten/preascolto_window.h"

namespace vorna {

// The handler hangs on activated, which Qt emits for the operator's choice and not for changes
// made in code, so filling the combo does not store a choice.
void PreascoltoWindow::bind_liner_combo() {
    auto* combo = find_control<QComboBox>(form_, "cbvirgolapreascolto");
    if (!combo) return;
    QObject::connect(combo, &QComboBox::activated, combo, [this](int) {
        guarded("cbvirgolapreascolto_Click", [&] { cbvirgolapreascolto_Click(); });
    });
    fill_liner_combo();
}

void PreascoltoWindow::fill_liner_combo() {
    auto* combo = find_control<QComboBox>(form_, "cbvirgolapreascolto");
    if (!combo || !parts_.cue_preview) return;
    // Clearing and refilling change the current index; the signals stay blocked until this
    // function returns.
    const QSignalBlocker quiet(combo);
    combo->clear();
    const int chosen = parts_.cue_preview->liner_choice();
    for (const auto& [caption, data] : parts_.cue_preview->combo_items(text(534))) {
        // The set number travels as item data because empty sets are skipped: with only sets 4 and
        // 7 filled, rows 1 and 2 carry 4 and 7, rows 3 and 4 carry 21 and 22.
        combo->addItem(to_qstring(caption), data);
        if (data == chosen) combo->setCurrentIndex(combo->count() - 1);
    }
}

void PreascoltoWindow::cbvirgolapreascolto_Click() {
    auto* combo = find_control<QComboBox>(form_, "cbvirgolapreascolto");
    // With no current entry the data would convert to 0 and overwrite the stored choice.
    if (!combo || !parts_.cue_preview || combo->currentIndex() < 0) return;
    parts_.cue_preview->choose_liner(combo->currentData().toInt());
}

}  // namespace vorna
