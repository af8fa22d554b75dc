#pragma once
// The seal dialog "定制印章": the upper and lower lines of a round seal
// (text, font, size, bold, character width, step, radius), the ring, the
// star, the two straight texts, the seal colour, its edit password and its
// anti-counterfeit mark. Every change goes to the seal at once (the page
// shows it, and so does the preview inside the dialog); "其它>>" widens the
// dialog to its right half (the lower line and the straight texts).
#include <QDialog>
#include <functional>
#include <optional>
#include <string>

class CSeal;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace mirel {

class ViewContext;

class SealDialog : public QDialog {
public:
    SealDialog(CSeal& seal, ViewContext* view, QWidget* parent = nullptr);

    // The controls of one character line (0 upper, 1 lower).
    struct LineControls {
        QLineEdit* text = nullptr;
        QComboBox* face = nullptr;
        QComboBox* size = nullptr;
        QCheckBox* bold = nullptr;
        QSpinBox* scale = nullptr;
        QSpinBox* step = nullptr; // degrees
        QSpinBox* radius = nullptr;
    };
    // The controls of one straight text (0 first, 1 second).
    struct BottomControls {
        QLineEdit* text = nullptr;
        QComboBox* face = nullptr;
        QComboBox* size = nullptr;
        QCheckBox* bold = nullptr;
        QSpinBox* top = nullptr;
        QCheckBox* elongated = nullptr;
    };
    const LineControls& Line(int i) const { return lines_[i]; }
    const BottomControls& Bottom(int i) const { return bottoms_[i]; }
    QSpinBox* RingRadius() const { return ringRadius_; }
    QComboBox* RingStyle() const { return ringStyle_; }
    QSpinBox* StarRadius() const { return starRadius_; }
    QCheckBox* StarShown() const { return starShown_; }
    QPushButton* ColorButton() const { return color_; }
    QPushButton* PasswordButton() const { return password_; }
    QPushButton* MoreButton() const { return more_; }
    QLabel* Mark() const { return mark_; }
    QLabel* Preview() const { return preview_; }
    QWidget* RightHalf() const { return right_; }

    // Draws the seal into the preview again.
    void RefreshPreview();

private:
    QGroupBox* MakeLine(int i, const QString& title);
    QGroupBox* MakeBottom(int i, const QString& title);
    void Changed();

    CSeal& seal_;
    ViewContext* view_;
    LineControls lines_[2];
    BottomControls bottoms_[2];
    QSpinBox* ringRadius_ = nullptr;
    QComboBox* ringStyle_ = nullptr;
    QSpinBox* starRadius_ = nullptr;
    QCheckBox* starShown_ = nullptr;
    QPushButton* color_ = nullptr;
    QPushButton* password_ = nullptr;
    QPushButton* more_ = nullptr;
    QLabel* mark_ = nullptr;
    QLabel* preview_ = nullptr;
    QWidget* right_ = nullptr;
};

// The password-setting dialog of a seal: a new password (at most 20
// characters) typed twice, or "清除密码".
struct SealPasswordEntry {
    enum class Action { Set, Clear, Cancel };
    Action action = Action::Cancel;
    std::string password; // UTF-8
    std::string confirmation;
};
SealPasswordEntry RunSealPasswordDialog(QWidget* parent);
// Stands in for the password-setting dialog (tests); empty: the Qt dialog.
void SetSealPasswordRunner(std::function<SealPasswordEntry()> runner);
// Asks for a new seal password until the answer can be taken: an empty
// entry shows "密码不能为空！", two different ones "新密码与确认密码不一致。
// 请重新输入。". Gives the password (GBK; empty when cleared), nothing when
// cancelled.
std::optional<std::string> AskNewSealPassword(QWidget* parent);

} // namespace mirel
