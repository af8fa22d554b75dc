/*
 * Builds the modeless find and replace dialog of a view and forwards its buttons to FindNext,
 * Replace and ReplaceAll, with the pattern and replacement converted to GBK and the options read
 * from the check boxes and the search-mode list. The dialog is a named direct child of the view,
 * which is how ShowFindDialog reuses one dialog per view and ForgetFindStatus reaches its status
 * line. Each action first makes the view's text tool current, since matches are selected and
 * replaced through it. Under protection, or without document data, the replace buttons are
 * disabled and their handlers refuse.
 */
#include "view/text/find_dialog.h"

#include "model/mirel_data.h"
#include "platform/cells.h"
#include "platform/gbk.h"
#include "view/page/work_form_view.h"
#include "view/text/find_replace.h"
#include "view/text/text_tool.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mirel {

namespace {
// Both lookups search only the view's direct children for this name; when none matches, a new
// dialog is made.
constexpr char kObjectName[] = "mirelFindDialog";
// Longer selections are not offered as the pattern.
constexpr int kMaxOfferedPattern = 64;

bool Protected(const CTableView& view)
{
    const CMirelData* doc = view.GetDocumentData();
    // Unlike the table commands, a view without document data counts as protected here, so
    // replacing is refused.
    return !doc || doc->GetProtectType() != 0;
}
} // namespace

