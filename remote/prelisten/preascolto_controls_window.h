// The controls of the pre-listen window that its procedures use, shared by the files that build and
// fill it. Owned by the window's form.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>

#include <array>

#include "platform/forms/controls.h"
#include "remote/prelisten/preascolto_window.h"

namespace vorna {

class ListView;

struct PreascoltoWindow::Controls {
    QStatusBar* preascoltofondo = nullptr;
    // Video frame.
    QFrame* frvideopreview = nullptr;
    Label* lbavvisosostitutivo = nullptr;
    Label* lbmostratempo = nullptr;
    Label* lbintrovideostatico = nullptr;
    SpinButtons* seekintrovideostatico = nullptr;
    Label* videoplayer = nullptr;  // videoplayer(22)
    // Waveform frame.
    QFrame* frwavepreview = nullptr;
    Label* lbfrwavepreview = nullptr;
    Label* wavepreview = nullptr;  // wavepreview(0)
    Label* lbwavepreview = nullptr;
    Label* lbiniziowave = nullptr;
    Label* lbfinewave = nullptr;
    QListWidget* cbmodowave = nullptr;
    Label* lbmodowave = nullptr;
    // Button bar.
    QLabel* imgpulsantipreascolto = nullptr;
    QPushButton* cmdpreascoltoeditor = nullptr;
    QPushButton* cmdaprivideostatico = nullptr;
    QPushButton* cmdeliminavideostatico = nullptr;
    QPushButton* preascoltochiudi = nullptr;
    SpinButtons* pscorri = nullptr;
    // pretab0.
    Label* percorsonome = nullptr;
    Label* nuovonome = nullptr;
    QLineEdit* tbimportapreascoltoyoutube = nullptr;
    // pretab1: tags.
    std::array<QLineEdit*, 3> tbpretag{};
    std::array<QComboBox*, 7> cbpretag{};
    QPushButton* cmdleggitagspotify = nullptr;
    // Monitor.
    QCheckBox* chkopener = nullptr;
    QCheckBox* chkcloser = nullptr;
    QSlider* slidersfumata = nullptr;
    // Info, other, announcements, midstream tags.
    std::array<QLineEdit*, 10> tbsonginfo{};
    QPushButton* cmdscaricaautori = nullptr;
    QLabel* immaginecanzone = nullptr;
    ListView* lvannunciocanzone = nullptr;
    ListView* midstream_list = nullptr;  // playlistview(24)
    QComboBox* cbpremetadata = nullptr;
    QPlainTextEdit* tbpremetadata = nullptr;
    std::array<QProgressBar*, 2> vumeter{};  // 6, 7
    std::array<Label*, 2> lbvumeter{};       // 6, 7
};

}  // namespace vorna
