/*
 * Builds the cell and table property sheets as tabbed dialogs over value structs. Each sheet
 * copies the values it is opened with; buttons that act at once, such as the edge buttons and the
 * picture choice, write into that copy, while the plain controls are read only when Values()
 * overlays them on the copy. Shared helpers turn integer codes into combo boxes carrying data,
 * tenths of a millimetre into millimetre spin boxes, 0x00BBGGRR colours into QColor and back, and
 * a picture file chosen by the user into a shared bitmap.
 */
#include "view/dialogs/table_property_sheets.h"

#include "model/font_size.h"
#include "model/picture.h"
#include "persist/file_dialogs.h"
#include "view/dialogs/number_format_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>
#include <optional>

namespace mirel {

namespace {

// Colours keep red in the low byte, then green, then blue: 0x0000FF is red and 0xFF0000 blue.
QColor ToQColor(uint32_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// The reverse of ToQColor; alpha is dropped, so a round trip keeps only 24 bits.
uint32_t FromQColor(const QColor& c)
{
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8)
        | (static_cast<uint32_t>(c.blue()) << 16);
}

// Each item stores its code as data. A code not in the list selects the first item, so reading the
// box back gives that item's code: a hatch of 7 comes back as 99.
QComboBox* Choices(QWidget* parent, std::initializer_list<std::pair<const char*, int>> items, int current)
{
    auto* box = new QComboBox(parent);
    for (const auto& [text, value] : items)
        box->addItem(QString::fromUtf8(text), value);
    const int at = box->findData(current);
    box->setCurrentIndex(at >= 0 ? at : 0);
    return box;
}

// The data of the current item, not its row.
int ChoiceOf(const QComboBox* box)
{
    return box->currentData().toInt();
}

// Hatch patterns: none and the six of the drawing surface.
QComboBox* HatchBox(QWidget* parent, int hatch)
{
    // The code 99 goes with "无"; the other codes pass through unchanged.
    return Choices(parent,
        { { "无", 99 }, { "横线", 0 }, { "竖线", 1 }, { "左斜线", 2 }, { "右斜线", 3 }, { "十字线", 4 },
            { "斜十字线", 5 } },
        hatch);
}

// Shows tenths of a millimetre as millimetres with one decimal: 253 units show as 25.3.
QDoubleSpinBox* Millimetres(QWidget* parent, int units)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setDecimals(1);
    box->setRange(-10000.0, 10000.0);
    box->setSuffix(QStringLiteral(" 毫米"));
    box->setValue(units * 0.1);
    return box;
}

int Units(const QDoubleSpinBox* box)
{
    // std::lround keeps 25.3 * 10, which may land just under 253, from truncating to 252.
    return static_cast<int>(std::lround(box->value() * 10.0));
}

// The outlook page's picture of the edge groups: a block of 2 x 2 cells
// with each group drawn in its style and colour (hidden lines grey dots).
class EdgePreview : public QWidget {
public:
    // Holds a pointer into the sheet's edge array, so it must not outlive the sheet, and shows
    // changes only after update().
    EdgePreview(const std::array<EdgeLine, kEdgeGroupCount>* edges, QWidget* parent)
        : QWidget(parent)
        , edges_(edges)
    {
        setFixedSize(150, 110);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const QRect r = rect().adjusted(15, 15, -15, -15);
        auto line = [&](const EdgeLine& e, QPoint a, QPoint b) {
            // Style 5 is drawn grey and dotted whatever its colour; codes of 100 and up are 3 px
            // wide, the rest 1 px; 0 and any code without a case here are solid.
            QPen pen(e.style == 5 ? QColor(200, 200, 200) : ToQColor(e.color));
            pen.setWidth(e.style >= 100 ? 3 : 1);
            pen.setStyle(e.style == 5 ? Qt::DotLine
                    : e.style == 1    ? Qt::DashLine
                    : e.style == 2    ? Qt::DotLine
                    : e.style == 3    ? Qt::DashDotLine
                    : e.style == 4    ? Qt::DashDotDotLine
                                      : Qt::SolidLine);
            p.setPen(pen);
            p.drawLine(a, b);
        };
        const auto& e = *edges_;
        line(e[kEdgeLeft], r.topLeft(), r.bottomLeft());
        line(e[kEdgeRight], r.topRight(), r.bottomRight());
        line(e[kEdgeTop], r.topLeft(), r.topRight());
        line(e[kEdgeBottom], r.bottomLeft(), r.bottomRight());
        // The inner group is drawn as both the vertical and the horizontal centre line.
        line(e[kEdgeInner], QPoint(r.center().x(), r.top()), QPoint(r.center().x(), r.bottom()));
        line(e[kEdgeInner], QPoint(r.left(), r.center().y()), QPoint(r.right(), r.center().y()));
    }

private:
    const std::array<EdgeLine, kEdgeGroupCount>* edges_;
};

// The rows of a fill: no fill, colour, hatch and hatch colour. Choosing a
// colour means filling.
FillRows AddFillRows(QFormLayout* form, QWidget* parent, const SheetFill& values)
{
    FillRows rows;
    rows.noFill = new QCheckBox(QStringLiteral("不填充(&N)"), parent);
    rows.noFill->setChecked(values.noFill);
    rows.color = new ColorButton(values.fillColor, parent);
    rows.hatch = HatchBox(parent, values.hatch);
    rows.hatchColor = new ColorButton(values.hatchColor, parent);
    form->addRow(rows.noFill);
    form->addRow(QStringLiteral("颜色(&Y):"), rows.color);
    form->addRow(QStringLiteral("图案(&D):"), rows.hatch);
    form->addRow(QStringLiteral("图案颜色(&B):"), rows.hatchColor);
    QCheckBox* noFill = rows.noFill;
    // This runs after the ColorButton's own handler, so it fires once the colour dialog has
    // closed, whether a colour was taken or not.
    QObject::connect(rows.color, &QPushButton::clicked, noFill, [noFill] { noFill->setChecked(false); });
    return rows;
}

// A fill picture read from a file the user chooses; the note names the
// file, or says why it was refused (then, as when the dialog is cancelled,
// nothing is returned and what the page had stays).
std::shared_ptr<const CDibmap> ChoosePictureFile(QLabel* note)
{
    const std::optional<std::string> file = CurrentFileDialogs().AskOpenFileName(
        "图片文件(*.bmp;*.jpg;*.jpeg;*.png;*.gif;*.tif;*.tiff;*.webp)|*.bmp;*.jpg;*.jpeg;*.png;*.gif;*.tif;*.tiff;"
        "*.webp||");
    if (!file)
        return nullptr;
    // The chosen name is UTF-8, and u8path reads it as such.
    LoadedPicture loaded = LoadDibFromFile(std::filesystem::u8path(*file));
    // On failure the note shows the loader's message, and nullptr tells the caller to keep what it
    // had.
    if (!loaded.dib) {
        note->setText(QString::fromStdString(loaded.error));
        return nullptr;
    }
    note->setText(QFileInfo(QString::fromStdString(*file)).fileName());
    return std::shared_ptr<const CDibmap>(std::move(loaded.dib));
}

// Wires OK to accept and Cancel to reject of `dialog`; the caller places the box in a layout.
QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

ColorButton::ColorButton(uint32_t color, QWidget* parent)
    : QPushButton(parent)
    , color_(color)
{
    SetColor(color);
    connect(this, &QPushButton::clicked, this, [this] {
        // Starts the colour dialog at the current colour; on Cancel getColor returns an invalid
        // colour and the button keeps its old one.
        const QColor chosen = QColorDialog::getColor(ToQColor(color_), this);
        if (chosen.isValid())
            SetColor(FromQColor(chosen));
    });
}

void ColorButton::SetColor(uint32_t color)
{
    // Only the low 24 bits are kept, so a high byte passed in is dropped.
    color_ = color & 0xFFFFFF;
    QPixmap swatch(36, 14);
    swatch.fill(ToQColor(color_));
    setIcon(QIcon(swatch));
    setIconSize(swatch.size());
}

QComboBox* LineStyleBox(QWidget* parent, int style)
{
    // Codes 0 to 4 are the broken-line kinds and 100 and above the heavy and double ones; the edge
    // preview uses the split at 100 for its line width.
    return Choices(parent,
        { { "实线", 0 }, { "虚线", 1 }, { "点线", 2 }, { "点划线", 3 }, { "双点划线", 4 }, { "粗线", 100 },
            { "特粗线", 101 }, { "双线", 102 } },
        style);
}

int LineStyleOfBox(const QComboBox* box)
{
    return ChoiceOf(box);
}

void FillRows::Read(SheetFill& into) const
{
    into.noFill = noFill->isChecked();
    into.fillColor = color->Color();
    // The hatch comes back as the combo's code, so "无" reads as 99.
    into.hatch = ChoiceOf(hatch);
    into.hatchColor = hatchColor->Color();
}

// ---------------------------------------------------------------- cells

CellPropertySheet::CellPropertySheet(const CellSheetValues& values, QWidget* parent)
    : QDialog(parent)
    , values_(values)
    , pages_(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("表元属性"));

