/*
 * Shows an object's properties in up to three tabbed pages and collects what the user changes
 * without touching the object. SheetValuesOf copies an object's settings into an
 * ObjectSheetValues, the constructor builds only the pages the options ask for, and each page
 * seeds its widgets from values_. Colour and picture choices are written into values_ at once by
 * their handlers, while the other widgets are read only by Values(). Values() starts from values_
 * and overwrites only the fields whose widgets exist, so fields of pages that were not built come
 * back as they went in.
 */
#include "view/dialogs/object_sheet.h"

#include "model/basic_obj.h"
#include "model/picture.h"
#include "persist/file_dialogs.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/prompt.h"
#include "text/text_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace mirel {

namespace {

// Turns a UTF-8 std::string into a QString for the widgets.
QString Q(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// The line styles by code, with the names the style picker shows.
struct StyleName {
    int code;
    const char* name;
};
constexpr StyleName kStyles[] = { { 5, "PS_NULL" }, { 0, "PS_SOLID" }, { 1, "PS_DASH" }, { 2, "PS_DOT" },
    { 3, "PS_DASHDOT" }, { 4, "PS_DASHDOTDOT" }, { 100, "PS_2PIXEL_SOLID" }, { 101, "PS_3PIXEL_SOLID" },
    { 102, "PS_DOUBLE_THIN" }, { 103, "PS_DOUBLE_FAT" }, { 104, "PS_DOUBLE_THIN_FAT" }, { 105, "PS_DOUBLE_FAT_THIN" } };

struct HatchName {
    int code;
    const char* name;
};
constexpr HatchName kHatches[] = { { 99, "无" }, { 0, "横线" }, { 1, "竖线" }, { 2, "斜线" }, { 3, "反斜线" },
    { 4, "十字线" }, { 5, "斜十字线" } };

constexpr uint32_t kNoColor = 0xFF000000;

// Shows document units as millimetres with two decimals: 123 units appear as 12.30.
QDoubleSpinBox* MillimetreBox(int units)
{
    auto* box = new QDoubleSpinBox;
    box->setRange(0, 999999);
    box->setDecimals(2);
    box->setValue(units * 0.1);
    return box;
}

// Millimetres back to units: times 10, the fraction dropped.
int UnitsOf(const QDoubleSpinBox* box)
{
    // The small epsilon stops binary rounding from losing a unit: 12.3 mm times 10 can come out
    // just under 123, which trunc alone would turn into 122.
    return static_cast<int>(std::trunc(box->value() * 10.0 + 1e-7));
}

} // namespace

ObjectSheetValues SheetValuesOf(const CBasicObj& obj, bool withPicture)
{
    ObjectSheetValues v;
    const Rect r = obj.GetRect();
    v.left = r.left;
    v.top = r.top;
    v.width = r.right - r.left;
    v.height = r.bottom - r.top;
    // The object keeps its name in GBK; the sheet works in UTF-8.
    v.name = GbkToUtf8(obj.GetName()).text;
    v.noFill = obj.GetNoFill();
    v.fillColor = obj.GetFillColor();
    v.hatchStyle = obj.GetHatchStyle();
    v.hatchColor = obj.GetHatchColor();
    // The picture is cloned so that edits in the sheet never reach the object's own fill picture
    // until the caller applies them.
    if (withPicture && obj.GetFillPicture()) {
        std::unique_ptr<CBasicObj> copy = obj.GetFillPicture()->Clone();
        v.picture.reset(static_cast<CImage*>(copy.release()));
    }
    v.lineColor = obj.GetLineColor(0);
    v.lineStyle = obj.GetLineStyle(0);
    v.lineWidth = obj.GetLineWidth(0);
    v.lock = obj.GetLock();
    v.noPrint = obj.GetNoPrint();
    // Edge flags, row line and quick-input settings exist only on text frames; for other objects
    // these fields keep their defaults.
    if (const auto* frame = DynamicCast<CTextFrame>(&obj)) {
        const auto& e = frame->Edges();
        v.edges = { e[0], e[1], e[2], e[3] };
        const TextObjAttributes& a = frame->TextAttributes();
        v.rowLine = a.rowLine;
        v.rowLineColor = a.rowLineColor;
        v.quickInputList = a.quickInputList;
        v.quickInputReplace = a.quickInputReplace;
    }
    return v;
}

ObjectSheet::ObjectSheet(const ObjectSheetOptions& options, ObjectSheetValues values, QWidget* parent)
    : QDialog(parent)
    , options_(options)
    , values_(std::move(values))
{
    setWindowTitle(Q(options_.caption));
    tabs_ = new QTabWidget;
    if (options_.positionPage)
        tabs_->addTab(pages_[0] = PositionPage(), "位置尺寸");
    if (options_.outlookPage)
        tabs_->addTab(pages_[1] = OutlookPage(), "外观");
    if (options_.otherPage)
        tabs_->addTab(pages_[2] = OtherPage(), "其它");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText("确定");
    buttons->button(QDialogButtonBox::Cancel)->setText("取消");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
}

ObjectSheet::~ObjectSheet() = default;

QWidget* ObjectSheet::PositionPage()
{
    auto* page = new QWidget;
    auto* group = new QGroupBox(" 位置尺寸(单位:毫米)");
    auto* form = new QFormLayout(group);
    left_ = MillimetreBox(values_.left);
    top_ = MillimetreBox(values_.top);
    width_ = MillimetreBox(values_.width);
    height_ = MillimetreBox(values_.height);
    form->addRow("&L.左边:", left_);
    form->addRow("&T.上边:", top_);
    form->addRow("&W.宽度:", width_);
    form->addRow("&H.高度:", height_);
    auto* keep = new QCheckBox("&F.锁定纵横比");
    keep->setEnabled(false);
    form->addRow(keep);
    name_ = new QLineEdit(Q(values_.name));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    auto* nameRow = new QFormLayout;
    nameRow->addRow("对象名称:", name_);
    layout->addLayout(nameRow);
    layout->addStretch();
    return page;
}

void ObjectSheet::ShowColor(QPushButton* button, uint32_t color) const
{
    if (color == kNoColor) {
        button->setText("无");
        // An empty style sheet drops any earlier swatch colour, so "无" is drawn as a plain button.
        button->setStyleSheet({});
        return;
    }
    // The colour's low byte is red, the next green and the third blue. The label colour is picked
    // from the swatch's grey level so the hex name stays readable on dark and light swatches.
    const QColor c(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
    button->setText(c.name());
    button->setStyleSheet(
        QString("background-color: %1; color: %2").arg(c.name(), qGray(c.rgb()) < 128 ? "white" : "black"));
}

void ObjectSheet::AskColor(QPushButton* button, uint32_t& color, bool fill)
{
    // The no-colour value is never handed to the chooser; it starts from 0 instead. A cancelled
    // chooser leaves the colour and the button unchanged.
    const std::optional<uint32_t> chosen = CurrentPrompt().AskColor("颜色", color == kNoColor ? 0 : color);
    if (!chosen)
        return;
    if (fill) {
        // The fill colour goes through ChooseFillColor so that choosing it also clears noFill and
        // drops the picture.
        ChooseFillColor(*chosen);
        return;
    }
    // color refers to a field of values_, so the choice is stored before Values() is ever called.
    color = *chosen;
    ShowColor(button, color);
}

void ObjectSheet::ChooseFillColor(uint32_t color)
{
    values_.fillColor = color;
    // The button shows "无" whenever noFill is set, even though fillColor keeps the value that was
    // passed in.
    values_.noFill = color == kNoColor ? 1 : 0;
    values_.picture.reset();
    // picture_ is null when the outlook page was not built.
    if (picture_)
        picture_->setCurrentIndex(0);
    ShowColor(fillColor_, values_.noFill ? kNoColor : color);
}

// Needs the outlook page, because picture_ is dereferenced on every path.
void ObjectSheet::ChoosePicture(int entry)
{
    if (entry <= 0) {
        values_.picture.reset();
        values_.noFill = 1;
        picture_->setCurrentIndex(0);
        return;
    }
    // An already loaded picture is reused, so switching between centred, tiled and stretched asks
    // for a file only once.
    if (!values_.picture) {
        const std::optional<std::string> file = CurrentFileDialogs().AskOpenFileName(Message(41495));
        std::unique_ptr<CImage> loaded = file ? LoadPicture(std::filesystem::path(*file)) : nullptr;
        // A cancelled file dialog or a failed load puts the list back to none and leaves the fill
        // settings as they were.
        if (!loaded) {
            picture_->setCurrentIndex(0);
            return;
        }
        values_.picture = std::move(loaded);
    }
    // The list entry is one above the display mode: entry 2 (tiled) stores mode 1.
    values_.picture->SetDisplayMode(entry - 1);
    values_.noFill = 0;
    picture_->setCurrentIndex(entry);
}

QWidget* ObjectSheet::OutlookPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* lines = new QGroupBox(" 边线");
    auto* lineForm = new QFormLayout(lines);
    lineStyle_ = new QComboBox;
    // Styles 102 and up are listed only when double lines are allowed or the object already uses
    // one, so an existing style is never missing from the list.
    for (const StyleName& s : kStyles)
        if (s.code < 102 || options_.doubleLineStyles || s.code == values_.lineStyle)
            lineStyle_->addItem(s.name, s.code);
    // findData gives -1 for an unknown code; clamping it to 0 selects the first entry.
    lineStyle_->setCurrentIndex(std::max(0, lineStyle_->findData(values_.lineStyle)));
    lineColor_ = new QPushButton;
    ShowColor(lineColor_, values_.lineColor);
    connect(lineColor_, &QPushButton::clicked, this, [this] { AskColor(lineColor_, values_.lineColor, false); });
    lineForm->addRow("&S.线型:", lineStyle_);
    lineForm->addRow("&C.颜色:", lineColor_);
    lineStyle_->setEnabled(options_.lineControls);
    lineColor_->setEnabled(options_.lineControls);
    if (options_.edgeBoxes) {
        auto* edgeRow = new QHBoxLayout;
        // Shown top, left, right, bottom; kept left, top, right, bottom.
        const std::pair<int, const char*> order[] = { { 1, "顶边" }, { 0, "左边" }, { 2, "右边" }, { 3, "底边" } };
        for (const auto& [index, text] : order) {
            auto* box = new QCheckBox(text);
            box->setChecked(values_.edges[static_cast<size_t>(index)] != 0);
            box->setEnabled(options_.edgeBoxesEnabled);
            edges_[static_cast<size_t>(index)] = box;
            edgeRow->addWidget(box);
        }
        lineForm->addRow(edgeRow);
    }
    layout->addWidget(lines);

    auto* fills = new QGroupBox("填充");
    auto* fillForm = new QFormLayout(fills);
    fillColor_ = new QPushButton;
    ShowColor(fillColor_, values_.noFill ? kNoColor : values_.fillColor);
    // The button's menu offers no colour and the colour chooser.
    auto* fillMenu = new QMenu(fillColor_);
    fillMenu->addAction("无填充色", this, [this] { ChooseFillColor(kNoColor); });
    fillMenu->addAction("其它颜色...", this, [this] { AskColor(fillColor_, values_.fillColor, true); });
    fillColor_->setMenu(fillMenu);
    picture_ = new QComboBox;
    picture_->addItems({ "无", "居中", "平铺", "拉伸" });
    // The reverse of ChoosePicture's mapping: display mode 0 shows as entry 1.
    picture_->setCurrentIndex(values_.picture ? values_.picture->GetDisplayMode() + 1 : 0);
    // activated fires only on the user's choice, so the setCurrentIndex calls inside ChoosePicture
    // do not re-enter it.
    connect(picture_, &QComboBox::activated, this, [this](int entry) { ChoosePicture(entry); });
    hatch_ = new QComboBox;
    for (const HatchName& h : kHatches)
        hatch_->addItem(h.name, h.code);
    // An unknown hatch code falls back to the first entry, "无".
    hatch_->setCurrentIndex(std::max(0, hatch_->findData(values_.hatchStyle)));
    hatchColor_ = new QPushButton;
    ShowColor(hatchColor_, values_.hatchColor);
    connect(hatchColor_, &QPushButton::clicked, this, [this] { AskColor(hatchColor_, values_.hatchColor, false); });
    fillForm->addRow("&Y.颜色:", fillColor_);
    fillForm->addRow("&I.图片:", picture_);
    fillForm->addRow("&D.图案:", hatch_);
    fillForm->addRow("&B.图案颜色", hatchColor_);
    fillColor_->setEnabled(options_.fillControls);
    hatch_->setEnabled(options_.fillControls);
    hatchColor_->setEnabled(options_.fillControls);
    picture_->setEnabled(options_.pictureList);
    layout->addWidget(fills);

    if (options_.edgeBoxes) {
        // The row-line controls appear only together with the edge boxes, so rowLine_ stays null
        // otherwise.
        auto* rowLineRow = new QHBoxLayout;
        rowLine_ = new QCheckBox("绘制行线");
        rowLine_->setChecked(values_.rowLine != 0);
        rowLineColor_ = new QPushButton;
        ShowColor(rowLineColor_, values_.rowLineColor);
        connect(rowLineColor_, &QPushButton::clicked, this,
            [this] { AskColor(rowLineColor_, values_.rowLineColor, false); });
        rowLineRow->addWidget(rowLine_);
        rowLineRow->addWidget(rowLineColor_);
        layout->addLayout(rowLineRow);
    }
    layout->addStretch();
    return page;
}

QWidget* ObjectSheet::OtherPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    lock_ = new QCheckBox("&P.保护");
    lock_->setChecked(values_.lock != 0);
    noPrint_ = new QCheckBox("&R.不打印");
    noPrint_->setChecked(values_.noPrint != 0);
    layout->addWidget(lock_);
    layout->addWidget(noPrint_);
    if (options_.quickInput) {
        layout->addWidget(new QLabel("快速输入菜单:"));
        // The quick-input list is kept in GBK and converted to UTF-8 only for editing; Values()
        // converts it back.
        quickInput_ = new QPlainTextEdit(Q(GbkToUtf8(values_.quickInputList).text));
        layout->addWidget(quickInput_);
        layout->addWidget(new QLabel("注：请用“|”间隔每个菜单子项，如“|开发部|市场部|财务部|”。"));
        replace_ = new QRadioButton("输入内容替换原来的内容");
        append_ = new QRadioButton("输入内容增加到原来内容的后面");
        (values_.quickInputReplace ? replace_ : append_)->setChecked(true);
        layout->addWidget(replace_);
        layout->addWidget(append_);
    }
    layout->addStretch();
    return page;
}

