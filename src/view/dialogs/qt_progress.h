// The progress interface shown with a Qt dialog, for the program.
#pragma once

#include "platform/progress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

class QProgressDialog;

namespace mirel {

// An operation that has run half a second gets a progress dialog, modal to
// `parent`'s window, with a Cancel button when stopping it loses nothing.
// While an operation runs, every update gives the event loop a moment (at
// most every 30 ms): the window repaints, and once the dialog shows it
// takes the Cancel click and Esc. Before the dialog shows, input is held
// back, so nothing else can start in the middle of the operation.
class QtProgress : public Progress {
public:
    explicit QtProgress(QWidget* parent = nullptr);
    ~QtProgress() override;

    void Begin(std::string_view text, std::uint64_t total, bool cancellable) override;
    bool Update(std::uint64_t done, std::uint64_t total) override;
    void End() override;

    // The dialog while it shows (tests), else null.
    QProgressDialog* Dialog() const { return dialog_.get(); }

    static constexpr int kShowAfterMs = 500;

private:
    struct Operation {
        QString text;
        std::uint64_t total = 0;
        bool cancellable = false;
    };
    void ShowDialog();
    void Refresh(std::uint64_t done);
    void Pump();

    QPointer<QWidget> parent_;
    std::vector<Operation> operations_;
    std::unique_ptr<QProgressDialog> dialog_;
    QElapsedTimer running_; // since the outermost operation began
    QElapsedTimer pumped_; // since the event loop last had a moment
    bool cancelled_ = false;
};

} // namespace mirel
