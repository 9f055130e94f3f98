// The AI answer page and its markdown renderer.
#include "remote/media/ai_page.h"

#include <md4c.h>

#include <cctype>
#include <string>

#include "platform/core/shared_library.h"

namespace vorna {

namespace {

// Turns AI answers from markdown into a complete HTML page. ai_answer_page joins consecutive
// answers, hands them to markdown_to_html and puts the escaped questions between the results.
// markdown_to_html gives md4c five callbacks, which the parser calls in document order; they share
// one Renderer through the user pointer and append to its out, the enter calls opening tags that
// the matching leave calls close. A callback's 0 tells md4c to go on; another value would stop the
// parse. Finished pages pass through to_crlf last.
#define VORNA_MD4C_ROUTINES(X) X(md_parse)

// The list above feeds both the table type Md4cRoutines and its binder bind_md4c, so a further
// md4c function is added there.
VORNA_ROUTINE_TABLE(Md4cRoutines, bind_md4c, VORNA_MD4C_ROUTINES)

const Md4cRoutines* md4c_routines() {
    // A function-local static is set up once, even when several threads come here first together.
    static LazyLibraries<Md4cRoutines> library("md4c", {{"libmd4c.so.0", "libmd4c.so"}}, bind_md4c);
    return library.available() ? &library.routines() : nullptr;
}

// The page's look: a clean, light page in the window's system font.
constexpr const char* kStyle =
    "body{font-family:'Segoe UI',Arial,sans-serif;font-size:15px;line-height:1.5;margin:16px 22px;"
    "color:#1e1e1e;background:#ffffff}"
    "h1,h2,h3,h4,h5,h6{color:#0b3d6e;margin:1em 0 .4em}"
    "code{font-family:Consolas,'DejaVu Sans Mono',monospace;background:#f2f2f2;padding:1px 4px}"
    "pre{background:#f2f2f2;padding:8px 10px;overflow-x:auto;white-space:pre-wrap}"
    "pre code{padding:0}"
    "blockquote{border-left:4px solid #c8c8c8;margin:0;padding-left:12px;color:#555}"
    "table{border-collapse:collapse}th,td{border:1px solid #c8c8c8;padding:4px 8px}"
    "th{background:#f2f2f2}a{color:#0b5cad}";

// Nothing runs, nothing is fetched but pictures over https.
constexpr const char* kPolicy = "default-src 'none'; style-src 'unsafe-inline'; img-src https: data:";

// State of one markdown_to_html call, made afresh each time, so parses on different threads do not
// share output.
struct Renderer {
    std::string out;
    // Counts nested pictures: the outermost opens a link, inner ones only raise the count.
    int image_depth = 0;  // inside a picture's alternative text
    // A stack with one entry for each open_link not yet closed, true when an opening tag was
    // really written; without it a refused address would get a stray end tag.
    std::vector<bool> link_open;

    void text(std::string_view t) { out += html_escape(t); }
};

std::string attribute_text(const MD_ATTRIBUTE& a) {
    // Entities are taken as they stand (the parser only reports well-formed ones); the whole value
    // is escaped when it is written.
    return std::string(a.text, a.size);
}

bool safe_address(std::string_view address) {
    std::size_t i = 0;
    while (i < address.size() && std::isspace(static_cast<unsigned char>(address[i]))) ++i;
    std::string lower;
    for (std::size_t j = i; j < address.size() && j < i + 8; ++j)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(address[j])));
    return lower.starts_with("https://") || lower.starts_with("http://") || lower.starts_with("mailto:");
}

