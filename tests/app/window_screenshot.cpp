// Writes screenshots of the main window with a document, as PNG files into
// the folder given (for the read-me and docs/screenshots):
//   main-window.png           the window with its toolbars, icons and status bar
//   main-window-maximised.png the same, maximised
//   face-list.png             the face list open (needs a real X server:
//                             run under xvfb-run, the list is a window of its own)
//   lanzhou_screenshot DOCUMENT OUTDIR
#include "app/desktop_look.h"
#include "app/main_window.h"
#include "app/qt_texts.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: lanzhou_screenshot DOCUMENT OUTDIR\n";
        return 2;
    }
    QApplication app(argc, argv);
    mirel::InstallChineseQtTexts(app);
    mirel::InstallUiFont();
    mirel::ChooseIconTheme();
    mirel::MainWindow window;
    window.setGeometry(0, 0, 1000, 680);
    window.show();
    if (!window.OpenDocumentFile(argv[1])) {
        std::cerr << "cannot open " << argv[1] << "\n";
        return 1;
    }
    window.SyncFormat();
    window.UpdateStatusBar();
    QTest::qWait(500);
    const QString out = QString::fromLocal8Bit(argv[2]);
    bool ok = window.grab().save(out + QStringLiteral("/main-window.png"));

    // The face list, open below its box: the screen holds both windows.
    window.FontBox()->showPopup();
    QTest::qWait(500);
    if (QScreen* screen = window.screen(); screen && QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QPixmap shot = screen->grabWindow(0);
        const QRect area = window.frameGeometry().united(QRect(0, 0, 1000, 680));
        ok = shot.copy(area).save(out + QStringLiteral("/face-list.png")) && ok;
    }
    window.FontBox()->hidePopup();

    // Without a window manager "maximised" is the screen's available area.
    window.showMaximized();
    window.setGeometry(window.screen()->availableGeometry());
    QTest::qWait(500);
    ok = window.grab().save(out + QStringLiteral("/main-window-maximised.png")) && ok;
    return ok ? 0 : 1;
}