FindDialog::FindDialog(CTableView& view, bool replace)
    : QDialog(&view, Qt::Dialog)
    , view_(view)
    , pattern_(new QLineEdit(this))
    , replacementLabel_(new QLabel(QStringLiteral("&P.替换为:"), this))
    , replacement_(new QLineEdit(this))
    , matchCase_(new QCheckBox(QStringLiteral("&C.区分大小写"), this))
    , inTables_(new QCheckBox(QStringLiteral("&T.在表格里查找"), this))
    , searchMode_(new QComboBox(this))
    , findNext_(new QPushButton(QStringLiteral("查找下一个(&F)"), this))
    , replaceOne_(new QPushButton(QStringLiteral("替换(&R)"), this))
    , replaceAll_(new QPushButton(QStringLiteral("全部替换(&A)"), this))
    , status_(new QLabel(this))
{
    setObjectName(QString::fromLatin1(kObjectName));
    setModal(false);
    auto* patternLabel = new QLabel(QStringLiteral("&N.查找内容:"), this);
    patternLabel->setBuddy(pattern_);
    replacementLabel_->setBuddy(replacement_);
    auto* fields = new QGridLayout;
    fields->addWidget(patternLabel, 0, 0);
    fields->addWidget(pattern_, 0, 1);
    fields->addWidget(replacementLabel_, 1, 0);
    fields->addWidget(replacement_, 1, 1);
    auto* modeLabel = new QLabel(QStringLiteral("&S.搜索:"), this);
    modeLabel->setBuddy(searchMode_);
    searchMode_->addItem(QStringLiteral("按行"));
    searchMode_->addItem(QStringLiteral("按列"));
    inTables_->setChecked(true);
    auto* choices = new QHBoxLayout;
    choices->addWidget(matchCase_);
    choices->addWidget(inTables_);
    choices->addStretch(1);
    fields->addLayout(choices, 2, 1);
    fields->addWidget(modeLabel, 3, 0);
    fields->addWidget(searchMode_, 3, 1, Qt::AlignLeft);
    fields->addWidget(status_, 4, 0, 1, 2);
    // The mode list follows the tables box, because 按行 and 按列 only steer the search through
    // tables. The box is checked before this connection, so the list starts enabled.
    connect(inTables_, &QCheckBox::toggled, searchMode_, &QWidget::setEnabled);

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    buttons->addButton(findNext_, QDialogButtonBox::ActionRole);
    buttons->addButton(replaceOne_, QDialogButtonBox::ActionRole);
    buttons->addButton(replaceAll_, QDialogButtonBox::ActionRole);
    // Closing rejects, which hides the dialog without destroying it, so the next ShowFindDialog
    // finds it again with its fields filled.
    QPushButton* close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    findNext_->setDefault(true);
    connect(findNext_, &QPushButton::clicked, this, [this] { FindNextClicked(); });
    connect(replaceOne_, &QPushButton::clicked, this, [this] { ReplaceClicked(); });
    connect(replaceAll_, &QPushButton::clicked, this, [this] { ReplaceAllClicked(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(pattern_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addWidget(buttons);
    // SetReplaceMode sets the title, which replace controls are shown and which buttons are
    // enabled, so the constructor leaves all of that to it.
    SetReplaceMode(replace);
}

void FindDialog::SetReplaceMode(bool replace)
{
    replace_ = replace;
    setWindowTitle(replace ? QStringLiteral("替换") : QStringLiteral("查找"));
    replacementLabel_->setVisible(replace);
    replacement_->setVisible(replace);
    replaceOne_->setVisible(replace);
    replaceAll_->setVisible(replace);
    UpdateButtons();
}

void FindDialog::UpdateButtons()
{
    const bool any = !pattern_->text().isEmpty();
    findNext_->setEnabled(any);
    // Protection is read again only when the pattern or the mode changes; the click handlers check
    // it themselves before replacing.
    replaceOne_->setEnabled(any && !Protected(view_));
    replaceAll_->setEnabled(any && !Protected(view_));
}

namespace {

// The dialog's text as GBK; characters GBK cannot hold become "?".
std::string Gbk(const QLineEdit* edit)
{
    return Utf8ToGbk(edit->text().toStdString()).text;
}

} // namespace

FindOptions FindDialog::Options() const
{
    return FindOptions { matchCase_->isChecked(), inTables_->isChecked(), searchMode_->currentIndex() == 1 };
}

void FindDialog::FindNextClicked()
{
    CTextTool* tool = TextToolOf(view_);
    if (!tool || pattern_->text().isEmpty())
        return;
    // The text tool must be current because a match is shown as its selection.
    view_.SetCurrentTool(tool);
    const bool found = FindNext(view_, *tool, Gbk(pattern_), Options());
    // An empty status means a match was found; otherwise the message names the pattern as typed,
    // not its GBK form.
    status_->setText(found ? QString() : QStringLiteral("找不到“%1”。").arg(pattern_->text()));
}

void FindDialog::ReplaceClicked()
{
    CTextTool* tool = TextToolOf(view_);
    if (!tool || pattern_->text().isEmpty() || Protected(view_))
        return;
    view_.SetCurrentTool(tool);
    Replace(view_, *tool, Gbk(pattern_), Gbk(replacement_), Options());
    status_->clear();
}

void FindDialog::ReplaceAllClicked()
{
    CTextTool* tool = TextToolOf(view_);
    if (!tool || pattern_->text().isEmpty() || Protected(view_))
        return;
    view_.SetCurrentTool(tool);
    const int count = ReplaceAll(view_, *tool, Gbk(pattern_), Gbk(replacement_), Options());
    status_->setText(QStringLiteral("替换了 %1 处。").arg(count));
}

void ForgetFindStatus(CTableView& view)
{
    if (auto* dialog = view.findChild<FindDialog*>(QString::fromLatin1(kObjectName), Qt::FindDirectChildrenOnly))
        dialog->StatusLabel()->clear();
}

FindDialog* ShowFindDialog(CTableView& view, bool replace)
{
    auto* dialog = view.findChild<FindDialog*>(QString::fromLatin1(kObjectName), Qt::FindDirectChildrenOnly);
    if (!dialog)
        dialog = new FindDialog(view, replace);
    // A reused dialog switches mode here; a new one is already in that mode, so for it the call
    // changes nothing.
    dialog->SetReplaceMode(replace);
    // A short selection on one line becomes the pattern.
    if (CTextTool* tool = TextToolOf(view); tool && tool->HasSelection()) {
        const std::string cells = tool->SelectedCells(view);
        // The selection is offered only when it is non-empty, within the limit and free of '\r',
        // so the pattern stays on one line; otherwise the last pattern stays.
        if (!cells.empty() && cells.size() / 2 <= kMaxOfferedPattern && cells.find('\r') == std::string::npos)
            dialog->PatternEdit()->setText(GbkToQString(FromCells(cells, false)));
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    // Focusing the field and selecting all of it make typing replace the offered or previous
    // pattern at once.
    dialog->PatternEdit()->setFocus();
    dialog->PatternEdit()->selectAll();
    return dialog;
}

} // namespace mirel