    // 数字: the value page, its own buttons hidden.
    value_ = new NumberFormatDialog(values.format, this);
    // Qt::Widget turns the dialog into an ordinary child so it can sit inside the tab; with its
    // own button box hidden, only the sheet's OK and Cancel close anything. findChild takes the
    // first button box it finds, if there is one.
    value_->setWindowFlags(Qt::Widget);
    if (auto* own = value_->findChild<QDialogButtonBox*>())
        own->hide();
    pages_->addTab(value_, QStringLiteral("数字"));

    // 字体
    auto* font = new QWidget(this);
    auto* fontForm = new QFormLayout(font);
    face_ = new QComboBox(font);
    // Editable, so a face outside the five listed is kept as typed.
    face_->setEditable(true);
    face_->addItems({ QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"), QStringLiteral("仿宋"),
        QStringLiteral("隶书") });
    face_->setCurrentText(QString::fromStdString(values.faceName));
    size_ = new QComboBox(font);
    size_->setEditable(true);
    for (const FontSizeChoice& c : FontSizeChoices())
        size_->addItem(QString::fromUtf8(c.name), c.sizeCode);
    // A size code that matches a listed choice selects it; any other code is shown as its number
    // in the editable field.
    const int sizeAt = FontSizeChoiceIndex(values.sizeCode);
    if (sizeAt >= 0)
        size_->setCurrentIndex(sizeAt);
    else
        size_->setCurrentText(QString::number(values.sizeCode));
    bold_ = new QCheckBox(QStringLiteral("粗体(&B)"), font);
    bold_->setChecked(values.bold);
    italic_ = new QCheckBox(QStringLiteral("斜体(&I)"), font);
    italic_->setChecked(values.italic);
    underline_ = new QCheckBox(QStringLiteral("下划线(&U)"), font);
    underline_->setChecked(values.underline);
    textColor_ = new ColorButton(values.textColor, font);
    strikeOut_ = new QCheckBox(QStringLiteral("删除线(&K)"), font);
    strikeOut_->setChecked(values.strikeOut);
    script_ = Choices(font, { { "正常", 0 }, { "上标", 1 }, { "下标", 2 } }, values.scriptType);
    spacing_ = new QSpinBox(font);
    spacing_->setRange(0, 1000);
    spacing_->setSuffix(QStringLiteral(" (0.1毫米)"));
    spacing_->setValue(values.charSpacing);
    scale_ = new QSpinBox(font);
    scale_->setRange(10, 1000);
    scale_->setSuffix(QStringLiteral("%"));
    scale_->setValue(values.scale);
    effect_ = Choices(font,
        { { "无", 0 }, { "阴影", 1 }, { "立体", 2 }, { "空心", 3 }, { "阳文1", 4 }, { "阳文2", 5 }, { "阴文1", 6 },
            { "阴文2", 7 } },
        values.effect);
    backColor_ = new ColorButton(values.backColor, font);
    fontForm->addRow(QStringLiteral("字体(&F):"), face_);
    fontForm->addRow(QStringLiteral("字号(&S):"), size_);
    fontForm->addRow(bold_);
    fontForm->addRow(italic_);
    fontForm->addRow(underline_);
    fontForm->addRow(strikeOut_);
    fontForm->addRow(QStringLiteral("颜色(&C):"), textColor_);
    fontForm->addRow(QStringLiteral("上下标(&P):"), script_);
    fontForm->addRow(QStringLiteral("字间距(&J):"), spacing_);
    fontForm->addRow(QStringLiteral("字宽比例(&W):"), scale_);
    fontForm->addRow(QStringLiteral("效果(&E):"), effect_);
    fontForm->addRow(QStringLiteral("底色(&G):"), backColor_);
    pages_->addTab(font, QStringLiteral("字体"));

