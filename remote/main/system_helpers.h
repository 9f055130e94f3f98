// System helpers shared by many windows and subsystems: colour texts, running work on the
// user-interface thread, binding a library routine by name, and the facts of the about window's system
// report. (The colour arithmetic darken_colour and contrast_text_colour is in platform/forms/colours.h,
// the posted clicks in platform/forms/controls.h, wait_thread_end in thread_table.h.)
//
// Handlers never wait while serving events themselves: the program runs on Qt's event loop, and work
// that waits is a timer, a continuation or a worker. process_window_events is for the end procedure
// alone, after the loop, while it waits for the worker threads.
//
// Threading contract: process_window_events runs only on the user-interface thread. Everything else
// may be called on any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vorna {

// Two hexadecimal digits (upper case) each for red, green and blue of a 0x00BBGGRR colour, red first.
std::string colour_hex(std::uint32_t colour);

// One pass of pending window events (the end procedure's waits for the worker threads).
void process_window_events();
// Any thread: runs the task on the user-interface thread (the application's). Called there, the task
// runs at once; from a worker it is queued to the event loop, and with wait the worker blocks until it
// has run (the user-interface thread must keep serving events meanwhile, as every wait of the program
// does). Without an application the task runs on the calling thread.
void run_on_ui_thread(const std::function<void()>& task, bool wait = true);

// The address of a routine of a shared library: the module already loaded, else loaded (and kept);
// 0 when neither works or it has no such export. An export written "#" + number is an ordinal: above
// 0xFFFF it raises error 256 "export_name parameter wrong" (source "GetProcAddr"); shared libraries
// of this system export no ordinals, so a valid one gives 0.
void* GetProcAddr(std::string_view module_name, std::string_view export_name);

// Whether the system is a 64-bit one.
bool Is64bit();
// "<serial> - <volume name> - <file-system name>" of the file system holding the path; the serial as
// a signed 32-bit number. The empty text (logged) on failure.
std::string DriveSerialNumber(const std::string& root_path);
// The current clock of the first processor in MHz, 0 when the system does not tell.
std::int32_t processor_mhz();
// The two-letter country of the user's locale ("IT" for it_IT.UTF-8), "" when none.
std::string user_country_code();
std::string country_code_of_locale(std::string_view locale);

}  // namespace vorna
