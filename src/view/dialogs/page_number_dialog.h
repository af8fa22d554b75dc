#pragma once
// The page-number dialog ("页号"): the format of the number from a list
// ("不显示页号", "1", "- 1 -", …, "— 1 —"), its place on the page from a
// list (top, bottom, the side margins, the outer side), the first number,
// whether the first page goes without one and whether the total is shown;
// a preview draws two facing pages with their numbers as they will stand.
#include "model/work_form.h"

#include <QDialog>
#include <QWidget>
#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace mirel {

// The numbering settings of a work form, as one value.
struct PageNumbering {
    int32_t format = 0, position = 5, start = 1;
    int32_t firstPageUnnumbered = 0, showPageTotal = 0;
    friend bool operator==(const PageNumbering&, const PageNumbering&) = default;
};
PageNumbering NumberingOf(const CWorkForm& wf);
void SetNumbering(CWorkForm& wf, const PageNumbering& n);

// Two pages of the work form in miniature, with the numbers the settings
// give pages 1 and 2 at their places.
class PageNumberPreview : public QWidget {
public:
    PageNumberPreview(const CWorkForm& wf, QWidget* parent = nullptr);
    ~PageNumberPreview() override;
    void SetNumbering(const PageNumbering& n);
    QSize sizeHint() const override { return { 300, 210 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A work form of the same page setup that carries the settings shown.
    std::unique_ptr<CWorkForm> sample_;
    int pageCount_;
};

class PageNumberDialog : public QDialog {
public:
    // The entries of the two lists, in the order of their codes.
    static QStringList FormatNames();
    static QStringList PositionNames();

    explicit PageNumberDialog(const CWorkForm& wf, QWidget* parent = nullptr);
    PageNumbering Value() const;

    QComboBox* FormatBox() const { return format_; }
    QComboBox* PositionBox() const { return position_; }
    QSpinBox* StartBox() const { return start_; }
    QCheckBox* FirstPageBox() const { return firstPage_; }
    QCheckBox* TotalBox() const { return total_; }
    PageNumberPreview* Preview() const { return preview_; }

private:
    void Changed();

    QComboBox* format_;
    QComboBox* position_;
    QSpinBox* start_;
    QCheckBox* firstPage_;
    QCheckBox* total_;
    PageNumberPreview* preview_;
};

} // namespace mirel