    pages_->addTab(OutlookPage(), QStringLiteral("外观"));

    // 填充
    auto* fill = new QWidget(this);
    auto* fillForm = new QFormLayout(fill);
    // CellSheetValues is passed where a SheetFill is taken, and the fill is read back the same way
    // in Values().
    fill_ = AddFillRows(fillForm, fill, values);
    pictureFile_ = new QPushButton(QStringLiteral("选择图片(&O)..."), fill);
    pictureClear_ = new QPushButton(QStringLiteral("清除图片(&R)"), fill);
    // The note only says whether a picture exists; a file name appears once a new file is chosen.
    pictureNote_ = new QLabel(values.hasPicture ? QStringLiteral("已有图片") : QStringLiteral("无"), fill);
    pictureNote_->setWordWrap(true);
    pictureClear_->setEnabled(values.hasPicture);
    connect(pictureFile_, &QPushButton::clicked, this, [this] { ChoosePicture(); });
    // Clearing writes straight into the copy: the picture is dropped and pictureChanged set, so
    // the caller knows to remove it.
    connect(pictureClear_, &QPushButton::clicked, this, [this] {
        values_.picture.reset();
        values_.pictureChanged = true;
        pictureNote_->setText(QStringLiteral("无"));
        pictureClear_->setEnabled(false);
    });
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addWidget(pictureNote_, 1);
    pictureRow->addWidget(pictureFile_);
    pictureRow->addWidget(pictureClear_);
    fillForm->addRow(QStringLiteral("图片(&I):"), pictureRow);
    pages_->addTab(fill, QStringLiteral("填充"));

