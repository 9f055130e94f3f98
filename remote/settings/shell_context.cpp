// The user-interface thread and the language texts as the shared helpers see them.
#include "remote/settings/shell_context.h"

#include <atomic>
#include <thread>

namespace vorna {

namespace {
// Set once at start-up, read from any thread.
std::atomic<std::thread::id> noted_thread{};
std::atomic<const LanguageTexts*> installed_texts{nullptr};
}  // namespace

void note_ui_thread() { noted_thread.store(std::this_thread::get_id()); }

bool on_ui_thread() {
    const std::thread::id id = noted_thread.load();
    return id == std::thread::id{} || id == std::this_thread::get_id();
}

void forget_ui_thread() { noted_thread.store(std::thread::id{}); }

void set_ui_texts(const LanguageTexts* texts) { installed_texts.store(texts); }

const LanguageTexts& ui_texts() {
    static const LanguageTexts empty;
    const LanguageTexts* t = installed_texts.load();
    return t ? *t : empty;
}

}  // namespace vorna
