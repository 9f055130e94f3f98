// Fuzzing the upload list "Upload_<studio>.txt": read, and rewritten without one entry.
#include "fuzz/harnesses.h"
#include "remote/studiolink/upload_queue.h"

namespace vorna::fuzz {

void upload_list(Input input) {
    clear_scratch();
    put_file("Upload_Studio One.txt", text_of(input));
    const std::string list = scratch() + "Upload_Studio One.txt";
    (void)read_upload_list(list);
    upload_list_remove("C:\\Music\\a.mp3", list);
}

}  // namespace vorna::fuzz