    // 文本样式
    auto* text = new QWidget(this);
    auto* textForm = new QFormLayout(text);
    alignment_ = Choices(text,
        { { "左对齐", 0 }, { "居中", 1 }, { "右对齐", 2 }, { "两端对齐", 3 }, { "分散对齐", 4 } }, values.alignment);
    verAlignment_ = Choices(text, { { "靠上", 0 }, { "居中", 1 }, { "靠下", 2 } }, values.verAlignment);
    lineSpace_ = new QSpinBox(text);
    lineSpace_->setRange(0, 1000);
    lineSpace_->setValue(values.lineSpace);
    textForm->addRow(QStringLiteral("水平对齐(&H):"), alignment_);
    textForm->addRow(QStringLiteral("垂直对齐(&V):"), verAlignment_);
    textForm->addRow(QStringLiteral("行距(&S):"), lineSpace_);
    // Both arrays run left, top, right, bottom, the order Values() rebuilds the Rect in.
    const int margins[4] = { values.margins.left, values.margins.top, values.margins.right, values.margins.bottom };
    const char* marginNames[4] = { "左边距:", "上边距:", "右边距:", "下边距:" };
    for (size_t i = 0; i < 4; ++i) {
        margins_[i] = new QSpinBox(text);
        margins_[i]->setRange(0, 1000);
        margins_[i]->setSuffix(QStringLiteral(" (0.1毫米)"));
        margins_[i]->setValue(margins[i]);
        textForm->addRow(QString::fromUtf8(marginNames[i]), margins_[i]);
    }
    pages_->addTab(text, QStringLiteral("文本样式"));

