// The AI window against a fake provider on loopback: the providers' names and request shapes, the
// question about a song, the answer page (markdown as HTML, UTF-8 without byte-order mark, no raw HTML
// or script, the follow-up opened at its end), a question while one is pending ignored, missing
// settings, failed answers (401 with the key echoed, 429, a slow answer) logged without the key and
// shown as the error page, and the window offscreen with a stand-in browser. A screenshot is saved.
#include "remote/media/ai_assistant.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <thread>

#include "fake_service.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/text/fixed_field.h"
#include "remote/media/ai_window.h"
#include "remote/settings/message_window.h"
#include "remote/settings/shell_context.h"
#include "support/settings_support.h"
#include "support/test_support.h"

namespace vorna {
namespace {

using nlohmann::json;

// Tests the AI window in two layers. Plain functions come first: building a request, reading an
// answer, turning markdown into a page. Then AiAssistant runs against the fake service through the
// fixture. A question opens the window, shows the waiting page and turns the timer on; the test
// plays the timer by calling tmrai_Timer until pending() ends, after which the page file is there
// and the window has been sent to it. kKey is easy to search for, so the tests can look for it in
// the log and the messages.
constexpr char kKey[] = "sk-SECRET-KEY-42";

TEST(AiProviders, NamesRequestShapesAndAnswers) {
    EXPECT_EQ(ai_provider_name(1), "openai");
    EXPECT_EQ(ai_provider_name(2), "google");
    EXPECT_EQ(ai_provider_name(3), "claude");
    EXPECT_EQ(ai_provider_name(4), "deepseek");
    EXPECT_EQ(ai_provider_name(5), "perplexity");
    EXPECT_EQ(ai_provider_name(6), "xai");
    EXPECT_EQ(ai_provider_name(0), "");
    EXPECT_EQ(ai_provider_name(7), "");

    // Each provider has a different address, so a request built on another provider's address
    // shows in the URL.
    AiServiceAddresses a;
    a.openai = "http://o";
    a.google = "http://g";
    a.claude = "http://c";
    a.deepseek = "http://d";
    a.perplexity = "http://p";
    a.xai = "http://x";
    AiConversation c;
    c.system = "Be brief\nRespond only with markdown";
    // true marks a turn of the assistant: "Me." comes out with the role assistant, or model for
    // google.
    c.messages = {{false, "Who?"}, {true, "Me."}, {false, "Why?"}};
    struct Case {
        const char* provider;
        const char* url;
        const char* auth;
        const char* answer;
    };
    // The google answer comes in two parts that must be joined to "# Hi". The claude answer has a
    // second block without text, which must be passed over.
    for (const Case& k : {Case{"openai", "http://o/v1/chat/completions", "Authorization: Bearer K",
                               R"({"choices":[{"message":{"content":"# Hi"}}]})"},
                          Case{"deepseek", "http://d/chat/completions", "Authorization: Bearer K",
                               R"({"choices":[{"message":{"content":"# Hi"}}]})"},
                          Case{"perplexity", "http://p/chat/completions", "Authorization: Bearer K",
                               R"({"choices":[{"message":{"content":"# Hi"}}]})"},
                          Case{"xai", "http://x/v1/chat/completions", "Authorization: Bearer K",
                               R"({"choices":[{"message":{"content":"# Hi"}}]})"},
                          Case{"google", "http://g/v1beta/models/M:generateContent", "x-goog-api-key: K",
                               R"({"candidates":[{"content":{"parts":[{"text":"# "},{"text":"Hi"}]}}]})"},
                          Case{"claude", "http://c/v1/messages", "x-api-key: K",
                               R"({"content":[{"type":"text","text":"# Hi"},{"type":"tool_use"}]})"}}) {
        const HttpRequest r = ai_http_request(k.provider, "M", "K", c, a);
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.url, k.url) << k.provider;
        EXPECT_NE(std::find(r.headers.begin(), r.headers.end(), k.auth), r.headers.end()) << k.provider;
        const json b = json::parse(r.body);
        // google and claude take the system text in a field of its own, so the three turns stay
        // three entries. The other providers get it as the first message, which makes four and
        // moves "Why?" to index 3.
        if (std::string(k.provider) == "google") {
            EXPECT_EQ(b["system_instruction"]["parts"][0]["text"], c.system);
            ASSERT_EQ(b["contents"].size(), 3u);
            EXPECT_EQ(b["contents"][1]["role"], "model");
            EXPECT_EQ(b["contents"][2]["parts"][0]["text"], "Why?");
        } else if (std::string(k.provider) == "claude") {
            EXPECT_EQ(b["model"], "M");
            EXPECT_EQ(b["system"], c.system);
            EXPECT_EQ(b["max_tokens"], 4096);
            ASSERT_EQ(b["messages"].size(), 3u);
            EXPECT_EQ(b["messages"][1]["role"], "assistant");
        } else {
            EXPECT_EQ(b["model"], "M");
            ASSERT_EQ(b["messages"].size(), 4u);
            EXPECT_EQ(b["messages"][0]["role"], "system");
            EXPECT_EQ(b["messages"][2]["role"], "assistant");
            EXPECT_EQ(b["messages"][3]["content"], "Why?");
        }
        EXPECT_EQ(ai_answer_text(k.provider, k.answer).value_or("none"), "# Hi") << k.provider;
        // An error reply and text that is not JSON both give no value, so a caller can tell them
        // from an answer.
        EXPECT_FALSE(ai_answer_text(k.provider, R"({"error":{"message":"no"}})").has_value());
        EXPECT_FALSE(ai_answer_text(k.provider, "not json").has_value());
    }
    EXPECT_EQ(without_key("bad key sk-1 and sk-1", "sk-1"), "bad key *** and ***");
}

TEST(AiPage, MarkdownIsReadUpToItsLastByteOnly) {
    // The answer ends on the last byte of a page whose next page cannot be read: a parser reading
    // past the text's end would stop the test. "[](" waits for the address of a link.
    const long page = ::sysconf(_SC_PAGESIZE);
    // Two pages in one mapping, so that the second begins right after the first; mprotect then
    // takes away access to the second.
    void* pages = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(::mprotect(static_cast<char*>(pages) + page, page, PROT_NONE), 0);
    // The endings break off in the middle of a construct, where a parser has reason to look at the
    // next byte.
    for (const std::string_view ending : {"[](", "[a](<", "<", "[x]: ", "```", "| a |\n|-", "&#"}) {
        SCOPED_TRACE(ending);
        const std::string text = "See " + std::string(ending);
        // Places the text against the page's end. "See [](" has 7 bytes, so with pages of 4096 it
        // starts at offset 4089 and its last byte is at 4095; no closing zero follows.
        char* at = static_cast<char*>(pages) + page - text.size();
        std::memcpy(at, text.data(), text.size());
        bool ok = false;
        const std::string html = markdown_to_html(std::string_view(at, text.size()), &ok);
        EXPECT_TRUE(ok);
        EXPECT_NE(html.find("See"), std::string::npos) << html;
    }
    ::munmap(pages, 2 * page);
}

TEST(AiPage, MarkdownBecomesHtmlAndNothingInItRuns) {
    bool ok = false;
    const std::string html = markdown_to_html(
        "# Title\n\n**bold** and `code`\n\n<script>alert(1)</script>\n\n<b onclick=\"x()\">raw</b> "
        "[safe](https://example.org) [bad](javascript:alert(2)) ![pic](file:///etc/passwd)\n\n"
        "| a | b |\n|---|---|\n| 1 | 2 |\n",
        &ok);
    ASSERT_TRUE(ok) << "md4c is there (libmd4c0)";
    EXPECT_NE(html.find("<h1>Title</h1>"), std::string::npos) << html;
    EXPECT_NE(html.find("<strong>bold</strong>"), std::string::npos);
    EXPECT_NE(html.find("<code>code</code>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos) << html;
    EXPECT_NE(html.find("&lt;b onclick=&quot;x()&quot;&gt;raw"), std::string::npos) << html;
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<b "), std::string::npos);
    EXPECT_NE(html.find("<a href=\"https://example.org\">safe</a>"), std::string::npos) << html;
    // The script address must be gone from the whole result, not just from an href, and so must
    // the picture's file address.
    EXPECT_EQ(html.find("javascript:"), std::string::npos) << html;
    EXPECT_EQ(html.find("file:"), std::string::npos) << html;
    EXPECT_NE(html.find("<td>1</td>"), std::string::npos);

    // Here true marks the question, the other way round from the messages of AiConversation: it is
    // shown escaped in the green span, while the false entries are answers and go through
    // markdown.
    const std::string page =
        ai_answer_page({{false, "Hello *there*"}, {true, "Why <now>?"}, {false, "Because."}});
    EXPECT_NE(page.find("Content-Security-Policy"), std::string::npos);
    EXPECT_NE(page.find("default-src 'none'"), std::string::npos) << "no script may run";
    EXPECT_NE(page.find("<span style=\"color:rgb(0,255,0)\">Why &lt;now&gt;?</span>"), std::string::npos);
    EXPECT_NE(page.find("<a id=\"end\"></a>"), std::string::npos);
    for (std::size_t i = 0; i < page.size(); ++i)
        if (page[i] == '\n') ASSERT_TRUE(i > 0 && page[i - 1] == '\r') << "CR LF line ends";
    // A lone LF, a CR LF pair and a lone CR each become one CR LF, so a pair must not be doubled.
    EXPECT_EQ(to_crlf("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
}

class AiAssistantTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        // Text i reads "T" and its number, so an expected "T759" tells which text was used.
        for (int i = 0; i < 2000; ++i) texts_.set(i, "T" + std::to_string(i));
        std::memset(&studio_, 0, sizeof studio_);
        studio_.ai_provider = 1;
        // The provider's number is also the index of its model and key, so provider 1 uses entry 1
        // of both.
        write_field(studio_.ai_models[1], "gpt-test");
        write_field(studio_.ai_keys[1], kKey);
        write_field(studio_.ai_text_2, "Tell me about");
        answer_with("# Hello\n\n**Ciao** <script>alert(1)</script>");
        addresses_.openai = fake_.http.url("");
        addresses_.wait_page = "http://wait.example/wait.html";
        addresses_.total_timeout_ms = 3000;
        // Five records for a count of 4: index 4 is the last song, and song() uses it.
        songs_.songs.assign(5, song_record{});
        songs_.song_count = 4;
        write_field(songs_.songs[4].artist, " Artist ");
        // One byte, E9, stands for é here. The request is expected to carry it as the two UTF-8
        // bytes C3 A9, with the blanks around the title trimmed.
        write_field(songs_.songs[4].title, " Caf\xE9 ");  // code page
        set_message_presenter(&presenter_);
        // The assistant has to see later changes to studio_: one test alters the provider and the
        // key after this and expects the next question to notice.
        assistant_ = std::make_unique<AiAssistant>(studio_, texts_, app(), addresses_, songs_, window_);
    }
    // assistant_ is declared before songs_ and window_, so left alone it would be destroyed after
    // them. It is reset here while what it was built on still exists, and before the base class
    // tears down.
    void TearDown() override {
        assistant_.reset();
        remove_message_presenter(&presenter_);
        AppFolderFixture::TearDown();
    }
    // The window myai: recorded, or the real one when a test makes it.
    struct Window final : AiAnswerWindow {
        void show_window() override {
            if (real) {
                real->build_myai_window();
            } else {
                shown = true;
            }
        }
        bool window_visible() const override { return real ? real->visible() : shown; }
        void navigate(const std::string& a) override {
            if (real) {
                real->navigate(a);
            } else {
                navigated.push_back(a);
            }
        }
        void enable_timer(bool on) override { timer = on; }
        // Not owned: a test points it at a window on its own stack. While it is null, calls are
        // just recorded.
        AiWindow* real = nullptr;
        bool shown = false, timer = false;
        std::vector<std::string> navigated;
    };
    // The messages shown: "title|text".
    std::vector<std::string> messages() const {
        const std::string prefix = ui_texts().text(401) + " ";
        std::vector<std::string> out;
        for (const ShownMessage& m : presenter_.shown) {
            const std::string title = m.caption.starts_with(prefix) ? m.caption.substr(prefix.size()) : m.caption;
            // Keeps what follows the first blank line of the label, if there is one; the 4 skips
            // the two line ends.
            const std::size_t text = m.label.find("\r\n\r\n");
            out.push_back(title + "|" + (text == std::string::npos ? m.label : m.label.substr(text + 4)));
        }
        return out;
    }
    // The main log's lines from here on.
    void clear_log() { log_from_ = test::main_log_texts().size(); }
    std::vector<std::string> log() const {
        std::vector<std::string> lines = test::main_log_texts();
        // min keeps the erase inside the list if the log has become shorter than the mark that
        // clear_log took.
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(log_from_, lines.size())));
        return lines;
    }
    void answer_with(const std::string& markdown) {
        fake_.set_json(200, json{{"choices", {{{"message", {{"content", markdown}}}}}}}.dump());
    }
    // The timer's ticks until the answer was taken.
    void collect() {
        // At most 500 waits of 10 ms, about 5 seconds. That is longer than the 3000 ms set in
        // SetUp, so a question that runs into its time limit can still end within the loop.
        for (int i = 0; i < 500 && assistant_->pending(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            assistant_->tmrai_Timer();
        }
        ASSERT_FALSE(assistant_->pending());
        EXPECT_FALSE(window_.timer);
    }
    json sent_body() {
        std::lock_guard lock(fake_.mutex);
        return json::parse(fake_.body);
    }
    std::string page() { return test::read_text(assistant_->page_path()); }
    bool logged(const std::string& t) const {
        for (const auto& l : log())
            if (l.find(t) != std::string::npos) return true;
        return false;
    }
    void expect_no_key() const {
        // Reads the full log and not log(), so lines before the last clear_log are searched too.
        for (const auto& l : test::main_log_texts()) EXPECT_EQ(l.find(kKey), std::string::npos) << l;
        for (const auto& m : messages()) EXPECT_EQ(m.find(kKey), std::string::npos) << m;
    }
    playout_element song() const {
        playout_element e{};
        e.kind = element_kind::song;
        e.song_index = 4;
        return e;
    }

    test::FakeService fake_;
    LanguageTexts texts_;
    studio_settings_block studio_;
    AiServiceAddresses addresses_;
    std::unique_ptr<AiAssistant> assistant_;
    SongTables songs_;
    Window window_;
    test::RecordingPresenter presenter_;
    std::size_t log_from_ = 0;
};

TEST_F(AiAssistantTest, ASongQuestionGivesTheAnswerPageAndAFollowUpOpensAtItsEnd) {
    assistant_->AI_Richiesta(song());
    EXPECT_TRUE(window_.shown);
    EXPECT_TRUE(window_.timer);
    ASSERT_TRUE(assistant_->pending());
    // The name is trimmed but stays in the code page; the change to UTF-8 shows in the request.
    EXPECT_EQ(assistant_->conversation_name(), "Artist - Caf\xE9");
    EXPECT_EQ(window_.navigated, std::vector<std::string>{"http://wait.example/wait.html"});
    assistant_->AI_Richiesta(song());  // while one is pending: nothing
    collect();
    EXPECT_EQ(fake_.requests(), 1);
    {
        std::lock_guard lock(fake_.mutex);
        EXPECT_NE(fake_.head.find("POST /v1/chat/completions"), std::string::npos) << fake_.head;
        EXPECT_NE(fake_.head.find(std::string("Authorization: Bearer ") + kKey), std::string::npos);
    }
    const json b = sent_body();
    EXPECT_EQ(b["model"], "gpt-test");
    EXPECT_EQ(b["messages"][0]["content"], "T1536\nRespond only with markdown") << "text 1536 stands in";
    EXPECT_EQ(b["messages"][1]["content"], "Tell me about Artist - Caf\xC3\xA9") << "sent as UTF-8";

    const std::string first = page();
    EXPECT_FALSE(first.starts_with("\xEF\xBB\xBF")) << "no byte-order mark";
    EXPECT_NE(first.find("<h1>Hello</h1>"), std::string::npos) << first;
    EXPECT_NE(first.find("<strong>Ciao</strong>"), std::string::npos);
    EXPECT_EQ(first.find("<script"), std::string::npos) << "the answer's script is shown as text";
    // A question moves the window twice, to the waiting page and then to the answer page. That
    // makes 2 here and 4 after the follow-up.
    ASSERT_EQ(window_.navigated.size(), 2u);
    EXPECT_TRUE(window_.navigated[1].starts_with("file:///")) << window_.navigated[1];
    EXPECT_TRUE(window_.navigated[1].ends_with("Temp/ai.html")) << "the first answer opens at the top";

    answer_with("Because *so*.");
    assistant_->cmdinviallai_Click("Why <really>?");
    ASSERT_TRUE(assistant_->pending());
    assistant_->cmdinviallai_Click("Again?");  // pending: ignored
    collect();
    EXPECT_EQ(fake_.requests(), 2);
    const json f = sent_body();
    ASSERT_EQ(f["messages"].size(), 4u) << "the conversation so far goes with the question";
    EXPECT_EQ(f["messages"][2]["role"], "assistant");
    EXPECT_EQ(f["messages"][3]["content"], "Why <really>?");
    const std::string second = page();
    // The page is written anew with the conversation so far, so the first answer is still there
    // beside the second.
    EXPECT_NE(second.find("<h1>Hello</h1>"), std::string::npos);
    EXPECT_NE(second.find("Why &lt;really&gt;?</span>"), std::string::npos);
    EXPECT_NE(second.find("<em>so</em>"), std::string::npos);
    ASSERT_EQ(window_.navigated.size(), 4u);
    EXPECT_TRUE(window_.navigated[3].ends_with("ai.html#end")) << window_.navigated[3];
    expect_no_key();

    // Closing ends the conversation; a question about another element starts a new one.
    assistant_->myai_Close();
    EXPECT_EQ(assistant_->conversation_name(), "");
    // A blank media file element has no artist or title to ask about, so the question becomes "say
    // hello" and the name "hello". The two messages in the request show that the old conversation
    // was left behind.
    playout_element other{};
    other.kind = element_kind::media_file;
    answer_with("Hello!");
    assistant_->AI_Richiesta(other);
    collect();
    EXPECT_EQ(assistant_->conversation_name(), "hello");
    EXPECT_EQ(sent_body()["messages"][1]["content"], "say hello");
    EXPECT_EQ(sent_body()["messages"].size(), 2u);
}

TEST_F(AiAssistantTest, MissingSettingsAskNothing) {
    // 7 and 0 have no provider name. The third attempt below has a provider but a key of blanks,
    // which counts as none, so the same message appears three times.
    for (int provider : {7, 0}) {
        studio_.ai_provider = provider;
        assistant_->AI_Richiesta(song());
    }
    studio_.ai_provider = 1;
    write_field(studio_.ai_keys[1], "  ");
    assistant_->AI_Richiesta(song());
    EXPECT_EQ(messages(), std::vector<std::string>(3, "T759|T104"));
    EXPECT_EQ(fake_.requests(), 0);
    EXPECT_FALSE(assistant_->pending());
    EXPECT_FALSE(window_.shown);
}

TEST_F(AiAssistantTest, FailedAnswersAreLoggedWithoutTheKeyAndShownAsTheErrorPage) {
    struct Case {
        int status;
        std::string body;
        long logged_status;
    };
    // The first body echoes the key, so expect_no_key at the end of the round would find it if the
    // error text were logged as it came.
    for (const Case& c :
         {Case{401, R"({"error":{"message":"Incorrect API key provided: )" + std::string(kKey) + R"("}})",
               401},
          Case{429, R"({"error":{"message":"Rate limit reached"}})", 429}}) {
        clear_log();
        fake_.set_json(c.status, c.body);
        assistant_->AI_Richiesta(song());
        collect();
        EXPECT_TRUE(logged("Provider=openai"));
        EXPECT_TRUE(logged("Model=gpt-test"));
        EXPECT_TRUE(logged("Error=" + std::to_string(c.logged_status))) << c.status;
        const std::string p = page();
        EXPECT_NE(p.find("<p>T327</p>"), std::string::npos) << p;
        EXPECT_NE(p.find("<p>Error=" + std::to_string(c.status) + "</p>"), std::string::npos);
        expect_no_key();
    }
    EXPECT_TRUE(logged("Rate limit reached"));

    // An answer that does not come in time: the question fails and the next one can be asked.
    {
        std::lock_guard lock(fake_.mutex);
        fake_.delay_ms = 5000;
    }
    // The limit is changed before the assistant is built again, so the new one works with 500 ms,
    // well under the answer's delay of 5000 ms.
    addresses_.total_timeout_ms = 500;
    assistant_ = std::make_unique<AiAssistant>(studio_, texts_, app(), addresses_, songs_, window_);
    clear_log();
    assistant_->AI_Richiesta(song());
    collect();
    EXPECT_TRUE(logged("Error=0")) << "no status";
    {
        std::lock_guard lock(fake_.mutex);
        fake_.delay_ms = 0;
    }
    answer_with("Now.");
    assistant_->AI_Richiesta(song());
    collect();
    EXPECT_NE(page().find("Now."), std::string::npos);
}

TEST_F(AiAssistantTest, TheWindowShowsTheBrowserAndSendsFollowUps) {
    struct Browser {
        std::vector<std::string> pages;
        QRect rect;
        std::uintptr_t parent = 0;
    } browser;
    // Its address is what matters: create_view hands it out as the view, and navigate_view checks
    // that the same one comes back.
    int host_value = 0;
    struct Views final : WebViews {
        Browser& browser;
        int& host_value;
        Views(Browser& b, int& h) : browser(b), host_value(h) {}
        void* create_view(std::uintptr_t parent, int x, int y, int w, int hh, const std::string& url) override {
            browser.parent = parent;
            browser.rect = QRect(x, y, w, hh);
            browser.pages.push_back(url);
            return &host_value;
        }
        void navigate_view(void* host, const std::string& url) override {
            EXPECT_EQ(host, &host_value);
            browser.pages.push_back(url);
        }
        void resize_view(void*, int x, int y, int w, int hh) override { browser.rect = QRect(x, y, w, hh); }
    } views(browser, host_value);
    ShownMessages messages;
    AiWindow window(texts_, *assistant_, addresses_.wait_page, views, messages);
    // From here window_ passes calls on to the real window, so this has to come before the
    // question.
    window_.real = &window;

    assistant_->AI_Richiesta(song());
    ASSERT_TRUE(window.visible());
    EXPECT_NE(browser.parent, 0u);
    EXPECT_EQ(browser.rect, QRect(0, 0, 640, 440));
    ASSERT_GE(browser.pages.size(), 2u);
    EXPECT_EQ(browser.pages[0], "http://wait.example/wait.html") << "the first page is the waiting page";
    collect();
    EXPECT_TRUE(browser.pages.back().ends_with("ai.html"));

    window.myai()->resize(800, 600);
    // The browser gets the window's height less 40: 600 - 40 = 560. The text box and the button
    // start 2 below it, at 562, and the button ends at 764 + 32 = 796, 4 short of the width.
    EXPECT_EQ(browser.rect, QRect(0, 0, 800, 560));
    EXPECT_EQ(window.tbmyai()->geometry(), QRect(0, 562, 762, 32));
    EXPECT_EQ(window.cmdinviallai()->geometry(), QRect(764, 562, 32, 32));

    answer_with("More.");
    window.tbmyai()->setText("Tell me more");
    QTest::keyClick(window.tbmyai(), Qt::Key_Return);
    ASSERT_TRUE(assistant_->pending()) << "Enter sends the question";
    EXPECT_EQ(window.tbmyai()->text(), "Tell me more") << "the text box keeps its text";
    collect();
    EXPECT_TRUE(browser.pages.back().ends_with("#end"));
    // Back to the first size, so the saved picture shows the window as it opens: 480 - 40 gives
    // the 440 checked above.
    window.myai()->resize(640, 480);
    EXPECT_TRUE(grab_to_png(window.myai(), std::string(VORNA_TEST_OUTPUT_DIR) + "/myai.png"));

    window.myai()->close();
    EXPECT_FALSE(window.visible());
    EXPECT_NE(window.myai(), nullptr) << "hidden, not destroyed";
    // Closing the window has to reach the assistant as well and end the conversation.
    EXPECT_EQ(assistant_->conversation_name(), "");
}

}  // namespace
}  // namespace vorna
