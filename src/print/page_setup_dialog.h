#pragma once
// The page-setup dialog (caption "页面设置"): paper, orientation, margins,
// background colour, header and footer distances, columns and ruling
// lines, with a preview of the paper, and the 公文 preset.
#include "print/page_setup.h"

#include <QDialog>

class QComboBox;
class QSpinBox;
class QRadioButton;
class QCheckBox;
class QPushButton;

namespace mirel::print {

class PageSetupDialog : public QDialog {
public:
    explicit PageSetupDialog(const PageSetupValues& values, QWidget* parent = nullptr);
    PageSetupValues Values() const;
    void SetValues(const PageSetupValues& v);
    QComboBox* PaperList() const { return paper_; }
    QPushButton* PresetButton() const { return preset_; }
    void accept() override;

private:
    void PaperChosen(int index);
    void SizeEdited();
    void UpdatePreview();

    QComboBox* paper_;
    QSpinBox *width_, *height_;
    QRadioButton *portrait_, *landscape_;
    QSpinBox *top_, *bottom_, *left_, *right_;
    QSpinBox *head_, *foot_;
    QSpinBox *columns_, *gap_;
    QCheckBox* rowLine_;
    QPushButton *color_, *lineColor_, *preset_;
    QWidget* preview_;
    uint32_t background_ = 0xFFFFFF, rowLineColor_ = 0;
    bool filling_ = false;
};

// Shows the dialog for the view's work form and applies it on OK (one undo
// step). Refused under document protection.
bool RunPageSetup(CTableView& view);

} // namespace mirel::print
