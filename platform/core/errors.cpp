// Run-time errors and their report text.
#include "platform/core/errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

#include "platform/core/log.h"

namespace vorna {

namespace {
// Turns exceptions and errno values into one ErrorInfo record and that record into a line of text
// for the log. error_info_of and file_error_info fill the record, error_report_text formats it
// with the system's own message for OS codes, and log_procedure_error chains these steps for the
// exception being handled.
std::string hex(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", v);
    return buf;
}
}  // namespace

ErrorInfo error_info_of(const std::exception_ptr& e) {
    ErrorInfo info;
    // Rethrowing a null pointer is undefined, so no exception gives a record with number 0.
    if (!e) return info;
    try {
        // Rethrowing lets the handlers sort by type. std::exception must stay after the specific
        // types, as they all derive from it and would otherwise be caught there.
        std::rethrow_exception(e);
    } catch (const Error& err) {
        info = err.info();
    } catch (const std::bad_alloc&) {
        info.number = 7;
        info.description = "Out of memory";
    } catch (const std::out_of_range& err) {
        info.number = 9;
        info.description = std::string("Subscript out of range: ") + err.what();
    } catch (const std::system_error& err) {
        info.number = 57;
        info.description = err.what();
        // Only these two categories carry errno values. A stream failure is also a system_error,
        // but its code belongs to another category and would be misread as an OS error.
        if (err.code().category() == std::system_category() ||
            err.code().category() == std::generic_category())
            info.last_os_error = static_cast<std::uint32_t>(err.code().value());
    } catch (const std::exception& err) {
        info.number = 5;
        info.description = err.what();
    } catch (...) {
        info.number = 5;
        info.description = "Unknown error";
    }
    return info;
}

ErrorInfo file_error_info(int os_error, std::string_view what) {
    ErrorInfo info;
    switch (os_error) {
        case ENOENT:
            info.number = 53;
            info.description = "File not found";
            break;
        case ENOTDIR:
            info.number = 76;
            info.description = "Path not found";
            break;
        case ENOSPC:
        case EDQUOT:
            info.number = 61;
            info.description = "Disk full";
            break;
        case EIO:
            info.number = 57;
            info.description = "Device I/O error";
            break;
        case EACCES:
        case EPERM:
        case EROFS:
            info.number = 70;
            info.description = "Permission denied";
            break;
        default:
            info.number = 75;
            info.description = "Path/File access error";
            break;
    }
    // For example ENOENT with "a.wav" gives "File not found (a.wav)".
    if (!what.empty()) info.description += " (" + std::string(what) + ")";
    info.last_os_error = static_cast<std::uint32_t>(os_error);
    return info;
}

std::string system_error_text(std::uint32_t code) {
    if (code == 0) return {};
    char buf[256];
    buf[0] = 0;
    // GNU strerror_r may return a static string instead of filling buf.
    const char* text = strerror_r(static_cast<int>(code), buf, sizeof buf);
    return text ? std::string(text) : std::string(buf);
}

std::string error_report_text(const ErrorInfo& info, std::optional<std::string_view> prefix) {
    std::string out;
    // An empty prefix differs from none: it still adds " - ". Number 53 with errno 2 and an empty
    // prefix reads " - Err.Number = 53 - File not found - Err.LastDllError = 0x2 " and the
    // system's text.
    if (prefix) {
        out += *prefix;
        out += " - ";
    }
    out += "Err.Number = " + std::to_string(info.number) + " - ";
    out += info.description + " - ";
    if (!info.source.empty()) out += "Err.Source = " + info.source + " - ";
    if (info.hresult != 0) {
        out += "Err.HResult = 0x" + hex(info.hresult);
        // Values up to 0xFFFF are looked up as system codes; larger ones are shown in hexadecimal
        // only.
        if (info.hresult > 0xFFFF) {
            out += " - ";
        } else {
            const std::string t = system_error_text(info.hresult);
            if (!t.empty()) out += ": " + t;
        }
    }
    if (info.exception_code != 0) out += "Err.Exception = 0x" + hex(info.exception_code);
    if (info.last_os_error != 0)
        out +=
            "Err.LastDllError = 0x" + hex(info.last_os_error) + " " + system_error_text(info.last_os_error);
    return out;
}

void log_procedure_error(std::string_view procedure) {
    // guarded() calls this from its catch block, so an exception thrown while composing or writing
    // the line, such as a failed allocation, would leave guarded() if it were not swallowed here.
    try {
        // Works only while an exception is being handled; elsewhere the pointer is null and the
        // line reports number 0.
        const ErrorInfo info = error_info_of(std::current_exception());
        std::string line = "Error on ";
        line += procedure;
        line += ' ';
        line += error_report_text(info, std::string_view{});
        write_debug_log(line);
    } catch (...) {
    }
}

}  // namespace vorna
