#pragma once
// The print settings dialog ("打印参数设置") with its tiled-print
// ("平铺打印设置") and large-page ("特大页面打印") dialogs: the view's print
// options for the coming run.
#include "print/print_options.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;
class QPushButton;

namespace mirel::print {

class PrintSettingsDialog : public QDialog {
public:
    PrintSettingsDialog(const PrintOptions& options, int pageWidth, int pageHeight, QWidget* parent = nullptr);
    // The options chosen; with "特大页面打印" the large-page request is in
    // them (largePage set).
    PrintOptions Options() const { return options_; }
    void accept() override;
    QPushButton* LargePageButton() const { return largeButton_; }

private:
    void TiledToggled(bool on);
    void AskLargePage();
    void TakeChecks();

    PrintOptions options_;
    int pageWidth_, pageHeight_;
    QCheckBox *selected_, *mono_, *background_, *mirror_, *tiled_;
    QRadioButton *byScale_, *byPaper_;
    QSpinBox* scale_;
    QComboBox* paper_;
    QPushButton* largeButton_;
};

// Shows the settings for the view's run; false when cancelled.
bool RunPrintSettings(PrintOptions& options, int pageWidth, int pageHeight, QWidget* parent);

} // namespace mirel::print
