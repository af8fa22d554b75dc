// Writes a picture of the seal dialog, widened to both halves, for a look
// by hand:   seal_dialog_shot OUT.png
#include "graphics/seals.h"
#include "platform/gbk.h"
#include "view/dialogs/seal_dialog.h"

#include <QApplication>
#include <QPushButton>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: seal_dialog_shot OUT.png\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto seal = CSeal::MakeNew(0, 0);
    seal->SetBottomText(nullptr, 1, mirel::Utf8ToGbk("合同专用章").text);
    mirel::SealDialog dialog(*seal, nullptr);
    dialog.MoreButton()->click();
    dialog.show();
    app.processEvents();
    if (!dialog.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::cerr << argv[1] << ": not written\n";
        return 1;
    }
    return 0;
}