int enter_block(MD_BLOCKTYPE type, void* detail, void* user) {
    auto& r = *static_cast<Renderer*>(user);
    switch (type) {
        case MD_BLOCK_DOC:
            break;
        case MD_BLOCK_QUOTE:
            r.out += "<blockquote>\n";
            break;
        case MD_BLOCK_UL:
            r.out += "<ul>\n";
            break;
        // A list beginning with "3." gets start="3"; one beginning at 1 needs no attribute.
        case MD_BLOCK_OL: {
            const auto* d = static_cast<const MD_BLOCK_OL_DETAIL*>(detail);
            r.out +=
                d->start == 1 ? std::string("<ol>\n") : "<ol start=\"" + std::to_string(d->start) + "\">\n";
            break;
        }
        case MD_BLOCK_LI: {
            const auto* d = static_cast<const MD_BLOCK_LI_DETAIL*>(detail);
            r.out += "<li>";
            // The mark is a blank for an open task, which gets an empty ballot box; a ticked task
            // gets the checked one. Both are plain characters, not input elements.
            if (d->is_task) r.out += d->task_mark == ' ' ? "&#9744; " : "&#9745; ";
            break;
        }
        // Has no end tag: written whole here, so leave_block adds nothing.
        case MD_BLOCK_HR:
            r.out += "<hr>\n";
            break;
        case MD_BLOCK_H:
            r.out += "<h" + std::to_string(static_cast<const MD_BLOCK_H_DETAIL*>(detail)->level) + ">";
            break;
        case MD_BLOCK_CODE:
            r.out += "<pre><code>";
            break;
        case MD_BLOCK_HTML:
            r.out += "<pre>";  // never taken as HTML
            break;
        case MD_BLOCK_P:
            r.out += "<p>";
            break;
        case MD_BLOCK_TABLE:
            r.out += "<table>\n";
            break;
        case MD_BLOCK_THEAD:
            r.out += "<thead>\n";
            break;
        case MD_BLOCK_TBODY:
            r.out += "<tbody>\n";
            break;
        case MD_BLOCK_TR:
            r.out += "<tr>";
            break;
        // Head and data cells share one detail type. A column without alignment marks matches none
        // of the three tests and gets no style.
        case MD_BLOCK_TH:
        case MD_BLOCK_TD: {
            const auto* d = static_cast<const MD_BLOCK_TD_DETAIL*>(detail);
            r.out += type == MD_BLOCK_TH ? "<th" : "<td";
            if (d->align == MD_ALIGN_LEFT) r.out += " style=\"text-align:left\"";
            if (d->align == MD_ALIGN_CENTER) r.out += " style=\"text-align:center\"";
            if (d->align == MD_ALIGN_RIGHT) r.out += " style=\"text-align:right\"";
            r.out += ">";
            break;
        }
    }
    return 0;
}

// Must mirror enter_block, innermost element first (code before pre). A block type added there
// needs its end here.
int leave_block(MD_BLOCKTYPE type, void* detail, void* user) {
    auto& r = *static_cast<Renderer*>(user);
    switch (type) {
        case MD_BLOCK_DOC:
            break;
        case MD_BLOCK_QUOTE:
            r.out += "</blockquote>\n";
            break;
        case MD_BLOCK_UL:
            r.out += "</ul>\n";
            break;
        case MD_BLOCK_OL:
            r.out += "</ol>\n";
            break;
        case MD_BLOCK_LI:
            r.out += "</li>\n";
            break;
        case MD_BLOCK_HR:
            break;
        case MD_BLOCK_H:
            r.out += "</h" + std::to_string(static_cast<const MD_BLOCK_H_DETAIL*>(detail)->level) + ">\n";
            break;
        case MD_BLOCK_CODE:
            r.out += "</code></pre>\n";
            break;
        case MD_BLOCK_HTML:
            r.out += "</pre>\n";
            break;
        case MD_BLOCK_P:
            r.out += "</p>\n";
            break;
        case MD_BLOCK_TABLE:
            r.out += "</table>\n";
            break;
        case MD_BLOCK_THEAD:
            r.out += "</thead>\n";
            break;
        case MD_BLOCK_TBODY:
            r.out += "</tbody>\n";
            break;
        case MD_BLOCK_TR:
            r.out += "</tr>\n";
            break;
        case MD_BLOCK_TH:
            r.out += "</th>";
            break;
        case MD_BLOCK_TD:
            r.out += "</td>";
            break;
    }
    return 0;
}

