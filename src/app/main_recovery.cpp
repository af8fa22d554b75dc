// MainWindow: autosave of recovery copies and the offer to restore one
// after a crash.
#include "app/autosave.h"
#include "app/main_window.h"
#include "model/mirel_data.h"
#include "view/frame/o_frame.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace mirel {

namespace {

constexpr char kRecoveryTitle[] = "恢复";

} // namespace

void MainWindow::StartAutoSave(int seconds)
{
    if (!autoSave_)
        autoSave_ = std::make_unique<AutoSave>();
    if (!autoSaveTimer_) {
        autoSaveTimer_ = new QTimer(this);
        connect(autoSaveTimer_, &QTimer::timeout, this, [this] { AutoSaveNow(); });
    }
    const int interval = seconds > 0 ? seconds : settings_.autosaveMinutes * 60;
    if (interval <= 0 || !autoSave_->Active()) {
        autoSaveTimer_->stop();
        return;
    }
    autoSaveTimer_->start(interval * 1000);
}

bool MainWindow::AutoSaveNow()
{
    CMirelData* doc = control_->Frame()->GetDocumentData();
    if (!autoSave_ || !doc->IsModified() || !doc->IsModifiedSinceAutoSave())
        return false;
    if (!autoSave_->Write(*doc))
        return false; // the next tick tries again
    doc->ClearModifiedSinceAutoSave();
    return true;
}

bool MainWindow::OfferRecovery()
{
    // What killed sessions left besides their copies goes first.
    SweepRecoveryFolder();
    const std::vector<RecoveryCopy> copies = FindRecoveryCopies();
    if (copies.empty())
        return false;
    const RecoveryCopy& newest = copies.front();
    const QString name
        = newest.originalPath.empty() ? QStringLiteral("未保存的新文档") : QString::fromStdString(newest.originalPath);
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(kRecoveryTitle),
        QStringLiteral("岚舟文字上次没有正常关闭。\n找到 %1 自动保存的文档：\n%2\n\n要恢复它吗？")
            .arg(QString::fromStdString(newest.savedAt), name),
        QMessageBox::NoButton, this);
    QPushButton* restore = box.addButton(QStringLiteral("恢复"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("放弃"), QMessageBox::DestructiveRole);
    box.addButton(QStringLiteral("以后再说"), QMessageBox::RejectRole);
    box.setDefaultButton(restore);
    box.exec();
    if (box.clickedButton() == discard) {
        RemoveRecoveryCopy(newest);
        return false;
    }
    if (box.clickedButton() != restore)
        return false; // kept for the next start
    if (!control_->OpenFile(newest.copy.string())) {
        FocusPage();
        return false;
    }
    // The restored work belongs to the document it was made in; it is not
    // saved there until the user saves.
    CMirelData* doc = control_->Frame()->GetDocumentData();
    doc->SetPathName(newest.originalPath);
    doc->isTempCopy = 0;
    doc->SetModified(true);
    currentFile_ = newest.originalPath;
    openedName_ = newest.originalPath;
    // This session keeps its own copy before the old one goes.
    if (!autoSave_)
        autoSave_ = std::make_unique<AutoSave>();
    if (autoSave_->Write(*doc))
        doc->ClearModifiedSinceAutoSave();
    RemoveRecoveryCopy(newest);
    AfterDocumentReplaced();
    return true;
}

} // namespace mirel
