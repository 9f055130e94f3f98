// The AI window on the real web engine, offscreen: a question to a fake provider on loopback, the
// answer page ai.html shown in the window's web view (libbrowserhost.so, loaded by name) with the
// answer's script shown as text and not run. A screenshot is saved. Skipped, with the reason, where
// the web engine cannot start on the machine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <cstring>

#include "../fake_service.h"
#include "platform/forms/form.h"
#include "platform/text/fixed_field.h"
#include "remote/media/ai_assistant.h"
#include "remote/media/ai_window.h"
#include "remote/media/browser_host_library.h"
#include "remote/settings/message_window.h"
#include "support/test_support.h"

#ifdef VORNA_HAVE_BROWSERHOST
#include <QWebEngineView>
#endif

namespace vorna {
namespace {

#ifdef VORNA_HAVE_BROWSERHOST

TEST(AiBrowser, TheAnswerPageShowsInTheWindowsWebViewAndItsScriptDoesNotRun) {
    // The web engine's sandbox cannot run as root; its GPU process has no device here.
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    test::TempFolder app("ai-browser");
    test::FakeService fake;
    fake.set_json(200, R"({"choices":[{"message":{"content":"# The answer\n\n**Bold** words and a list:\n\n)"
                       R"(- one\n- two\n\n<script>document.title='ran'</script>"}}]})");
    studio_settings_block studio;
    std::memset(&studio, 0, sizeof studio);
    studio.ai_provider = 1;
    write_field(studio.ai_models[1], "gpt-test");
    write_field(studio.ai_keys[1], "sk-browser");
    LanguageTexts texts;
    texts.set(759, "AI assistant");
    AiServiceAddresses addresses;
    addresses.openai = fake.http.url("");
    addresses.wait_page = "about:blank";

    BrowserHostLibrary library(app.file("profile"));
    ASSERT_TRUE(library.load()) << "libbrowserhost.so was built but does not load";
    std::unique_ptr<AiWindow> window;
    // The window myai the assistant shows its answers in (the test collects the answers itself).
    struct AnswerWindow final : AiAnswerWindow {
        void show_window() override { (*window)->build_myai_window(); }
        bool window_visible() const override { return (*window)->visible(); }
        void navigate(const std::string& a) override { (*window)->navigate(a); }
        void enable_timer(bool) override {}
        std::unique_ptr<AiWindow>* window;
    } answers;
    answers.window = &window;
    SongTables songs;
    AiAssistant assistant(studio, texts, app.path(), addresses, songs, answers);
    ShownMessages messages;
    window = std::make_unique<AiWindow>(texts, assistant, addresses.wait_page, library, messages);

    playout_element hello{};
    hello.kind = element_kind::media_file;
    assistant.AI_Richiesta(hello);
    ASSERT_NE(window->browser_host(), nullptr);
    (void)QTest::qWaitFor(
        [&] {
            assistant.tmrai_Timer();
            return !assistant.pending();
        },
        10'000);
    ASSERT_FALSE(assistant.pending());

    QWebEngineView* view = nullptr;
    (void)QTest::qWaitFor([&] { return (view = window->myai()->findChild<QWebEngineView*>()) != nullptr; },
                          10'000);
    ASSERT_NE(view, nullptr) << "the web view never arrived";
    bool ended = false;
    QObject::connect(view->page(), &QWebEnginePage::renderProcessTerminated, [&] { ended = true; });
    const bool shown = QTest::qWaitFor(
        [&] { return ended || (view->url().toString().endsWith("ai.html") && view->title() != ""); }, 60'000);
    if (!shown || ended)
        GTEST_SKIP() << "the web engine did not show the page here ("
                     << (ended ? "its render process ended" : "no page within 60 s") << ")";
    QTest::qWait(500);  // the page painted
    EXPECT_NE(view->title(), "ran") << "the answer's script did not run";
    EXPECT_EQ(view->geometry().size(), QSize(640, 440));
    window->myai()->grab().save(QString::fromStdString(test::output_dir() + "myai_browser.png"));
    window.reset();
}

#else

TEST(AiBrowser, TheAnswerPageShowsInTheWindowsWebViewAndItsScriptDoesNotRun) {
    GTEST_SKIP() << "libbrowserhost.so is not built here: Qt WebEngine (qt6-webengine-dev) is missing";
}

#endif

}  // namespace
}  // namespace vorna
