#pragma once
// The print preview window ("预览窗口"): the sheets of a print run drawn by
// the print loop at the screen's resolution, one or two at a time, drawn
// only when shown (so a long document opens at once), with the preview's
// commands: print, next and previous page, one or two pages, zoom in and
// out, close. Page Up and Page Down page through.
#include "print/sheet_printer.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class CTableView;
class QLabel;
class QScrollArea;
class QAction;

namespace mirel::print {

class PrintPreviewWindow : public QDialog {
public:
    PrintPreviewWindow(CTableView& view, QWidget* parent = nullptr);
    ~PrintPreviewWindow() override;

    int SheetCount() const { return count_; }
    int CurrentSheet() const { return current_; } // 0-based
    int Zoom() const { return zoom_; }
    bool TwoPages() const { return twoPages_; }
    void ShowSheet(int k);
    void NextPage() { ShowSheet(current_ + (twoPages_ ? 2 : 1)); }
    void PreviousPage() { ShowSheet(current_ - (twoPages_ ? 2 : 1)); }
    void SetTwoPages(bool on);
    void ZoomIn();
    void ZoomOut();
    // The sheets shown now, as drawn.
    QImage Picture() const;
    QAction* Action(const QString& text) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage DrawSheet(int k);
    void Refresh();

    QPointer<CTableView> view_; // the preview closes when the view goes
    PrintRun run_;
    SheetGeometry sheet_;
    int count_ = 0;
    int current_ = 0;
    int zoom_ = 100; // of the sheet's real size on the screen
    bool twoPages_ = false;
    QLabel* canvas_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QList<QAction*> actions_;
};

} // namespace mirel::print