void open_link(Renderer& r, const MD_ATTRIBUTE& address, const MD_ATTRIBUTE* title) {
    const std::string href = attribute_text(address);
    const bool safe = safe_address(href);
    // Pushed before the early return, so close_link finds an entry for a refused address too; the
    // link's text then appears as plain text.
    r.link_open.push_back(safe);
    if (!safe) return;
    r.out += "<a href=\"" + html_escape(href) + "\"";
    if (title && title->size > 0) r.out += " title=\"" + html_escape(attribute_text(*title)) + "\"";
    r.out += ">";
}

// The last link opened is the first closed, so a picture inside a link pops its own entry and
// leaves the outer one.
void close_link(Renderer& r) {
    if (r.link_open.empty()) return;
    if (r.link_open.back()) r.out += "</a>";
    r.link_open.pop_back();
}

int enter_span(MD_SPANTYPE type, void* detail, void* user) {
    auto& r = *static_cast<Renderer*>(user);
    if (r.image_depth > 0) {
        if (type == MD_SPAN_IMG) ++r.image_depth;
        return 0;  // inside a picture's text only the text counts
    }
    switch (type) {
        case MD_SPAN_EM:
            r.out += "<em>";
            break;
        case MD_SPAN_STRONG:
            r.out += "<strong>";
            break;
        case MD_SPAN_A: {
            const auto* d = static_cast<const MD_SPAN_A_DETAIL*>(detail);
            open_link(r, d->href, &d->title);
            break;
        }
        // A picture with the text "a *b*" becomes a link to its source reading "a b": the count
        // raised here makes the callbacks drop the emphasis.
        case MD_SPAN_IMG: {
            const auto* d = static_cast<const MD_SPAN_IMG_DETAIL*>(detail);
            open_link(r, d->src, &d->title);
            ++r.image_depth;
            break;
        }
        case MD_SPAN_CODE:
            r.out += "<code>";
            break;
        case MD_SPAN_DEL:
            r.out += "<del>";
            break;
        case MD_SPAN_U:
            r.out += "<u>";
            break;
        default:
            break;
    }
    return 0;
}

int leave_span(MD_SPANTYPE type, void*, void* user) {
    auto& r = *static_cast<Renderer*>(user);
    // Same test as in enter_span, so spans skipped on the way in are skipped on the way out, and a
    // link in a picture's text neither pushes nor pops link_open. For a picture within a picture
    // the count runs 1, 2, 1, 0 and the link closes at 0. The switch below needs no picture case,
    // as the count is above 0 whenever a picture ends.
    if (r.image_depth > 0) {
        if (type == MD_SPAN_IMG && --r.image_depth == 0) close_link(r);
        return 0;
    }
    switch (type) {
        case MD_SPAN_EM:
            r.out += "</em>";
            break;
        case MD_SPAN_STRONG:
            r.out += "</strong>";
            break;
        case MD_SPAN_A:
            close_link(r);
            break;
        case MD_SPAN_CODE:
            r.out += "</code>";
            break;
        case MD_SPAN_DEL:
            r.out += "</del>";
            break;
        case MD_SPAN_U:
            r.out += "</u>";
            break;
        default:
            break;
    }
    return 0;
}

int text(MD_TEXTTYPE type, const MD_CHAR* t, MD_SIZE size, void* user) {
    auto& r = *static_cast<Renderer*>(user);
    const std::string_view s(t, size);
    switch (type) {
        case MD_TEXT_NULLCHAR:
            r.out += "&#xFFFD;";
            break;
        case MD_TEXT_BR:
            // Within a picture's text a break becomes a space, which keeps that text free of tags.
            r.out += r.image_depth > 0 ? " " : "<br>\n";
            break;
        case MD_TEXT_SOFTBR:
            r.out += r.image_depth > 0 ? " " : "\n";
            break;
        // Appended unescaped so that the browser resolves it; escaped, its source letters would
        // show instead of the character.
        case MD_TEXT_ENTITY:
            // A well-formed entity (the parser checks its form); it can only stand for text.
            r.out.append(s);
            break;
        default:  // normal text, code, raw HTML (shown as text), formulas
            r.text(s);
            break;
    }
    return 0;
}

}  // namespace

