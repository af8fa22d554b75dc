#pragma once
// The property sheets of tables ("表格属性") and of selected cells
// ("表元属性"). They collect values; the commands (view/table/) apply only
// the page that is showing when OK is pressed.
#include "model/geometry.h"
#include "table/cell_format_commands.h"

#include <QDialog>
#include <QPixmap>
#include <QPushButton>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CDibmap;

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace mirel {

class NumberFormatDialog;

// A button showing a colour (COLORREF 0x00BBGGRR); a click offers the
// colour chooser.
class ColorButton : public QPushButton {
public:
    explicit ColorButton(uint32_t color, QWidget* parent = nullptr);
    uint32_t Color() const { return color_; }
    void SetColor(uint32_t color);

private:
    uint32_t color_;
};

// The line styles a page offers ("实线" … ), with their style codes.
QComboBox* LineStyleBox(QWidget* parent, int style);
int LineStyleOfBox(const QComboBox* box);

// The fill both sheets offer: no fill, a colour, a hatch and its colour.
struct SheetFill {
    bool noFill = true;
    uint32_t fillColor = 0xFFFFFF;
    int hatch = 99; // 99 none, 0 … 5 the hatch patterns
    uint32_t hatchColor = 0;
};

// The controls of a SheetFill on a page.
struct FillRows {
    QCheckBox* noFill = nullptr;
    ColorButton* color = nullptr;
    QComboBox* hatch = nullptr;
    ColorButton* hatchColor = nullptr;
    void Read(SheetFill& into) const;
};

// ---------------------------------------------------------------- cells

// The edge groups of the outlook page: the selection's left, right, top
// and bottom edges and its inner lines.
enum EdgeGroup { kEdgeLeft, kEdgeRight, kEdgeTop, kEdgeBottom, kEdgeInner, kEdgeGroupCount };

struct EdgeLine {
    int style = 5;
    uint32_t color = 0;
    bool changed = false; // set by the page's buttons; only these are applied
};

enum CellPage { kCellValuePage, kCellFontPage, kCellOutlookPage, kCellFillPage, kCellTextPage, kCellOtherPage };

struct CellSheetValues : SheetFill {
    CellFormatChoice format;
    std::string faceName = "宋体"; // UTF-8
    int sizeCode = -9;
    bool bold = false, italic = false, underline = false, strikeOut = false;
    uint32_t textColor = 0;
    int scriptType = 0; // 0 normal, 1 superscript, 2 subscript
    int charSpacing = 0; // 0.1 mm added to every double-byte character
    int scale = 100; // horizontal scale, percent
    int effect = 0; // 0 none … 7 engraved 2
    uint32_t backColor = 0xFFFFFF; // 0xFFFFFF: no background
    std::array<EdgeLine, kEdgeGroupCount> edges;
    int alignment = 1; // 0 left, 1 centre, 2 right, 3 justified, 4 distributed
    int verAlignment = 0; // 0 top, 1 middle, 2 bottom
    int lineSpace = 20;
    Rect margins { 5, 5, 5, 0 }; // left, top, right, bottom
    bool locked = false;
    // The fill picture (stretched over the cell): whether the current cell
    // has one, and the picture chosen on the fill page, or none when it was
    // cleared there (`pictureChanged`).
    bool hasPicture = false;
    std::shared_ptr<const CDibmap> picture;
    bool pictureChanged = false;
};

class CellPropertySheet : public QDialog {
public:
    CellPropertySheet(const CellSheetValues& values, QWidget* parent = nullptr);
    QTabWidget* Pages() const { return pages_; }
    // The page showing (CellPage).
    int CurrentPage() const;
    CellSheetValues Values() const;

    // The outlook page: its buttons (MIREL_IDB_NONE_EDGE, _FOUR_EDGE,
    // _LEFT_EDGE, _RIGHT_EDGE, _TOP_EDGE, _BOTTOM_EDGE, _INSIDE_EDGE in
    // this order), the style and colour they give.
    enum EdgeButton { kNone, kFour, kLeft, kRight, kTop, kBottom, kInside, kEdgeButtonCount };
    QPushButton* EdgeButtonAt(int which) const { return edgeButtons_[static_cast<size_t>(which)]; }
    // The picture a button shows: a square of four cells with the lines
    // the button sets drawn dark (the "无" button: none).
    static constexpr int kEdgePictureSize = 24;
    static QPixmap EdgeButtonPicture(int which);
    QComboBox* EdgeStyle() const { return edgeStyle_; }
    ColorButton* EdgeColor() const { return edgeColor_; }
    NumberFormatDialog* ValuePage() const { return value_; }
    QComboBox* FaceBox() const { return face_; }
    QComboBox* SizeBox() const { return size_; }
    QCheckBox* BoldBox() const { return bold_; }
    QCheckBox* StrikeOutBox() const { return strikeOut_; }
    QComboBox* ScriptBox() const { return script_; }
    QSpinBox* SpacingBox() const { return spacing_; }
    QSpinBox* ScaleBox() const { return scale_; }
    QComboBox* EffectBox() const { return effect_; }
    ColorButton* BackColor() const { return backColor_; }
    ColorButton* TextColor() const { return textColor_; }
    QCheckBox* NoFillBox() const { return fill_.noFill; }
    ColorButton* FillColor() const { return fill_.color; }
    QComboBox* HatchChoice() const { return fill_.hatch; }
    // The fill page's picture: choose a file, take the picture away, and
    // the note naming the picture (or why a file was refused).
    QPushButton* PictureFileButton() const { return pictureFile_; }
    QPushButton* PictureClearButton() const { return pictureClear_; }
    QLabel* PictureNote() const { return pictureNote_; }
    QComboBox* AlignmentBox() const { return alignment_; }
    QComboBox* VerAlignmentBox() const { return verAlignment_; }
    QCheckBox* LockBox() const { return lock_; }

private:
    QWidget* OutlookPage();
    void PressEdge(int which);
    void ChoosePicture();

    CellSheetValues values_;
    QTabWidget* pages_;
    NumberFormatDialog* value_ = nullptr;
    QComboBox* face_ = nullptr;
    QComboBox* size_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QCheckBox* underline_ = nullptr;
    QCheckBox* strikeOut_ = nullptr;
    ColorButton* textColor_ = nullptr;
    QComboBox* script_ = nullptr;
    QSpinBox* spacing_ = nullptr;
    QSpinBox* scale_ = nullptr;
    QComboBox* effect_ = nullptr;
    ColorButton* backColor_ = nullptr;
    std::array<QPushButton*, kEdgeButtonCount> edgeButtons_ {};
    QComboBox* edgeStyle_ = nullptr;
    ColorButton* edgeColor_ = nullptr;
    QWidget* edgePreview_ = nullptr;
    FillRows fill_;
    QPushButton* pictureFile_ = nullptr;
    QPushButton* pictureClear_ = nullptr;
    QLabel* pictureNote_ = nullptr;
    QComboBox* alignment_ = nullptr;
    QComboBox* verAlignment_ = nullptr;
    QSpinBox* lineSpace_ = nullptr;
    std::array<QSpinBox*, 4> margins_ {};
    QCheckBox* lock_ = nullptr;
};

// ---------------------------------------------------------------- table

enum TablePage { kTablePositionPage, kTableOutlookPage, kTableOtherPage };

struct TableSheetValues : SheetFill {
    Rect rect; // on the page, 0.1 mm
    std::string name; // UTF-8
    int borderStyle = 0;
    uint32_t borderColor = 0;
    int borderWidth = 0; // shown, not changed
    std::array<int, 4> borderVisible { 1, 1, 1, 1 }; // left, top, right, bottom
    // The fill picture: 0 none, 1 centred, 2 tiled, 3 stretched; the
    // picture shown (the table's own, or one chosen on the page).
    int pictureMode = 0;
    std::shared_ptr<const CDibmap> picture;
    bool pictureChosen = false; // a file was chosen on the page
    bool locked = false;
    int noPrint = 0; // 0 print, 2 fill-in print (套打), 1 no print
};

class TablePropertySheet : public QDialog {
public:
    TablePropertySheet(const TableSheetValues& values, QWidget* parent = nullptr);
    QTabWidget* Pages() const { return pages_; }
    int CurrentPage() const;
    TableSheetValues Values() const;

    QDoubleSpinBox* LeftBox() const { return left_; }
    QDoubleSpinBox* TopBox() const { return top_; }
    QLineEdit* NameBox() const { return name_; }
    QComboBox* BorderStyle() const { return borderStyle_; }
    ColorButton* BorderColor() const { return borderColor_; }
    QCheckBox* SideBox(int side) const { return sides_[static_cast<size_t>(side)]; }
    QCheckBox* NoFillBox() const { return fill_.noFill; }
    ColorButton* FillColor() const { return fill_.color; }
    // The fill picture: its mode ("无", "居中", "平铺", "拉伸") and the
    // button that chooses its file (a file chosen with "无" showing
    // chooses "拉伸").
    QComboBox* PictureMode() const { return picture_; }
    QPushButton* PictureFileButton() const { return pictureFile_; }
    QLabel* PictureNote() const { return pictureNote_; }
    QCheckBox* LockBox() const { return lock_; }
    QRadioButton* PrintChoice(int noPrint) const { return print_[static_cast<size_t>(noPrint)]; }

private:
    // Asks for a picture file; a file that cannot be read is named in the
    // note and changes nothing.
    void ChoosePicture();

    TableSheetValues values_;
    QTabWidget* pages_;
    QDoubleSpinBox* left_ = nullptr;
    QDoubleSpinBox* top_ = nullptr;
    QDoubleSpinBox* width_ = nullptr;
    QDoubleSpinBox* height_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* borderStyle_ = nullptr;
    ColorButton* borderColor_ = nullptr;
    std::array<QCheckBox*, 4> sides_ {};
    FillRows fill_;
    QComboBox* picture_ = nullptr;
    QPushButton* pictureFile_ = nullptr;
    QLabel* pictureNote_ = nullptr;
    QCheckBox* lock_ = nullptr;
    std::array<QRadioButton*, 3> print_ {}; // by noPrint value
};

} // namespace mirel
