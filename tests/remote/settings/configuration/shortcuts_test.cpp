// Keyboard shortcuts: key names, Windows key codes and Qt keys, the start values and a short file,
// and the keyboard page: assigning keys, the clash warnings and the file the OK button writes.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "config_fixture.h"
#include "platform/forms/keys.h"
#include "platform/forms/list_view.h"
#include "platform/records/byte_io.h"
#include "platform/text/qt_text.h"

namespace vorna {
namespace {

// Checks the key tables first and then the keyboard page that edits the shared shortcuts table.
// The page tests open the window, which already alters the table, select a row, press a key,
// choose a bit and click Set; the outcome is read from the table, the list's rows and the warnings
// kept by presenter. The configuration's OK button then writes the table to the file. Key codes
// without a name come back as the single character of that code, as 16 and 136 do in the first
// test.
TEST(KeyName, CodesGiveThePageNames) {
    const std::pair<int, std::string> cases[] = {
        {0, ""},         {65, "A"},           {123, "F12"},  {112, "F1"},
        {135, "F24"},    {16, "\x10"},        {15, "SHIFT"}, {13, "ENTER"},
        {96, "NUMPAD0"}, {105, "NUMPAD9"},    {136, "\x88"}, {254, "WIN_OEM_CLEAR"},
        {32, "SPACE"},   {220, "BACK_SLASH"}, {48, "0"},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(key_name(code), name) << code;
}

TEST(QtKeys, EveryMappedCodeComesBackFromTheKeyEventsOfTheFormsRuntime) {
    for (int code = 1; code <= 255; ++code) {
        const QtKey k = qt_key_of_virtual_key(code);
        // Codes without a Qt key are skipped, so a code missing from the table would pass this
        // loop unnoticed; the second loop names those that must be there.
        if (k.key == 0) continue;
        EXPECT_EQ(virtual_key_of(k.key, k.modifiers()), code) << "code " << code;
    }
    // The keys the start values and the page use most.
    for (int code : {0x20, 0x41, 0x5A, 0x30, 0x39, 0x60, 0x69, 0x6B, 0x70, 0x87, 0x2E, 0x0D, 0x08})
        EXPECT_NE(qt_key_of_virtual_key(code).key, 0) << code;
    // 0x61 is 1 on the number pad and 0x31 is 1 on the main row. The keypad flag is what tells the
    // two apart on the way back.
    EXPECT_TRUE(qt_key_of_virtual_key(0x61).keypad);
    EXPECT_FALSE(qt_key_of_virtual_key(0x31).keypad);
}

// Works the page through its controls, as a user would, so the window must be open before list,
// row_of, press or assign is called.
class ShortcutsTest : public test::ConfigFixture {
protected:
    // The expected file is a version header followed by the table's memory as it stands at the
    // time of the call.
    std::vector<std::uint8_t> keyboard_file() const {
        return test::versioned_file(shortcuts.data(), sizeof shortcuts);
    }
    ListView* list() { return window->form()->control<ListView>("listashortkey"); }
    // Rows are found by the entry number in their tag and not by position, so this still works
    // after sorting. It gives -1 for an entry the page does not list.
    int row_of(int entry) { return list()->rows().find_tag(std::to_string(entry)); }
    void press(int qt_key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window->form()->control<QLineEdit>("tbshortkey"), static_cast<Qt::Key>(qt_key),
                        modifiers);
    }
    // A click on the function's row, a key in the key box, the bit, and the Set button.
    void assign(int entry, int qt_key, int bit = 0, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QModelIndex index = list()->model()->index(row_of(entry), 0);
        // A row scrolled out of view has no clickable place in the viewport, so it is brought into
        // view before its rectangle is asked for.
        list()->scrollTo(index);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(index).center());
        if (qt_key) press(qt_key, modifiers);
        // The index in the box is the bit number itself, and 0 stands for no bit.
        window->form()->control<QComboBox>("cbshortkey")->setCurrentIndex(bit);
        QTest::mouseClick(window->form()->control<QPushButton>("cmdshortkey"), Qt::LeftButton);
    }
};

TEST_F(ShortcutsTest, ShortFileFillsOnlyTheBeginningAndTheStartValuesStay) {
    // Two entries in the file: Space becomes Enter, F1 becomes no key.
    std::vector<std::uint8_t> file = {0x14, 0xAE, 0xE7, 0x3F, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3};
    // Pads the file to a 4-byte header and two entries of 12 bytes. An entry begins with its key
    // code and has the input bit in its second byte, so the 3 at offset 4 + 12 + 1 = 17 belongs to
    // entry 1.
    file.resize(4 + 24, 0);
    test::write_bytes(app() + "VornaRemoteKeyboard.cfg", file);
    settings_files().load_settings();
    EXPECT_EQ(shortcuts[0].key_code, 13);
    EXPECT_EQ(shortcuts[1].key_code, 0);
    EXPECT_EQ(shortcuts[1].input_bit, 3);
    // Entries 2 to 5 lie beyond the end of the file and keep F2 to F5, codes 113 to 116.
    for (int i = 2; i <= 5; ++i) EXPECT_EQ(shortcuts[static_cast<std::size_t>(i)].key_code, 111 + i);
    EXPECT_EQ(shortcuts[201].key_code, 97);
    EXPECT_EQ(shortcuts[210].key_code, 96);
}

// Opening the window is enough to change the table: an entry without a row loses its key, and so a
// key that nobody can see or edit is not kept.
TEST_F(ShortcutsTest, BuildingThePageDropsEntriesItCannotShowAndListsTheOthers) {
    open_window();
    EXPECT_EQ(shortcuts[0].key_code, 0);  // command-bar label 0 does not exist
    for (int i = 201; i <= 210; ++i) EXPECT_EQ(shortcuts[static_cast<std::size_t>(i)].key_code, 0) << i;
    EXPECT_EQ(shortcuts[1].key_code, 112);
    ASSERT_GE(row_of(1), 0);
    EXPECT_EQ(from_qstring(list()->rows().text(row_of(1), 0)), "Command 1");
    EXPECT_EQ(from_qstring(list()->rows().text(row_of(1), 1)), "F1");
    EXPECT_EQ(row_of(52), -1);  // no command-bar label 52 in this fixture
    EXPECT_EQ(from_qstring(list()->rows().text(row_of(90), 0)),
              texts.text(101) + " " + texts.text(141) + " + " + texts.text(203));
    EXPECT_EQ(from_qstring(list()->rows().text(row_of(81), 0)), texts.text(717) + " + ");
}

TEST_F(ShortcutsTest, SameKeyOnTwoFunctionsIsStoredForBothWithOneWarning) {
    open_window();
    window->select_page(3);
    assign(7, Qt::Key_F2);  // F2 is function 2's key already
    EXPECT_EQ(shortcuts[7].key_code, 113);
    EXPECT_EQ(shortcuts[2].key_code, 113);
    ASSERT_EQ(presenter.shown.size(), 1u);
    const std::string expected =
        texts.text(320) + "\r\nCommand 2\r\n" + texts.text(657) + ": F2\r\n" + texts.text(784) + ": 113";
    EXPECT_NE(presenter.shown[0].label.find(expected), std::string::npos) << presenter.shown[0].label;
    EXPECT_EQ(presenter.shown[0].caption.find(texts.text(438)), 0u);
    EXPECT_EQ(from_qstring(list()->rows().text(row_of(7), 1)), "F2");
    EXPECT_EQ(from_qstring(list()->rows().text(row_of(7), 2)), "113");

    // The same input bit: the warning's last line names the bit.
    assign(8, Qt::Key_Q, 3);
    // Q and W are different keys, so the shared bit 3 alone causes this warning. presenter keeps
    // the earlier one, hence the count of 2.
    assign(9, Qt::Key_W, 3);
    ASSERT_EQ(presenter.shown.size(), 2u);
    const std::string& label = presenter.shown[1].label;
    // The line break and "Bit: 3" are 8 characters, so this compares the very end of the label.
    EXPECT_EQ(label.substr(label.size() - 8), "\r\nBit: 3");
    EXPECT_NE(label.find("Command 8"), std::string::npos);
}

TEST_F(ShortcutsTest, BackspaceStoresNoKeyAndNoBitAndKeyZeroNeverClashes) {
    open_window();
    window->select_page(3);
    assign(3, Qt::Key_Backspace, 0);
    EXPECT_EQ(shortcuts[3].key_code, 0);
    EXPECT_EQ(shortcuts[3].input_bit, 0);
    // Entries 3 and 4 now both hold key 0 and bit 0, which must not count as a clash.
    assign(4, Qt::Key_Backspace, 0);
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_EQ(from_qstring(window->form()->control<QLabel>("lbshortkey", 1)->text()), "");

    // The number pad's keys keep their own codes.
    assign(5, Qt::Key_7, 0, Qt::KeypadModifier);
    // 96 is the number pad's 0, so its 7 is 96 + 7 = 103; the 7 of the main row would be 48 + 7 =
    // 55.
    EXPECT_EQ(shortcuts[5].key_code, 103);
    EXPECT_EQ(from_qstring(window->form()->control<QLineEdit>("tbshortkey")->text()), "NUMPAD7");
}

TEST_F(ShortcutsTest, ConfirmingWritesTheKeyboardFileByteExact) {
    open_window();
    window->select_page(3);
    assign(6, Qt::Key_Delete, 2);
    QTest::mouseClick(window->form()->control<QPushButton>("configok"), Qt::LeftButton);
    const auto written = test::read_bytes(app() + "VornaRemoteKeyboard.cfg");
    EXPECT_EQ(written, keyboard_file());
    // 351 entries of 12 bytes and the header make 4216 bytes. The fixed offsets below check the
    // layout without relying on keyboard_file: entry 6 begins at 4 + 72 = 76.
    ASSERT_EQ(written.size(), 4u + 351 * 12);
    EXPECT_EQ(written[4 + 6 * 12], 0x2E);
    EXPECT_EQ(written[4 + 6 * 12 + 1], 2);
}

TEST_F(ShortcutsTest, ColumnClickSortsTheRowsAndTheClashFollowsTheListOrder) {
    open_window();
    window->select_page(3);
    // Clicks 5 pixels inside the key name column's header, clear of the border where a drag would
    // resize the column.
    QTest::mouseClick(list()->header()->viewport(), Qt::LeftButton, {},
                      QPoint(list()->header()->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(from_qstring(list()->rows().text(0, 1)), "");  // sorted by key name: no key first
    EXPECT_EQ(from_qstring(list()->rows().text(list()->rows().row_count() - 1, 1)), "F5");
    assign(12, Qt::Key_F3);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_NE(presenter.shown[0].label.find("Command 3"), std::string::npos);
}

}  // namespace
}  // namespace vorna