    // 其它
    auto* other = new QWidget(this);
    auto* otherLayout = new QVBoxLayout(other);
    lock_ = new QCheckBox(QStringLiteral("锁定表元(&P)"), other);
    lock_->setChecked(values.locked);
    otherLayout->addWidget(lock_);
    otherLayout->addWidget(new QLabel(QStringLiteral("锁定的表元不能修改内容。"), other));
    otherLayout->addStretch();
    pages_->addTab(other, QStringLiteral("其它"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(OkCancel(this));
}

QPixmap CellPropertySheet::EdgeButtonPicture(int which)
{
    // A square of four cells: its lines pale, those the button sets dark.
    constexpr int n = kEdgePictureSize;
    // lo and hi are the inset edges of the square and mid its centre line; the lines a button sets
    // are drawn 2 px black with flat caps over the grey dotted grid.
    constexpr int lo = 2, hi = n - 3, mid = n / 2;
    QPixmap picture(n, n);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setPen(QPen(QColor(192, 192, 192), 1, Qt::DotLine));
    p.drawRect(lo, lo, hi - lo, hi - lo);
    p.drawLine(mid, lo, mid, hi);
    p.drawLine(lo, mid, hi, mid);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
    // The outer frame button draws all four outer sides, the inside button the cross, and the none
    // button nothing, leaving only the grey grid.
    const bool four = which == kFour;
    if (four || which == kLeft)
        p.drawLine(lo, lo, lo, hi);
    if (four || which == kRight)
        p.drawLine(hi, lo, hi, hi);
    if (four || which == kTop)
        p.drawLine(lo, lo, hi, lo);
    if (four || which == kBottom)
        p.drawLine(lo, hi, hi, hi);
    if (which == kInside) {
        p.drawLine(mid, lo, mid, hi);
        p.drawLine(lo, mid, hi, mid);
    }
    return picture;
}

QWidget* CellPropertySheet::OutlookPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QHBoxLayout(page);
    auto* buttons = new QGridLayout;
    // PressEdge receives the button's position i, so these names fit only while they follow the
    // same order as kNone, kFour and the rest in its switch.
    static const char* kNames[kEdgeButtonCount] = { "无", "外框", "左边", "右边", "顶边", "底边", "内部" };
    static const char* kObjects[kEdgeButtonCount]
        = { "MIREL_IDB_NONE_EDGE", "MIREL_IDB_FOUR_EDGE", "MIREL_IDB_LEFT_EDGE", "MIREL_IDB_RIGHT_EDGE",
              "MIREL_IDB_TOP_EDGE", "MIREL_IDB_BOTTOM_EDGE", "MIREL_IDB_INSIDE_EDGE" };
    for (int i = 0; i < kEdgeButtonCount; ++i) {
        auto* b = new QPushButton(page);
        b->setIcon(QIcon(EdgeButtonPicture(i)));
        b->setIconSize(QSize(kEdgePictureSize, kEdgePictureSize));
        b->setToolTip(QString::fromUtf8(kNames[i]));
        b->setAccessibleName(QString::fromUtf8(kNames[i]));
        b->setObjectName(QString::fromLatin1(kObjects[i]));
        connect(b, &QPushButton::clicked, this, [this, i] { PressEdge(i); });
        edgeButtons_[static_cast<size_t>(i)] = b;
        // The first two buttons share row 0 and the others pair up below: i = 2 and 3 go to row 1,
        // 4 and 5 to row 2, 6 to row 3 column 0.
        buttons->addWidget(b, i < 2 ? 0 : 1 + (i - 2) / 2, i < 2 ? i : (i - 2) % 2);
    }
    // The preview draws straight from values_.edges, so PressEdge only needs to call update().
    edgePreview_ = new EdgePreview(&values_.edges, page);
    auto* left = new QVBoxLayout;
    left->addLayout(buttons);
    left->addWidget(edgePreview_);
    left->addStretch();
    auto* right = new QFormLayout;
    // The style and colour controls start at code 0 and black rather than at the cells' lines, and
    // matter only when an edge button is pressed.
    edgeStyle_ = LineStyleBox(page, 0);
    edgeColor_ = new ColorButton(0, page);
    right->addRow(QStringLiteral("线形(&L):"), edgeStyle_);
    right->addRow(QStringLiteral("颜色(&C):"), edgeColor_);
    layout->addLayout(left);
    layout->addLayout(right);
    return page;
}

void CellPropertySheet::PressEdge(int which)
{
    // Style and colour are read once, so every group set by one press gets the same pair.
    const int style = LineStyleOfBox(edgeStyle_);
    const uint32_t color = edgeColor_->Color();
    // Every group written, even when hidden, takes the current colour and is marked changed, so
    // the caller can tell which groups the user touched.
    auto set = [&](int group, int s) {
        EdgeLine& e = values_.edges[static_cast<size_t>(group)];
        e.style = s;
        e.color = color;
        e.changed = true;
    };
    // A group's toggle: a hidden group gets the chosen style, any other
    // style goes.
    auto toggle = [&](int group) { set(group, values_.edges[static_cast<size_t>(group)].style == 5 ? style : 5); };
    switch (which) {
    case kNone:
        // None hides every group, the inner one too.
        for (int g = 0; g < kEdgeGroupCount; ++g)
            set(g, 5);
        break;
    case kFour:
        // The outer frame sets rather than toggles, and leaves the inner group as it is.
        for (int g : { kEdgeLeft, kEdgeRight, kEdgeTop, kEdgeBottom })
            set(g, style);
        break;
    case kLeft:
        toggle(kEdgeLeft);
        break;
    case kRight:
        toggle(kEdgeRight);
        break;
    case kTop:
        toggle(kEdgeTop);
        break;
    case kBottom:
        toggle(kEdgeBottom);
        break;
    case kInside:
        toggle(kEdgeInner);
        break;
    default:
        break;
    }
    edgePreview_->update();
}

// Index of the open tab, in the order they were added: 0 数字, 1 字体, 2 外观, 3 填充, 4 文本样式, 5 其它.
int CellPropertySheet::CurrentPage() const
{
    return pages_->currentIndex();
}

void CellPropertySheet::ChoosePicture()
{
    // The note is updated inside ChoosePictureFile; nothing else changes when it returns nullptr.
    std::shared_ptr<const CDibmap> chosen = ChoosePictureFile(pictureNote_);
    if (!chosen)
        return;
    // The new picture replaces any earlier one in the copy, and pictureChanged tells the caller to
    // store it.
    values_.picture = std::move(chosen);
    values_.pictureChanged = true;
    pictureClear_->setEnabled(true);
    fill_.noFill->setChecked(false); // a picture fills
}

CellSheetValues CellPropertySheet::Values() const
{
    // Starting from the copy lets the edges and picture set by buttons come through; every other
    // field is overwritten from the controls below.
    CellSheetValues v = values_;
    v.format = value_->Value();
    v.faceName = face_->currentText().trimmed().toStdString();
    // A size that matches an item uses the item's code; otherwise SizeCodeFromChoice parses the
    // text, and when that fails too the code from the opening values stays.
    const int sizeAt = size_->findText(size_->currentText());
    if (sizeAt >= 0)
        v.sizeCode = size_->itemData(sizeAt).toInt();
    else if (const std::optional<int> code = SizeCodeFromChoice(size_->currentText().toStdString()))
        v.sizeCode = *code;
    v.bold = bold_->isChecked();
    v.italic = italic_->isChecked();
    v.underline = underline_->isChecked();
    v.textColor = textColor_->Color();
    v.strikeOut = strikeOut_->isChecked();
    v.scriptType = ChoiceOf(script_);
    v.charSpacing = spacing_->value();
    v.scale = scale_->value();
    v.effect = ChoiceOf(effect_);
    v.backColor = backColor_->Color();
    fill_.Read(v);
    v.alignment = ChoiceOf(alignment_);
    v.verAlignment = ChoiceOf(verAlignment_);
    v.lineSpace = lineSpace_->value();
    v.margins = Rect { margins_[0]->value(), margins_[1]->value(), margins_[2]->value(), margins_[3]->value() };
    v.locked = lock_->isChecked();
    return v;
}

// ---------------------------------------------------------------- table

TablePropertySheet::TablePropertySheet(const TableSheetValues& values, QWidget* parent)
    : QDialog(parent)
    , values_(values)
    , pages_(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("表格属性"));

