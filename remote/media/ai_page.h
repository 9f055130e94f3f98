// The AI window's answer page: the conversation's markdown made HTML through md4c (libmd4c.so.0,
// opened by name on first use, its parser driven by a renderer of our own), and the page
// written as "<App>/Temp/ai.html" (UTF-8 without byte-order mark, CR LF line ends).
//
// The page is shown from a local file, so nothing in it may run: raw HTML in the markdown is shown as
// text (the parser's raw-HTML blocks and spans are off, and any HTML text is escaped), links keep only
// http, https and mailto addresses, pictures become links, the operator's follow-up questions are
// escaped, and the page forbids every script by its content security policy. A follow-up answer opens
// at the page's end through the anchor "end" (the address ends with "#end") instead of a script.
//
// Threading contract: any thread (the renderer keeps no state between calls).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorna {

// One part of a conversation: an answer of the service (markdown) or a question of the operator.
struct AiPagePart {
    bool question = false;
    std::string text;  // UTF-8
};

// The markdown as HTML; false in ok (and the text escaped in a <pre>) when md4c is not there or
// the parser failed.
std::string markdown_to_html(std::string_view markdown, bool* ok = nullptr);
// Text escaped for HTML (& < > " ').
std::string html_escape(std::string_view text);
// The whole answer page of the parts: the answers rendered, the questions in green.
std::string ai_answer_page(const std::vector<AiPagePart>& parts);
// The error page: language text 327, then the provider, model and status lines.
std::string ai_error_page(const std::string& failed_text, const std::string& provider,
                          const std::string& model, long status);
// Line ends made CR LF (a lone LF or CR becomes CR LF, CR LF stays).
std::string to_crlf(std::string_view text);

}  // namespace vorna
