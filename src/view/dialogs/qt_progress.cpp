#include "view/dialogs/qt_progress.h"

#include "platform/messages.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace mirel {

namespace {
// The bar counts in thousandths, whatever the operation counts in.
constexpr int kSteps = 1000;
constexpr int kPumpEveryMs = 30;
} // namespace

QtProgress::QtProgress(QWidget* parent)
    : parent_(parent)
{
}

QtProgress::~QtProgress() = default;

void QtProgress::Begin(std::string_view text, std::uint64_t total, bool cancellable)
{
    if (operations_.empty()) {
        running_.start();
        pumped_.start();
        cancelled_ = false;
    }
    operations_.push_back({ QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), total, cancellable });
    if (dialog_)
        Refresh(0);
}

bool QtProgress::Update(std::uint64_t done, std::uint64_t total)
{
    if (operations_.empty())
        return true;
    operations_.back().total = total;
    if (!dialog_ && running_.elapsed() >= kShowAfterMs)
        ShowDialog();
    if (pumped_.elapsed() >= kPumpEveryMs) {
        if (dialog_)
            Refresh(done);
        Pump();
    }
    if (dialog_ && dialog_->wasCanceled() && operations_.back().cancellable)
        cancelled_ = true;
    return !cancelled_;
}

void QtProgress::End()
{
    if (operations_.empty())
        return;
    operations_.pop_back();
    if (operations_.empty()) {
        dialog_.reset();
        cancelled_ = false;
    } else if (dialog_) {
        Refresh(0);
    }
}

void QtProgress::ShowDialog()
{
    QWidget* window = parent_ ? parent_->window() : nullptr;
    dialog_ = std::make_unique<QProgressDialog>(window);
    dialog_->setWindowTitle(QString::fromUtf8(kComponentCaption));
    dialog_->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(0);
    dialog_->setMinimumWidth(360);
    Refresh(0);
    dialog_->show();
    dialog_->raise();
}

void QtProgress::Refresh(std::uint64_t done)
{
    const Operation& op = operations_.back();
    dialog_->setLabelText(op.text);
    // Without a Cancel button the dialog cannot be closed either.
    if (op.cancellable)
        dialog_->setCancelButtonText(QStringLiteral("取消"));
    else
        dialog_->setCancelButton(nullptr);
    if (op.total == 0) {
        dialog_->setRange(0, 0); // busy: the amount is not known
    } else {
        dialog_->setRange(0, kSteps);
        dialog_->setValue(static_cast<int>(std::min<std::uint64_t>(done, op.total) * kSteps / op.total));
    }
}

void QtProgress::Pump()
{
    pumped_.start();
    // Once the dialog shows, its modality keeps input from the rest of the
    // program; before that, input waits until the operation is over.
    QCoreApplication::processEvents(dialog_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents, 20);
}

} // namespace mirel
