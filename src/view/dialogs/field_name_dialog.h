#pragma once
// The dialog that names a text object or a table cell after a field of the
// work form's record database: the work form's field names in an editable
// list, the object's current name chosen.
#include <QDialog>
#include <QStringList>

class QComboBox;

namespace mirel {

class FieldNameDialog : public QDialog {
public:
    FieldNameDialog(const QStringList& fieldNames, const QString& current, QWidget* parent = nullptr);

    QComboBox* NameBox() const { return names_; }
    QString Name() const;

private:
    QComboBox* names_ = nullptr;
};

// The field names of a "|"-separated list, in order, empty entries left out.
QStringList SplitFieldNames(const std::string& list);

} // namespace mirel