    // 位置
    auto* position = new QWidget(this);
    auto* posForm = new QFormLayout(position);
    left_ = Millimetres(position, values.rect.left);
    top_ = Millimetres(position, values.rect.top);
    // Width and height are shown but disabled; Values() keeps the table's size and moves only its
    // corner.
    width_ = Millimetres(position, values.rect.Width());
    height_ = Millimetres(position, values.rect.Height());
    width_->setEnabled(false); // the size follows the cells
    height_->setEnabled(false);
    name_ = new QLineEdit(QString::fromStdString(values.name), position);
    name_->setMaxLength(64);
    posForm->addRow(QStringLiteral("左(&L):"), left_);
    posForm->addRow(QStringLiteral("上(&T):"), top_);
    posForm->addRow(QStringLiteral("宽(&W):"), width_);
    posForm->addRow(QStringLiteral("高(&H):"), height_);
    posForm->addRow(QStringLiteral("名称(&N):"), name_);
    pages_->addTab(position, QStringLiteral("位置"));

    // 外观 (MIREL_IDD_TBL_OUTLOOK_PAGE)
    auto* outlook = new QWidget(this);
    outlook->setObjectName(QStringLiteral("MIREL_IDD_TBL_OUTLOOK_PAGE"));
    auto* outlookLayout = new QVBoxLayout(outlook);
    auto* border = new QGroupBox(QStringLiteral("表框"), outlook);
    auto* borderForm = new QFormLayout(border);
    borderStyle_ = LineStyleBox(border, values.borderStyle);
    borderColor_ = new ColorButton(values.borderColor, border);
    borderForm->addRow(QStringLiteral("线型(&S):"), borderStyle_);
    borderForm->addRow(QStringLiteral("颜色(&C):"), borderColor_);
    // The border width is a read-only number and passes through Values() unchanged from the copy.
    auto* widthLabel = new QLabel(QString::number(values.borderWidth), border);
    borderForm->addRow(QStringLiteral("线宽:"), widthLabel);
    auto* sideRow = new QHBoxLayout;
    static const char* kSides[4] = { "左边", "顶边", "右边", "底边" };
    for (size_t i = 0; i < 4; ++i) {
        sides_[i] = new QCheckBox(QString::fromUtf8(kSides[i]), border);
        // Sides are stored as integers, any nonzero value counting as visible; Values() writes
        // them back as 1 or 0, in the order left, top, right, bottom.
        sides_[i]->setChecked(values.borderVisible[i] != 0);
        sideRow->addWidget(sides_[i]);
    }
    borderForm->addRow(sideRow);
    auto* fill = new QGroupBox(QStringLiteral("填充"), outlook);
    auto* fillForm = new QFormLayout(fill);
    fill_ = AddFillRows(fillForm, fill, values);
    // Picture modes are 0 none, 1 centred, 2 tiled and 3 stretched.
    picture_ = Choices(fill, { { "无", 0 }, { "居中", 1 }, { "平铺", 2 }, { "拉伸", 3 } }, values.pictureMode);
    pictureFile_ = new QPushButton(QStringLiteral("选择图片(&O)..."), fill);
    pictureNote_ = new QLabel(fill);
    pictureNote_->setWordWrap(true);
    connect(pictureFile_, &QPushButton::clicked, this, [this] { ChoosePicture(); });
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addWidget(picture_, 1);
    pictureRow->addWidget(pictureFile_);
    fillForm->addRow(QStringLiteral("图片(&I):"), pictureRow);
    fillForm->addRow(pictureNote_);
    outlookLayout->addWidget(border);
    outlookLayout->addWidget(fill);
    pages_->addTab(outlook, QStringLiteral("外观"));

