#pragma once
// The find and replace dialog of a view: modeless, one per view (a child
// window of the view, found again by ShowFindDialog), searching the body
// text and, with 在表格里查找, the cells of the tables row by row (按行) or
// column by column (按列), through view/text/find_replace.h.
#include <QDialog>

class CTableView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mirel {

struct FindOptions;

class FindDialog : public QDialog {
public:
    FindDialog(CTableView& view, bool replace);

    // Switches between finding ("查找") and replacing ("替换").
    void SetReplaceMode(bool replace);
    bool ReplaceMode() const { return replace_; }

    QLineEdit* PatternEdit() const { return pattern_; }
    QLineEdit* ReplacementEdit() const { return replacement_; }
    QCheckBox* MatchCaseBox() const { return matchCase_; }
    QCheckBox* InTablesBox() const { return inTables_; }
    // 按行 (0) or 按列 (1).
    QComboBox* SearchModeBox() const { return searchMode_; }
    QPushButton* FindNextButton() const { return findNext_; }
    QPushButton* ReplaceButton() const { return replaceOne_; }
    QPushButton* ReplaceAllButton() const { return replaceAll_; }
    // What the last search found or did not find.
    QLabel* StatusLabel() const { return status_; }

private:
    void FindNextClicked();
    void ReplaceClicked();
    void ReplaceAllClicked();
    void UpdateButtons();
    FindOptions Options() const;

    CTableView& view_;
    bool replace_ = false;
    QLineEdit* pattern_;
    QLabel* replacementLabel_;
    QLineEdit* replacement_;
    QCheckBox* matchCase_;
    QCheckBox* inTables_;
    QComboBox* searchMode_;
    QPushButton* findNext_;
    QPushButton* replaceOne_;
    QPushButton* replaceAll_;
    QLabel* status_;
};

// Shows the view's find dialog (creating it the first time) in find or
// replace mode, with the selected text, when it is short and on one line,
// as the pattern.
FindDialog* ShowFindDialog(CTableView& view, bool replace);

// Clears what the view's find dialog said about the last search: the
// document it searched is gone.
void ForgetFindStatus(CTableView& view);

} // namespace mirel
