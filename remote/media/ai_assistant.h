// The AI assistant behind the window myai: AI_Richiesta asks the configured provider about a playlist
// element (for a song the studio's song prompt with its artist and title, otherwise "say hello"),
// tmrai_Timer collects the answer once a second and writes the answer page "<App>/Temp/ai.html",
// cmdinviallai_Click asks a follow-up question, and myai_Close ends the conversation unless an answer
// is still coming.
//
// The provider number (1..6), each provider's model and key, the system message (language text 1536
// when empty) and the song prompt come from the studio configuration block. Keys never reach a log.
//
// Where this differs from the original design: the page is made safe to show (ai_page.h); a
// follow-up answer opens at the page's end through its address's "#end" rather than a script; a task
// that cannot start is logged and leaves no question pending; the timer runs only while a question is
// pending.
//
// Threading contract: user-interface thread only; each question runs on its AiTask's own thread and is
// only polled here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/media/ai_answer_window.h"
#include "remote/media/ai_client.h"
#include "remote/media/ai_page.h"
#include "remote/media/ai_requests.h"
#include "remote/records/element_record.h"
#include "remote/records/settings_records.h"
#include "remote/songs/song_tables.h"

namespace vorna {

class AiAssistant final : public AiRequests {
public:
    // app_folder: <App> with its "/". songs: the song archive a song element's artist and title come
    // from (ANSI code page). Errors go to the main log, the operator's to the message window.
    AiAssistant(const studio_settings_block& studio, const LanguageTexts& texts, std::string app_folder,
                AiServiceAddresses addresses, const SongTables& songs, AiAnswerWindow& window);
    ~AiAssistant() override;
    AiAssistant(const AiAssistant&) = delete;
    AiAssistant& operator=(const AiAssistant&) = delete;

    // AiRequests.
    void AI_Richiesta(const playout_element& element) override;
    void tmrai_Timer();
    // The follow-up question of tbmyai (UTF-8); the text box keeps its text.
    void cmdinviallai_Click(const std::string& text);
    void myai_Close();
    // The end of the program: a question on its way is given up (its thread ends first).
    void stop();

    bool pending() const { return task_ != nullptr; }
    // The current conversation's name (the window's tag): "" when none.
    const std::string& conversation_name() const { return conversation_; }
    std::string page_path() const { return app_ + "Temp/ai.html"; }
    const AiClient* client() const { return client_.get(); }

private:
    bool AI_Init();
    void ask(std::unique_ptr<AiTask> task);
    bool write_page(const std::string& html);
    void log(const std::string& line);
    std::string ui(int n) const;

    const studio_settings_block& studio_;
    const LanguageTexts& texts_;
    std::string app_;
    AiServiceAddresses addresses_;
    const SongTables& songs_;
    AiAnswerWindow& window_;
    std::unique_ptr<AiClient> client_;
    std::unique_ptr<AiTask> task_;
    std::vector<AiPagePart> parts_;  // the conversation as the page shows it
    std::string conversation_;
};

}  // namespace vorna