ObjectSheetValues ObjectSheet::Values() const
{
    // Starting from values_ carries over the colours, the picture and the line width, which no
    // widget reads back. Copying it also shares the same picture with the sheet.
    ObjectSheetValues v = values_;
    // If no built page is on top, page keeps the value the sheet was given.
    for (int i = 0; i < 3; ++i)
        if (pages_[static_cast<size_t>(i)] && tabs_->currentWidget() == pages_[static_cast<size_t>(i)])
            v.page = i;
    // Each widget group is read only when its page was built; left_ stands for the whole position
    // page, lineStyle_ for the outlook page and lock_ for the other page.
    if (left_) {
        v.left = UnitsOf(left_);
        v.top = UnitsOf(top_);
        v.width = UnitsOf(width_);
        v.height = UnitsOf(height_);
        v.name = name_->text().toStdString();
    }
    if (lineStyle_) {
        v.lineStyle = lineStyle_->currentData().toInt();
        v.hatchStyle = hatch_->currentData().toInt();
        for (size_t i = 0; i < edges_.size(); ++i)
            if (edges_[i])
                v.edges[i] = edges_[i]->isChecked() ? 1 : 0;
        if (rowLine_)
            v.rowLine = rowLine_->isChecked() ? 1 : 0;
    }
    if (lock_) {
        v.lock = lock_->isChecked() ? 1 : 0;
        v.noPrint = noPrint_->isChecked() ? 1 : 0;
    }
    if (quickInput_) {
        v.quickInputList = Utf8ToGbk(quickInput_->toPlainText().toStdString()).text;
        v.quickInputReplace = replace_->isChecked() ? 1 : 0;
    }
    return v;
}

} // namespace mirel
