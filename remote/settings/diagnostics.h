// The system report of the about window and of the main log's start, and the two resource probes.
//
// The facts of the machine come from a SystemProbe (the Linux sources: /etc/os-release, uname,
// /proc/cpuinfo, /sys cpufreq, /proc/self/fd, /proc/meminfo and the address-space limit, statvfs and
// /proc/self/mountinfo, /etc/machine-id); tests give their own. What other parts of the program know
// (devices of the audio cards, the audio engine's handles, the pre-listen video) arrives through
// DiagnosticInputs.
//
// Threading contract: Diagnostics belongs to the user-interface thread. dammihandles and dammimemoria
// leave their text unchanged when called on another thread (inputs.on_ui_thread tells), so the audio
// and video workers may call them for their log lines without touching the probe's state.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/text/language_texts.h"
#include "remote/records/settings_records.h"

namespace vorna {

struct MemoryFigures {
    std::int64_t available_mb = 0;
    std::int64_t total_mb = 0;
};

// The system's facts. Every member answers something sensible ("" or 0) when its source is missing.
class SystemProbe {
public:
    virtual ~SystemProbe() = default;
    virtual std::string os_name() const;  // PRETTY_NAME of /etc/os-release ("Debian GNU/Linux 12 (bookworm)")
    virtual std::string os_build() const;  // the kernel release
    virtual bool is_64bit() const;
    virtual std::string locale_name() const;  // the user's locale ("it_IT.UTF-8")
    virtual std::string logon_name() const;   // "host\user"; "" when the system does not tell
    virtual std::string host_name() const;    // the machine's name; "" when the system does not tell
    virtual int cpu_mhz() const;              // current clock of the first processor
    virtual std::string cpu_description() const;
    virtual int cpu_count() const;
    virtual std::int64_t open_handles() const;  // open file descriptors of the process
    // Free and total memory the process can still use: within its address-space limit when one is
    // set, else the system's available and total memory with swap.
    virtual MemoryFigures memory() const;
    virtual std::string machine_id() const;
    // The mount point that holds path ("/" or "/home/"), ending with "/".
    virtual std::string volume_root(const std::string& path) const;
    // The serial of a mount point's volume: its file-system id, signed 32-bit; 0 when unknown.
    virtual std::int32_t volume_serial(const std::string& root) const;
    // The volume text of a mount point: serial (decimal), " - ", the device or label, " - ", the
    // file-system type.
    virtual std::string volume_text(const std::string& root) const;
};

// The two programs' reports: the main program's 11 lines with the processor and the resource status,
// the spot program's 10 lines with the user-interface toolkit's version and the volume serial.
enum class DiagnosticReport { main, spot };

// What the report needs from other parts of the program.
struct DiagnosticInputs {
    DiagnosticReport report = DiagnosticReport::main;
    std::string program_name;     // "VornaStudioRemote"
    std::string program_version;  // "1.81.4.8"
    std::string language_name;    // the English name of the language in use ("Italian")
    std::string language_entry;   // the current entry of the language list
    // Description and channel suffix of a card's device (card 11 pre-listen, card 8 recorder).
    std::function<std::string(int card)> card_device_text;
    std::function<int()> audio_handle_count;          // handles the audio kit holds
    std::function<bool()> prelisten_video_on_device;  // the pre-listen video channel plays
    // Sets the main window's close request; left empty (the spot program) the probes only report.
    std::function<void(const std::string& code)> request_end;
    // The spot program's dammihandles reads only process-wide counters and runs on any thread.
    bool handles_on_any_thread = false;
    // The spot report's line 8: the toolkit's version text and number, and whether it draws with the
    // desktop's visual style.
    std::string toolkit_version;
    int toolkit_version_number = 0;
    bool themed = false;
    std::function<bool()> on_ui_thread;  // default: true
    std::function<int()> current_hour;   // default: the hour of app_clock().now()
};

// The tables init_debug writes after the report.
struct InitDebugTables {
    const settings_record* settings = nullptr;
    const studio_settings_block* studio = nullptr;
    std::span<const std::string> folder_texts;  // the folder list, entries 0..; 1..512 are written
    std::span<const std::int32_t> folder_last_use;
    std::span<const font_record> fonts;        // entries 0..20
    std::function<void()> log_output_devices;  // the device lists in their logging mode
    std::function<void()> log_input_devices;
};

class Diagnostics {
public:
    Diagnostics(const SystemProbe& probe, DiagnosticInputs inputs);

    // "Debian GNU/Linux 12 (bookworm) Build: 6.1.0-18-amd64 " (the system, then its kernel's release)
    // with " 32bits" added on a 32-bit system.
    std::string os_info() const;
    // The report (11 lines, the spot program's 10; without a user name one less), each line ending in
    // CR LF.
    std::string diagnostic_report_text();
    // Logs the device lists and returns the report with the key settings, folders and fonts.
    std::string init_debug(const LanguageTexts& texts, const InitDebugTables& tables);

    // "H:<handles>  A:<audio handles>  V:<0|1>"; past 10,000 handles at 5 o'clock the close request
    // "2" is set (when request_end is given).
    std::string& dammihandles(std::string& out);
    // "Avm:<available MB>/Tvm:<total MB>"; at 100 MB available or less the close request "2" is set
    // (when request_end is given).
    std::string& dammimemoria(std::string& out);

    std::int64_t last_available_mb() const { return available_mb_; }
    std::int64_t last_total_mb() const { return total_mb_; }

private:
    bool on_ui_thread() const;

    const SystemProbe& probe_;
    DiagnosticInputs inputs_;
    std::int64_t available_mb_ = 0;
    std::int64_t total_mb_ = 0;
};

}  // namespace vorna
