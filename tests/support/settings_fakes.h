// Fakes of the settings files' ports for tests: what a test sets is what the files see, and what the
// files tell is kept.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "remote/settings/settings_files.h"

namespace vorna::test {

class FakeConnectionPanel final : public ConnectionPanelValues {
public:
    void fill_connection_panel(const std::string& name, const std::string& address, const std::string& port,
                               const std::string& password) override {
        values = {name, address, port, password};
    }
    std::vector<std::string> values;
};

class FakeSoundDevices final : public SoundDevices {
public:
    std::optional<std::int32_t> default_output_device() override { return default_code; }
    std::optional<std::string> device_name(int index) override {
        ++asked;
        return names ? names(index) : std::nullopt;
    }
    std::optional<std::int32_t> default_code;  // none: the files keep the card's code
    std::function<std::optional<std::string>(int index)> names;
    int asked = 0;
};

class FakeFontCheck final : public FontCheck {
public:
    bool font_installed(const std::string& name) override { return !installed || installed(name); }
    void report_missing_font(const std::string& caption, const std::string& text) override {
        reports.push_back(caption + "|" + text);
    }
    std::function<bool(const std::string& name)> installed;  // empty: every font
    std::vector<std::string> reports;
};

class FakeColumnWidths final : public ListColumnWidths {
public:
    std::optional<std::vector<double>> column_widths(int list) override {
        const auto it = lists.find(list);
        if (it == lists.end()) return std::nullopt;
        return it->second;
    }
    void set_column_width(int list, int column, double twips) override {
        const auto it = lists.find(list);
        if (it == lists.end() || column < 1 || static_cast<std::size_t>(column) >= it->second.size()) return;
        it->second[static_cast<std::size_t>(column)] = twips;
    }
    std::map<int, std::vector<double>> lists;  // by list, entry 0 unused
};

}  // namespace vorna::test
