// Run-time errors and the "Error on <procedure> " convention of every handler.
//
// A procedure that can fail wraps its body in guarded("name", [&] { ... }) or catches and calls
// log_procedure_error("name"): the line "Error on name " + error_report_text("") goes to the main
// log and the procedure returns normally; no error crosses a procedure boundary.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorna {

// The parts of an error that error_report_text describes. Numbers follow the classic run-time error
// numbers where one fits (5 invalid call or argument, 6 overflow, 7 out of memory, 9 subscript out of
// range, 13 type mismatch, 52 bad file name, 53 file not found, 57 device I/O error, 75 path/file
// access error, 76 path not found).
struct ErrorInfo {
    std::int32_t number = 0;
    std::string description;
    std::string source;  // empty = the program's own code
    std::uint32_t hresult = 0;
    std::uint32_t exception_code = 0;
    std::uint32_t last_os_error = 0;  // errno of the failed system call, 0 = none
};

// An error raised by the program's own code with a number and description.
class Error : public std::runtime_error {
public:
    Error(std::int32_t number, std::string description, std::string source = {})
        : std::runtime_error(description), info_{number, std::move(description), std::move(source)} {}
    explicit Error(ErrorInfo info) : std::runtime_error(info.description), info_(std::move(info)) {}
    const ErrorInfo& info() const { return info_; }

private:
    ErrorInfo info_;
};

// What a caught exception describes (std::bad_alloc = 7, std::out_of_range = 9, system errors keep
// their errno as last_os_error, anything else = 5 with its what() text).
ErrorInfo error_info_of(const std::exception_ptr& e);

// The description text: with a prefix (also an empty one) "<prefix> - " first, then
// "Err.Number = N - ", "<description> - ", "Err.Source = S - " when there is a source,
// "Err.HResult = 0xH" (+ " - " above 0xFFFF, else ": <system text>"), "Err.Exception = 0xE",
// "Err.LastDllError = 0xL <system text>". Hexadecimal in upper case without leading zeros.
std::string error_report_text(const ErrorInfo& info, std::optional<std::string_view> prefix = std::nullopt);

// The run-time error of a failed file system call: errno mapped to the classic numbers (53 file not
// found, 76 path not found, 61 disk full, 57 device I/O error, 70 permission denied, else 75 path/file
// access error), " (<what>)" after the description when given, and errno as last_os_error.
ErrorInfo file_error_info(int os_error, std::string_view what = {});

// The system's message text for an error code ("" when it has none).
std::string system_error_text(std::uint32_t code);

// Inside a catch block: logs "Error on <procedure> " + error_report_text(current exception, "").
void log_procedure_error(std::string_view procedure);

// Runs body; an exception is logged as log_procedure_error(procedure) and swallowed.
// Returns true when body completed.
template <class F>
bool guarded(std::string_view procedure, F&& body) {
    try {
        body();
        return true;
    } catch (...) {
        log_procedure_error(procedure);
        return false;
    }
}

}  // namespace vorna
