/*
 * Builds the formula, sort and fill-series dialogs on plain Qt widgets and hands their results
 * back as values. FormulaDialog keeps a copy of the values it was opened with and rebuilds them
 * from its widgets in Values(), which Apply passes to the caller's callback. SortDialog fills a
 * SortChoice: the options sub-dialog changes its flags, ReloadKeys refills the three key lists
 * from the table whenever the direction or title-row setting changes, and accept copies the chosen
 * keys in. AskSort and ShowSeriesDialog run their dialogs modally and return once they close.
 */
#include "view/dialogs/table_dialogs.h"

#include "platform/messages.h"
#include "platform/prompt.h"
#include "table/formula/formula_tree.h"
#include "table/table_classes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mirel {

namespace {

// The functions of each category of 41482 (常用函数, 全部, 数学与三角函数,
// 统计, 日期, 文本, 逻辑) with what each one computes.
struct FunctionHelp {
    // Position in kFunctionNames; the list item shows that name.
    FunctionIndex index;
    const char* usage;
    int category; // 2 maths, 3 statistics, 4 date, 5 text, 6 logic
    // Also listed under the first category entry, index 0.
    bool common;
};
// The order of this table is the order of the list in every category.
const FunctionHelp kHelp[] = {
    { kFnSum, "SUM(数值1,数值2,…) 求和，区域如 A1:B5", 3, true },
    { kFnAverage, "AVERAGE(数值1,…) 平均值", 3, true },
    { kFnMax, "MAX(数值1,…) 最大值", 3, true },
    { kFnMin, "MIN(数值1,…) 最小值", 3, true },
    { kFnProduct, "PRODUCT(数值1,…) 乘积", 3, false },
    { kFnIf, "IF(条件,真值,假值) 条件大于0时取真值", 6, true },
    { kFnInt, "INT(x) 四舍五入取整", 2, true },
    { kFnMod, "MOD(被除数,除数) 余数", 2, false },
    { kFnAbs, "ABS(x) 绝对值", 2, false },
    { kFnSqrt, "SQRT(x) 平方根", 2, false },
    { kFnPower, "POWER(x,y) x的y次方", 2, false },
    { kFnFactor, "FACTOR(n) 阶乘", 2, false },
    { kFnSign, "SIGN(x) 符号", 2, false },
    { kFnFloor, "FLOOR(x) 向下取整", 2, false },
    { kFnExp, "EXP(x) e的x次方", 2, false },
    { kFnLog, "LOG(x) 常用对数", 2, false },
    { kFnLn, "LN(x) 自然对数", 2, false },
    { kFnSin, "SIN(x) 正弦（弧度）", 2, false },
    { kFnCos, "COS(x) 余弦", 2, false },
    { kFnTan, "TAN(x) 正切", 2, false },
    { kFnCtan, "CTAN(x) 余切", 2, false },
    { kFnAsin, "ASIN(x) 反正弦", 2, false },
    { kFnAcos, "ACOS(x) 反余弦", 2, false },
    { kFnAtan, "ATAN(x) 反正切", 2, false },
    { kFnSinh, "SINH(x) 双曲正弦", 2, false },
    { kFnCosh, "COSH(x) 双曲余弦", 2, false },
    { kFnTanh, "TANH(x) 双曲正切", 2, false },
    { kFnDegrees, "DEGREES(x) 弧度化为角度", 2, false },
    { kFnRadians, "RADIANS(x) 角度化为弧度", 2, false },
    { kFnPi, "PI() 圆周率", 2, false },
    { kFnDigit, "DIGIT(x,n) 第n位数字（0为个位，负数为小数位）", 2, false },
    { kFnSln, "SLN(原值,残值,年限) 直线折旧", 2, false },
    { kFnSyd, "SYD(原值,残值,年限,期次) 年数总和折旧", 2, false },
    { kFnNper, "NPER(利率,每期付款,现值[,终值[,类型]]) 期数", 2, false },
    { kFnPmt, "PMT(利率,期数,现值[,终值[,类型]]) 每期付款", 2, false },
    { kFnYear, "YEAR() 今年", 4, false },
    { kFnMonth, "MONTH() 本月", 4, false },
    { kFnDay, "DAY() 今天是几号", 4, false },
    { kFnCurdate, "CURDATE() 今天的日期", 4, true },
    { kFnChnyear, "CHNYEAR() 大写年份", 4, false },
    { kFnChnmonth, "CHNMONTH() 大写月份", 4, false },
    { kFnChnday, "CHNDAY() 大写日", 4, false },
    { kFnCheckmonth, "CHECKMONTH() 票据月份（零壹月）", 4, false },
    { kFnCheckday, "CHECKDAY() 票据日（零壹拾日）", 4, false },
    { kFnCurpageindex, "CURPAGEINDEX() 当前页号", 4, false },
    { kFnTotalpagenum, "TOTALPAGENUM() 总页数", 4, false },
    { kFnUpper, "UPPER(文本) 大写字母", 5, false },
    { kFnLower, "LOWER(文本) 小写字母", 5, false },
    { kFnLen, "LEN(文本) 字符数", 5, false },
    { kFnLeft, "LEFT(文本,n) 左边n个字符", 5, false },
    { kFnRight, "RIGHT(文本,n) 右边n个字符", 5, false },
    { kFnMid, "MID(文本,起点,n) 从起点（0起）取n个字符", 5, false },
    { kFnGetsubfieldvalue, "GETSUBFIELDVALUE(表,字段,序号) 数据库字段值", 5, false },
};

// Splits a UTF-8 list and drops empty pieces: "a|b||c|" gives a, b and c, so a doubled or trailing
// separator adds no blank entry.
QStringList Items(const char* text, QChar separator)
{
    QStringList items = QString::fromUtf8(text).split(separator);
    items.removeAll(QString());
    return items;
}

} // namespace

