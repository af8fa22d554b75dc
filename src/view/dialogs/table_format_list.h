#pragma once
// The list of the 36 appearance formats of tables with a preview of the
// selected one, painted at run time from the format itself (a small table
// drawn with that format), so the preview always shows what the format
// does. Shared by the format dialog and the insert-table dialog.
#include <QImage>
#include <QWidget>

class QListWidget;
class QLabel;

namespace mirel {

// A 5 x 4 sample table painted with format n on white, `width` pixels wide.
QImage TableFormatPreview(int n, int width = 240);

class TableFormatList : public QWidget {
public:
    // `current` -1 selects nothing.
    explicit TableFormatList(int current, QWidget* parent = nullptr);
    // The selected format, -1 when none.
    int Format() const;
    QListWidget* List() const { return list_; }

private:
    void ShowPreview();
    QListWidget* list_;
    QLabel* preview_;
};

} // namespace mirel
