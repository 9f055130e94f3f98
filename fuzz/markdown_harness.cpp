// Fuzzing the AI window's answer page: the input, cut in two, is a question and the service's
// markdown answer, made one HTML page as the window shows it (md4c reads the markdown).
#include <string>

#include "fuzz/harnesses.h"
#include "remote/media/ai_page.h"

namespace vorna::fuzz {

void markdown(Input input) {
    const TwoParts parts = two_parts(input);
    (void)markdown_to_html(parts.second);
    (void)ai_answer_page({{true, std::string(parts.first)}, {false, std::string(parts.second)}});
}

}  // namespace vorna::fuzz
