#pragma once
// The watermark dialog ("水印"): the text of a work form's watermark, its
// face, one of three sizes and whether it runs slanted or level. "删除"
// closes it as OK with the text emptied, which removes the watermark.
#include <QDialog>
#include <QString>

class QComboBox;
class QPushButton;
class QRadioButton;

namespace mirel {

struct WatermarkChoice {
    QString text;
    QString face;
    int size = 5000; // 6000 large, 5000 standard, 4000 small
    int horizontal = 0; // 1 level, otherwise slanted at 45°
    friend bool operator==(const WatermarkChoice&, const WatermarkChoice&) = default;
};

class WatermarkDialog : public QDialog {
public:
    // The texts the text box offers, in their order.
    static const QStringList& OfferedTexts();

    explicit WatermarkDialog(const WatermarkChoice& current, QWidget* parent = nullptr);
    WatermarkChoice Value() const;

    QComboBox* TextBox() const { return text_; }
    QComboBox* FaceBox() const { return face_; }
    QComboBox* SizeBox() const { return size_; }
    QRadioButton* SlantedButton() const { return slanted_; }
    QRadioButton* LevelButton() const { return level_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* OkButton() const { return ok_; }

private:
    QComboBox* text_;
    QComboBox* face_;
    QComboBox* size_;
    QRadioButton* slanted_;
    QRadioButton* level_;
    QPushButton* delete_;
    QPushButton* ok_;
    // Held apart from the controls so that a face or size no entry shows
    // (a face not installed here, a size set by an imported document)
    // stays as it was unless the user picks another.
    QString chosenFace_;
    int chosenSize_;
    int chosenHorizontal_;
    bool deleted_ = false;
};

} // namespace mirel
