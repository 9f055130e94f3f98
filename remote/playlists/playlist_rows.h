// The rows of one element list's view as the list display and the list operations use them: row
// texts joined by ";", the row's picture number and tag, per-cell colours, the selection. The window
// layer implements it on a list view; MemoryPlaylistRows keeps the rows in memory (tests, and lists
// that have no window yet).
//
// Rows are counted from 0 (row 0 shows the first element). Texts are ANSI bytes.
//
// Threading: user-interface thread only.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace vorna {

// Windows colour values (red in the low byte).
struct CellColour {
    std::uint32_t back = 0;
    std::uint32_t text = 0;
    bool operator==(const CellColour&) const = default;
};

class PlaylistRows {
public:
    virtual ~PlaylistRows() = default;

    virtual int row_count() const = 0;
    virtual int column_count() const = 0;
    // The row's texts joined by ";" as last set through set_row ("" for a row never set).
    virtual const std::string& row_text(int row) const = 0;
    virtual std::string tag(int row) const = 0;
    virtual int icon(int row) const = 0;

    // Appends an empty row showing picture icon.
    virtual void add_row(int icon) = 0;
    virtual void set_icon(int row, int icon) = 0;
    virtual void set_tag(int row, std::string tag) = 0;
    // The row's texts (joined by ";") and the colours of its cells, by column from 0.
    virtual void set_row(int row, const std::string& joined, std::span<const CellColour> cells) = 0;
    virtual void remove_row(int row) = 0;

    // Selected rows, ascending.
    virtual std::vector<int> selected_rows() const = 0;
    virtual void set_selected(int row, bool on) = 0;

    // Bracket many changes (the window suspends painting).
    virtual void begin_update() {}
    virtual void end_update() {}
};

// Rows kept in memory.
class MemoryPlaylistRows : public PlaylistRows {
public:
    struct Row {
        std::string text;
        std::string tag;
        int icon = 0;
        std::vector<CellColour> cells;
    };

    explicit MemoryPlaylistRows(int columns = 8) : columns_(columns) {}

    int row_count() const override { return static_cast<int>(rows_.size()); }
    int column_count() const override { return columns_; }
    const std::string& row_text(int row) const override;
    std::string tag(int row) const override;
    int icon(int row) const override;
    void add_row(int icon) override;
    void set_icon(int row, int icon) override;
    void set_tag(int row, std::string tag) override;
    void set_row(int row, const std::string& joined, std::span<const CellColour> cells) override;
    void remove_row(int row) override;
    std::vector<int> selected_rows() const override;
    void set_selected(int row, bool on) override;

    const Row& row(int r) const { return rows_.at(static_cast<std::size_t>(r)); }
    // How many times set_row ran (the display repaints only changed rows).
    int repaints() const { return repaints_; }

private:
    bool has(int r) const { return r >= 0 && r < row_count(); }

    int columns_;
    std::vector<Row> rows_;
    std::set<int> selected_;
    int repaints_ = 0;
};

}  // namespace vorna