    // 其它 (MIREL_IDD_OTHER_TBL_ATTRIB_DLG)
    auto* other = new QWidget(this);
    other->setObjectName(QStringLiteral("MIREL_IDD_OTHER_TBL_ATTRIB_DLG"));
    auto* otherLayout = new QVBoxLayout(other);
    lock_ = new QCheckBox(QStringLiteral("保护(&P)"), other);
    lock_->setChecked(values.locked);
    otherLayout->addWidget(lock_);
    auto* group = new QButtonGroup(other);
    // print_ is indexed by the stored code: 0 prints, 1 does not, 2 overprints. They are added in
    // the order 0, 2, 1 so overprint sits between the other two, and each button's group id is its
    // code.
    print_[0] = new QRadioButton(QStringLiteral("打印"), other);
    print_[2] = new QRadioButton(QStringLiteral("套打(&C)"), other);
    print_[1] = new QRadioButton(QStringLiteral("不打印(&R)"), other);
    for (int v : { 0, 2, 1 }) {
        group->addButton(print_[static_cast<size_t>(v)], v);
        otherLayout->addWidget(print_[static_cast<size_t>(v)]);
    }
    // A code outside 0 to 2 checks 打印.
    print_[static_cast<size_t>(values.noPrint >= 0 && values.noPrint <= 2 ? values.noPrint : 0)]->setChecked(true);
    auto* note = new QLabel(
        QStringLiteral("套打说明:只打印需要打印的表元内容,不打印表元线和表框线,即利用打印机填写表格。"), other);
    note->setWordWrap(true);
    otherLayout->addWidget(note);
    otherLayout->addWidget(new QLabel(QStringLiteral("表格名称:") + QString::fromStdString(values.name), other));
    otherLayout->addStretch();
    pages_->addTab(other, QStringLiteral("其它"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(OkCancel(this));
}

void TablePropertySheet::ChoosePicture()
{
    std::shared_ptr<const CDibmap> chosen = ChoosePictureFile(pictureNote_);
    if (!chosen)
        return;
    values_.picture = std::move(chosen);
    values_.pictureChosen = true;
    // A new picture with mode "无" would not show, so the mode switches to stretch, code 3.
    if (ChoiceOf(picture_) == 0)
        picture_->setCurrentIndex(picture_->findData(3));
    fill_.noFill->setChecked(false); // a picture fills
}

// Index of the open tab: 0 位置, 1 外观, 2 其它.
int TablePropertySheet::CurrentPage() const
{
    return pages_->currentIndex();
}

TableSheetValues TablePropertySheet::Values() const
{
    TableSheetValues v = values_;
    const int left = Units(left_), top = Units(top_);
    // For example rect (100, 100, 700, 400) with 左 set to 20.0 mm gives (200, 100, 800, 400).
    v.rect = Rect { left, top, left + values_.rect.Width(), top + values_.rect.Height() };
    v.name = name_->text().trimmed().toStdString();
    v.borderStyle = LineStyleOfBox(borderStyle_);
    v.borderColor = borderColor_->Color();
    for (size_t i = 0; i < 4; ++i)
        v.borderVisible[i] = sides_[i]->isChecked() ? 1 : 0;
    fill_.Read(v);
    // With no picture, old or new, the mode is stored as 0 whatever the combo shows.
    v.pictureMode = v.picture ? ChoiceOf(picture_) : 0;
    v.locked = lock_->isChecked();
    // The group is exclusive and starts with one button checked, so exactly one code is taken: the
    // index of that button.
    for (int p : { 0, 1, 2 })
        if (print_[static_cast<size_t>(p)]->isChecked())
            v.noPrint = p;
    return v;
}

} // namespace mirel
