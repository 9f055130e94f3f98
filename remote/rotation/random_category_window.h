// The category editor freditacasuale: three editable combos with the codes the catalogue uses, the
// remove-duplicate option and OK, for the entries selected in the random-files list. OK checks and
// applies the values (random_category_edit) to every row selected then; a row selected when the
// editor opened keeps the name it showed then, so that an entry the studio replaced since is left
// alone. Closing the window only hides it.
//
// Threading contract: user-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/rotation/random_catalogue.h"
#include "remote/rotation/random_category_edit.h"
#include "remote/rotation/random_category_editor.h"
#include "remote/rotation/random_files_list.h"
#include "remote/rotation/random_files_selection.h"
#include "remote/rotation/random_tables.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QWidget;

namespace vorna {

class Form;
class Label;
class ProgramWindow;

// What the editor works through.
struct RandomCategoryWindowPorts {
    ProgramWindow& window;  // the dialog's owner
    // The codes in use (CasualeContaGeneri) for the combos; each entry OK changes goes to the studio.
    RandomCatalogue& catalogue;
    RandomFilesList& list;       // shown again, unsorted, after OK
    OperatorMessages& messages;  // what was refused or left alone
    TrailerPorts trailers;       // a media file's trailer into its file and to the studio
};

class RandomCategoryWindow final : public QObject, public RandomCategoryEditor {
public:
    // rows: the random-files list whose selected rows the editor changes; random_folder:
    // <App>/Download/Random/, where the entries' media files are.
    RandomCategoryWindow(RandomTables& random, const LanguageTexts& texts, RandomFilesSelection& rows,
                         RandomCategoryWindowPorts ports, std::string random_folder);
    ~RandomCategoryWindow() override;

    // RandomCategoryEditor: the names the selected rows show now, then edita_genere_casuale.
    void edit_categories(std::int32_t index) override;
    // edita_genere_casuale: the dialog for the entry, built on its first use.
    void edita_genere_casuale(std::int32_t index);
    void okeditagenerecasuale_Click();
    void chkrimuovidoppio_Click();
    void lbchkrimuovidoppio_Click();

    Form* freditacasuale() const;
    QComboBox* code_box(int i) const;
    QCheckBox* remove_duplicate() const { return check_; }
    QPushButton* ok_button() const { return ok_; }
    CategoryEdit values() const;
    // The entry the dialog was opened for (its tag).
    std::int32_t opened_for() const;

private:
    void build();
    // The rows selected now, each with the name it showed when the editor opened.
    std::vector<CategoryTarget> selected_targets() const;

    RandomTables& random_;
    const LanguageTexts& texts_;
    RandomFilesSelection& rows_;
    RandomCategoryWindowPorts ports_;
    std::string random_folder_;
    QPointer<Form> form_;
    std::array<QComboBox*, 3> codes_{};
    QCheckBox* check_ = nullptr;
    Label* check_caption_ = nullptr;
    QPushButton* ok_ = nullptr;
    // The names the rows selected showed when the editor opened, by entry.
    std::map<std::int32_t, std::string> opened_names_;
};

}  // namespace vorna
