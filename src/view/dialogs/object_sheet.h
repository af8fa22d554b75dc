#pragma once
// The object property sheet: position and size, outline and fill, other
// attributes. It collects values only; the caller reads them from Values()
// after OK and applies the page that was on top when the sheet closed.
#include <QDialog>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CBasicObj;
class CImage;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace mirel {

struct ObjectSheetValues {
    enum Page { kPosition = 0, kOutlook = 1, kOther = 2 };
    int page = kPosition; // the page on top when the sheet closed

    // Position page, document units (0.1 mm).
    int left = 0, top = 0, width = 0, height = 0;
    std::string name; // UTF-8

    // Outlook page.
    int lineStyle = 5;
    uint32_t lineColor = 0;
    int lineWidth = 1; // shown, not edited
    int noFill = 1;
    uint32_t fillColor = 0;
    int hatchStyle = 99;
    uint32_t hatchColor = 0;
    std::shared_ptr<CImage> picture; // the page's own copy, or none
    std::array<int, 4> edges { 1, 1, 1, 1 }; // left, top, right, bottom
    int rowLine = 0;
    uint32_t rowLineColor = 0;

    // Other-attributes page.
    int lock = 0;
    int noPrint = 0;
    std::string quickInputList; // GBK, as the text object keeps it
    int quickInputReplace = 1;
};

// What the caller shows and allows.
struct ObjectSheetOptions {
    std::string caption; // UTF-8
    bool positionPage = true;
    bool outlookPage = true;
    bool otherPage = true;
    bool lineControls = true;
    bool fillControls = true; // fill colour, hatch and hatch colour
    bool pictureList = true;
    bool doubleLineStyles = false; // styles 102 … 105 in the style list
    bool edgeBoxes = false; // the four edge boxes and the row-line box
    bool edgeBoxesEnabled = false;
    bool quickInput = false; // the quick-input list and its insert mode
};

// The values an object shows in the sheet (a copy of its fill picture when
// the picture list is offered).
ObjectSheetValues SheetValuesOf(const CBasicObj& obj, bool withPicture);

class ObjectSheet : public QDialog {
public:
    ObjectSheet(const ObjectSheetOptions& options, ObjectSheetValues values, QWidget* parent = nullptr);
    ~ObjectSheet() override;

    // The values as the sheet holds them now, with the page showing.
    ObjectSheetValues Values() const;

    QTabWidget* Tabs() const { return tabs_; }
    QDoubleSpinBox* LeftBox() const { return left_; }
    QDoubleSpinBox* TopBox() const { return top_; }
    QDoubleSpinBox* WidthBox() const { return width_; }
    QDoubleSpinBox* HeightBox() const { return height_; }
    QLineEdit* NameEdit() const { return name_; }
    QComboBox* LineStyleBox() const { return lineStyle_; }
    QPushButton* LineColorButton() const { return lineColor_; }
    QPushButton* FillColorButton() const { return fillColor_; }
    QComboBox* PictureBox() const { return picture_; }
    QComboBox* HatchBox() const { return hatch_; }
    QPushButton* HatchColorButton() const { return hatchColor_; }
    QCheckBox* EdgeBox(int i) const { return edges_[static_cast<size_t>(i)]; } // left, top, right, bottom
    QCheckBox* RowLineBox() const { return rowLine_; }
    QPushButton* RowLineColorButton() const { return rowLineColor_; }
    QCheckBox* LockBox() const { return lock_; }
    QCheckBox* NoPrintBox() const { return noPrint_; }
    QPlainTextEdit* QuickInputEdit() const { return quickInput_; }
    QRadioButton* ReplaceRadio() const { return replace_; }
    QRadioButton* AppendRadio() const { return append_; }

    // The fill colour as chosen from the colour button: the no-colour entry
    // (0xFF000000) means no fill; any choice drops the picture.
    void ChooseFillColor(uint32_t color);
    // The picture list: 0 none, 1 centred, 2 tiled, 3 stretched. A placement
    // without a picture asks for a file first; when none is loaded the list
    // goes back to none.
    void ChoosePicture(int entry);

private:
    QWidget* PositionPage();
    QWidget* OutlookPage();
    QWidget* OtherPage();
    void AskColor(QPushButton* button, uint32_t& color, bool fill);
    void ShowColor(QPushButton* button, uint32_t color) const;

    ObjectSheetOptions options_;
    ObjectSheetValues values_;
    QTabWidget* tabs_ = nullptr;
    std::array<QWidget*, 3> pages_ {}; // position, outlook, other
    QDoubleSpinBox* left_ = nullptr;
    QDoubleSpinBox* top_ = nullptr;
    QDoubleSpinBox* width_ = nullptr;
    QDoubleSpinBox* height_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* lineStyle_ = nullptr;
    QPushButton* lineColor_ = nullptr;
    QPushButton* fillColor_ = nullptr;
    QComboBox* picture_ = nullptr;
    QComboBox* hatch_ = nullptr;
    QPushButton* hatchColor_ = nullptr;
    std::array<QCheckBox*, 4> edges_ {};
    QCheckBox* rowLine_ = nullptr;
    QPushButton* rowLineColor_ = nullptr;
    QCheckBox* lock_ = nullptr;
    QCheckBox* noPrint_ = nullptr;
    QPlainTextEdit* quickInput_ = nullptr;
    QRadioButton* replace_ = nullptr;
    QRadioButton* append_ = nullptr;
};

} // namespace mirel
