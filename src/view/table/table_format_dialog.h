#pragma once
// "表格外观格式": the list of the 36 appearance formats with a preview of
// the selected one (view/dialogs/table_format_list.h).
#include "view/dialogs/table_format_list.h"

#include <QDialog>

namespace mirel {

class TableFormatDialog : public QDialog {
public:
    TableFormatDialog(int current, QWidget* parent = nullptr);
    int Format() const;

private:
    TableFormatList* formats_;
};

} // namespace mirel
