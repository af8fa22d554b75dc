#pragma once
// The dialogs of the table commands on values: the formula input ("表元公式
// 输入"), sorting ("排序" with its "选项") and the list of fill series
// ("填充序列"). They collect values; the commands (view/table/) run them.
#include "table/table_sort.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QWidget;

namespace mirel {

struct FormulaDialogValues {
    std::string cellName; // "B3"
    std::string formula; // UTF-8, with its "=" when it has one
    bool hideZero = false;
};

// "表元公式输入": the label "表元 B3=", the formula, buttons that type the
// operators, the functions by category (a double click types the name), and
// "隐藏公式零值". Apply and OK hand the values to `apply` (a formula without
// "=" gets one); OK closes.
class FormulaDialog : public QDialog {
public:
    FormulaDialog(
        QWidget* parent, const FormulaDialogValues& values, std::function<void(const FormulaDialogValues&)> apply);
    QLineEdit* Edit() const { return edit_; }
    QCheckBox* HideZero() const { return hideZero_; }
    QListWidget* Functions() const { return functions_; }
    QComboBox* Categories() const { return categories_; }
    // What Apply would hand over now.
    FormulaDialogValues Values() const;
    void Apply();
    // Types text into the formula at its caret (a cell name picked in the view).
    void InsertText(const QString& text) { Type(text); }

private:
    void ShowCategory(int index);
    void Type(const QString& text);

    FormulaDialogValues values_;
    std::function<void(const FormulaDialogValues&)> apply_;
    QLineEdit* edit_ = nullptr;
    QCheckBox* hideZero_ = nullptr;
    QComboBox* categories_ = nullptr;
    QListWidget* functions_ = nullptr;
};

// "排序": three keys with ascending or descending, title row or not, and
// "选项..." (letter case, numbers or characters, rows or columns).
class SortDialog : public QDialog {
public:
    SortDialog(QWidget* parent, const CTableFrame& table);
    QComboBox* Key(int i) const { return keys_[i]; }
    QRadioButton* Descending(int i) const { return descending_[i]; }
    QRadioButton* TitleRow() const { return titleRow_; }
    SortChoice& Choice() { return choice_; }
    // OK: refused with "请最少选择一个关键字!" while no key is chosen.
    void accept() override;
    // After the options changed the direction: the key lists again.
    void ReloadKeys();

private:
    void EditOptions();

    const CTableFrame& table_;
    SortChoice choice_;
    QComboBox* keys_[3] = {};
    QRadioButton* descending_[3] = {};
    QRadioButton* titleRow_ = nullptr;
    QRadioButton* noTitleRow_ = nullptr;
};
std::optional<SortChoice> AskSort(QWidget* parent, const CTableFrame& table);

// "填充序列": the series as stored, and "关闭".
void ShowSeriesDialog(QWidget* parent, const std::vector<std::string>& series);

} // namespace mirel