// ---------------------------------------------------------------- formula

FormulaDialog::FormulaDialog(
    QWidget* parent, const FormulaDialogValues& values, std::function<void(const FormulaDialogValues&)> apply)
    : QDialog(parent)
    , values_(values)
    , apply_(std::move(apply))
{
    setWindowTitle(QStringLiteral("表元公式输入"));
    setObjectName(QStringLiteral("MIREL_IDD_INPUT_FORMUAL_DIG"));
    auto* layout = new QVBoxLayout(this);
    auto* line = new QHBoxLayout;
    line->addWidget(
        new QLabel(QString::fromUtf8(Message(41483)) + " " + QString::fromStdString(values.cellName) + "="));
    edit_ = new QLineEdit(QString::fromStdString(values.formula));
    // QLineEdit truncates its text when the limit is set, so a formula handed in longer than
    // kMaxFormulaLength is cut to that length here.
    edit_->setMaxLength(static_cast<int>(kMaxFormulaLength));
    line->addWidget(edit_, 1);
    layout->addLayout(line);

    auto* keys = new QHBoxLayout;
    // Each pair is the caption and the text typed: the full-width colon, comma and brackets are
    // shown but insert their ASCII forms, so "：" types ":".
    static const char* kKeys[][2] = { { "+", "+" }, { "-", "-" }, { "*", "*" }, { "/", "/" }, { "：", ":" },
        { "@", "@" }, { "，", "," }, { "（", "(" }, { "）", ")" }, { "[", "[" }, { "]", "]" } };
    for (const auto& k : kKeys) {
        auto* b = new QPushButton(QString::fromUtf8(k[0]));
        b->setMaximumWidth(32);
        const QString typed = QString::fromUtf8(k[1]);
        // `typed` is captured by value, so each button keeps its own text after the loop.
        connect(b, &QPushButton::clicked, this, [this, typed] { Type(typed); });
        keys->addWidget(b);
    }
    layout->addLayout(keys);

    categories_ = new QComboBox;
    // addItems selects item 0 before the signal below is connected, so no list is filled by it;
    // the explicit ShowCategory(0) further down does that.
    categories_->addItems(Items(Message(41482), '|'));
    functions_ = new QListWidget;
    functions_->setMinimumHeight(160);
    auto* help = new QLabel;
    help->setWordWrap(true);
    connect(categories_, &QComboBox::currentIndexChanged, this, [this](int i) { ShowCategory(i); });
    // Each item carries its usage line under Qt::UserRole; with no current item, as after a clear,
    // the help text is emptied.
    connect(functions_, &QListWidget::currentRowChanged, this, [this, help](int) {
        QListWidgetItem* item = functions_->currentItem();
        help->setText(item ? item->data(Qt::UserRole).toString() : QString());
    });
    // Double-clicking inserts the name with an opening parenthesis, e.g. "SUM(", leaving the
    // arguments to type.
    connect(
        functions_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { Type(item->text() + "("); });
    layout->addWidget(categories_);
    layout->addWidget(functions_);
    layout->addWidget(help);
    ShowCategory(0);

    hideZero_ = new QCheckBox(QStringLiteral("隐藏公式零值"));
    hideZero_->setChecked(values.hideZero);
    layout->addWidget(hideZero_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Apply hands the values over and keeps the dialog open; OK below does the same and then
    // closes.
    QPushButton* applyButton = buttons->addButton(QStringLiteral("&A.应用"), QDialogButtonBox::ApplyRole);
    connect(applyButton, &QPushButton::clicked, this, [this] { Apply(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
    // Cancel never calls apply_, but what an earlier Apply handed over stays handed over.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void FormulaDialog::ShowCategory(int index)
{
    // The list is rebuilt on each change, so it holds only the chosen category.
    functions_->clear();
    for (const FunctionHelp& h : kHelp) {
        // Index 1 lists every function and index 0 those marked common; from 2 on the index is
        // matched against `category`, so no entry is ever given category 0 or 1. For example index
        // 5 gives UPPER, LOWER, LEN, LEFT, RIGHT, MID and GETSUBFIELDVALUE.
        const bool shown = index == 1 || (index == 0 && h.common) || h.category == index;
        if (!shown)
            continue;
        auto* item = new QListWidgetItem(QString::fromLatin1(kFunctionNames[h.index]));
        item->setData(Qt::UserRole, QString::fromUtf8(h.usage));
        functions_->addItem(item);
    }
}

void FormulaDialog::Type(const QString& text)
{
    // insert replaces any selected text and puts the new text at the caret; focus returns to the
    // edit so typing can go on after a button click.
    edit_->insert(text);
    edit_->setFocus();
}

FormulaDialogValues FormulaDialog::Values() const
{
    // cellName and any other field not set below come from the values given at construction.
    FormulaDialogValues v = values_;
    // Spaces around the formula are dropped before the "=" check, so " SUM(A1) " becomes
    // "=SUM(A1)"; an empty edit stays empty, with no "=".
    std::string formula = edit_->text().trimmed().toStdString();
    if (!formula.empty() && formula.front() != '=')
        formula.insert(formula.begin(), '=');
    v.formula = formula;
    v.hideZero = hideZero_->isChecked();
    return v;
}

void FormulaDialog::Apply()
{
    // Without a callback Apply does nothing, and OK then just closes.
    if (apply_)
        apply_(Values());
}

// ---------------------------------------------------------------- sort

SortDialog::SortDialog(QWidget* parent, const CTableFrame& table)
    : QDialog(parent)
    , table_(table)
{
    setWindowTitle(QStringLiteral("排序"));
    setObjectName(QStringLiteral("MIREL_IDD_TBL_SORT_DLG"));
    // The title-row choice starts from what HasTitleRow finds in the table; the other fields start
    // from SortChoice's defaults.
    choice_.titleRow = HasTitleRow(table);
    auto* layout = new QVBoxLayout(this);
    static const char* kNames[] = { "主要关键字", "次要关键字", "第三关键字" };
    for (int i = 0; i < 3; ++i) {
        auto* box = new QGroupBox(QString::fromUtf8(kNames[i]));
        auto* row = new QHBoxLayout(box);
        keys_[i] = new QComboBox;
        auto* up = new QRadioButton(QStringLiteral("&A.递增"));
        descending_[i] = new QRadioButton(QStringLiteral("&D.递减"));
        // Only the descending buttons are kept; ascending is read as "descending not checked".
        up->setChecked(true);
        row->addWidget(keys_[i], 1);
        row->addWidget(up);
        row->addWidget(descending_[i]);
        layout->addWidget(box);
    }
    auto* titles = new QGroupBox(QStringLiteral("当前数据清单"));
    auto* titleRow = new QHBoxLayout(titles);
    titleRow_ = new QRadioButton(QStringLiteral("&R.有标题行"));
    noTitleRow_ = new QRadioButton(QStringLiteral("&W.没有标题行"));
    titleRow_->setChecked(choice_.titleRow);
    noTitleRow_->setChecked(!choice_.titleRow);
    // Only titleRow_ is connected: the two buttons share a group box and are exclusive, so
    // checking either one toggles titleRow_ and this runs with its new state.
    connect(titleRow_, &QRadioButton::toggled, this, [this](bool on) {
        choice_.titleRow = on;
        // Reloading resets every key list, so keys chosen before the switch are lost.
        ReloadKeys();
    });
    titleRow->addWidget(titleRow_);
    titleRow->addWidget(noTitleRow_);
    layout->addWidget(titles);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* options = buttons->addButton(QStringLiteral("&O.选项..."), QDialogButtonBox::ActionRole);
    connect(options, &QPushButton::clicked, this, [this] { EditOptions(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &SortDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Called last, once every combo exists.
    ReloadKeys();
}

void SortDialog::ReloadKeys()
{
    // The names depend on both the direction and whether a title row is counted, so both are
    // passed.
    const std::vector<std::string> names = SortKeyNames(table_, choice_.byColumns, choice_.titleRow);
    for (int i = 0; i < 3; ++i) {
        keys_[i]->clear();
        // Item 0 "无" means no key; accept reads it as index -1.
        keys_[i]->addItem(QStringLiteral("无"));
        for (const std::string& n : names)
            keys_[i]->addItem(QString::fromStdString(n));
    }
    // Key 1 starts at the second column when the first one holds titles.
    const int first = !choice_.byColumns && choice_.titleRow && names.size() > 1 ? 2 : 1;
    // The min keeps the index inside the list: with 4 names and a title row in row sorting, key 1
    // gets item 2; with 1 name it gets item 1; with none it falls to item 0, "无". Keys 2 and 3
    // stay at "无".
    keys_[0]->setCurrentIndex(std::min<int>(first, static_cast<int>(names.size())));
}

void SortDialog::EditOptions()
{
    // A local modal dialog: its widgets are children of `options` and go with it when the function
    // returns, so their states are read before then.
    QDialog options(this);
    options.setWindowTitle(QStringLiteral("选项"));
    options.setObjectName(QStringLiteral("MIREL_IDD_SORT_OPTION_DLG"));
    auto* layout = new QVBoxLayout(&options);
    auto* caseSensitive = new QCheckBox(QStringLiteral("&C.区分大小写"));
    caseSensitive->setChecked(choice_.caseSensitive);
    auto* numbers = new QRadioButton(QStringLiteral("&D.数字"));
    auto* characters = new QRadioButton(QStringLiteral("&A.字符"));
    (choice_.numeric ? numbers : characters)->setChecked(true);
    auto* byRows = new QRadioButton(QStringLiteral("&I.按行排序"));
    auto* byColumns = new QRadioButton(QStringLiteral("&L.按列排序"));
    (choice_.byColumns ? byColumns : byRows)->setChecked(true);
    auto* kind = new QGroupBox(QStringLiteral("类型"));
    auto* kindRow = new QHBoxLayout(kind);
    kindRow->addWidget(numbers);
    kindRow->addWidget(characters);
    auto* direction = new QGroupBox(QStringLiteral("方向"));
    auto* directionRow = new QHBoxLayout(direction);
    directionRow->addWidget(byRows);
    directionRow->addWidget(byColumns);
    layout->addWidget(caseSensitive);
    layout->addWidget(kind);
    layout->addWidget(direction);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &options, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &options, &QDialog::reject);
    layout->addWidget(buttons);
    // Cancelling leaves choice_ as it was.
    if (options.exec() != QDialog::Accepted)
        return;
    choice_.caseSensitive = caseSensitive->isChecked();
    choice_.numeric = numbers->isChecked();
    // Keys are reloaded only when the direction really changed, because reloading resets the
    // user's key choices.
    if (choice_.byColumns != byColumns->isChecked()) {
        choice_.byColumns = byColumns->isChecked();
        ReloadKeys();
    }
}

void SortDialog::accept()
{
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        // All three keys are written, unchosen ones as -1, so nothing from an earlier accept
        // survives.
        choice_.keys[i].index = keys_[i]->currentIndex() - 1; // item 0 is "无"
        choice_.keys[i].ascending = !descending_[i]->isChecked();
        any = any || choice_.keys[i].index >= 0;
    }
    // With all three at "无" the message shows and the dialog stays open, since QDialog::accept is
    // not reached.
    if (!any) {
        ShowComponentMessage(Message(41516), PromptIcon::Information);
        return;
    }
    QDialog::accept();
}

std::optional<SortChoice> AskSort(QWidget* parent, const CTableFrame& table)
{
    SortDialog dialog(parent, table);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // A copy of the choice is returned; the dialog is destroyed on return.
    return dialog.Choice();
}

// ---------------------------------------------------------------- series

void ShowSeriesDialog(QWidget* parent, const std::vector<std::string>& series)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("填充序列"));
    dialog.setObjectName(QStringLiteral("MIREL_IDD_VIEW_FILL_SERIAL_DLG"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("填充序列:")));
    auto* list = new QListWidget;
    for (const std::string& s : series)
        list->addItem(QString::fromStdString(s));
    list->setMinimumWidth(420);
    layout->addWidget(list);
    auto* close = new QPushButton(QStringLiteral("关闭"));
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    // Modal, with the result ignored: the dialog only shows the list.
    dialog.exec();
}

} // namespace mirel
