// Fuzzing the RTF templates as the template editor opens and saves them: the input is the template's
// bytes, read into a text document, written, read and written again. Besides the sanitizers, the
// harness holds the reader and writer to their promises (rtf_text.h, rtf_document.h): the tokens join
// back to the bytes, and what the writer wrote once it writes again byte for byte.
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdlib>
#include <string>

#include "fuzz/harnesses.h"
#include "spot/reports/rtf_document.h"
#include "spot/reports/rtf_text.h"

namespace vorna::fuzz {

void rtf_document(Input input) {
    gui_application();
    const std::string_view rtf = text_of(input);
    if (rtf_join(rtf_tokens(rtf)) != rtf) std::abort();
    (void)rtf_plain_text(rtf);
    QTextDocument first;
    if (!read_rtf(rtf, first)) return;
    const std::string once = write_rtf(first);
    QTextDocument second;
    if (!read_rtf(once, second) || write_rtf(second) != once) std::abort();
}

}  // namespace vorna::fuzz
