#pragma once
// "表格外观格式": the list of the 36 appearance formats and a preview of
// the selected one, painted at run time from the format itself (a small
// table drawn with that format), so the preview always shows what the
// format does.
#include <QDialog>
#include <QImage>

class QListWidget;
class QLabel;

namespace mirel {

// A 5 x 4 sample table painted with format n on white, `width` pixels wide.
QImage TableFormatPreview(int n, int width = 240);

class TableFormatDialog : public QDialog {
public:
    TableFormatDialog(int current, QWidget* parent = nullptr);
    int Format() const;

private:
    void ShowPreview();
    QListWidget* list_;
    QLabel* preview_;
};

} // namespace mirel