// Works in one pass, so the ampersands it writes are not escaped again; a text passed through
// twice, however, is escaped twice. Both kinds of quote are covered, so the result fits attribute
// values as well as running text. Bytes of UTF-8 sequences pass unchanged.
std::string html_escape(std::string_view t) {
    std::string out;
    out.reserve(t.size() + t.size() / 8);
    for (const char c : t) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string markdown_to_html(std::string_view markdown, bool* ok) {
    const Md4cRoutines* md = md4c_routines();
    Renderer r;
    bool parsed = false;
    if (md) {
        MD_PARSER parser{};
        parser.abi_version = 0;
        // GitHub's dialect adds tables, strikethrough, task lists and bare web addresses as links.
        // With the second flag raw HTML arrives as ordinary text, which the text callback escapes.
        parser.flags = MD_DIALECT_GITHUB | MD_FLAG_NOHTML;
        parser.enter_block = enter_block;
        parser.leave_block = leave_block;
        parser.enter_span = enter_span;
        parser.leave_span = leave_span;
        // Must stand before the local string text below, which hides the callback of that name.
        parser.text = text;
        // md4c may look one byte past the size it is given (a text ending in "[](" does): it gets a
        // copy that ends in a zero byte.
        const std::string text(markdown);
        parsed = md->md_parse(text.c_str(), static_cast<MD_SIZE>(text.size()), &parser, &r) == 0;
    }
    if (ok) *ok = parsed;
    // Drops whatever the callbacks had appended before a failure, so the reader gets the whole
    // source rather than half a rendering.
    if (!parsed) return "<pre>" + html_escape(markdown) + "</pre>\n";
    return r.out;
}

std::string ai_answer_page(const std::vector<AiPagePart>& parts) {
    std::string page = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n";
    // Stands ahead of the style element because a policy in a meta element governs only what
    // follows it. Its keywords are in single quotes and so fit the double-quoted attribute
    // unescaped.
    page += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + std::string(kPolicy) + "\">\n";
    page += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
    // The answers of one conversation form one markdown text, as the service gave them.
    std::string markdown;
    // Renders the answers gathered so far. For answer A, answer B, question Q, answer C it runs at
    // Q with "A\nB\n" and after the loop with "C\n"; with nothing gathered it writes nothing.
    auto flush = [&] {
        if (markdown.empty()) return;
        page += markdown_to_html(markdown);
        markdown.clear();
    };
    for (const AiPagePart& p : parts) {
        if (p.question) {
            flush();
            page += "<p><span style=\"color:rgb(0,255,0)\">" + html_escape(p.text) + "</span></p>\n";
        } else {
            markdown += p.text;
            // Keeps the next answer's first line, perhaps a heading or list item, from running on
            // from this one's last line. An empty answer adds nothing.
            if (!markdown.empty() && markdown.back() != '\n') markdown += '\n';
        }
    }
    // Without this the answers after the last question would be lost.
    flush();
    page += "<a id=\"end\"></a>\n</body>\n</html>\n";
    return to_crlf(page);
}

std::string ai_error_page(const std::string& failed_text, const std::string& provider,
                          const std::string& model, long status) {
    std::string page = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n";
    page += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + std::string(kPolicy) + "\">\n";
    page += "</head>\n<body>\n";
    page += "<p>" + html_escape(failed_text) + "</p>\n";
    page += "<p>Provider=" + html_escape(provider) + "</p>\n";
    page += "<p>Model=" + html_escape(model) + "</p>\n";
    // The status is printed as given; an AiAnswer carries 0 when no HTTP status came.
    page += "<p>Error=" + std::to_string(status) + "</p>\n";
    page += "</body>\n</html>\n";
    return to_crlf(page);
}

// "a\r\nb\rc\n" becomes "a\r\nb\r\nc\r\n". Text already converted comes out the same, so a second
// pass does no harm.
std::string to_crlf(std::string_view t) {
    std::string out;
    out.reserve(t.size() + t.size() / 16);
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\r') {
            out += "\r\n";
            // Takes the LF of a pair together with its CR, which would otherwise give two line
            // ends.
            if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
        } else if (t[i] == '\n') {
            out += "\r\n";
        } else {
            out += t[i];
        }
    }
    return out;
}

}  // namespace vorna
