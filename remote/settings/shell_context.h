// What the shared helpers of the main program ask of the running program: whether they run on the
// user-interface thread, and the language texts they build their messages from.
//
// Threading contract: note_ui_thread and set_ui_texts are called once at start-up on the
// user-interface thread, before any worker starts (tests call them in their fixtures). The values are
// kept in atomics, so any thread may ask on_ui_thread and ui_texts afterwards; the texts themselves
// do not change once loaded.
#pragma once

#include "platform/text/language_texts.h"

namespace vorna {

// Notes the calling thread as the user-interface thread.
void note_ui_thread();
// Whether the calling thread is the user-interface thread; true on every thread while none was noted
// (a helper used before start-up, or by a test without threads).
bool on_ui_thread();
// Forgets the noted thread (tests).
void forget_ui_thread();

// The language texts of the program (nullptr: none; ui_texts then gives an empty table).
void set_ui_texts(const LanguageTexts* texts);
const LanguageTexts& ui_texts();

}  // namespace vorna
