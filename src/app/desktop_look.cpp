#include "app/desktop_look.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QIcon>
#include <QStandardPaths>

namespace mirel {

bool InstallUiFont()
{
    const QString family = QString::fromUtf8(kUiFontFamily);
    if (!QFontDatabase::hasFamily(family))
        return false;
    QFont font = QApplication::font();
    // The CJK face first; the desktop's face still serves what it lacks.
    font.setFamilies({ family, font.family() });
    QApplication::setFont(font);
    return true;
}

bool ChooseIconTheme()
{
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != QLatin1String("hicolor"))
        return true;
    const QString wanted = QString::fromUtf8(kIconTheme);
    // Without a desktop Qt may look only in its resources: the XDG data
    // folders' icons are where themes are installed.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& dir : QStandardPaths::locateAll(
             QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory))
        if (!paths.contains(dir))
            paths << dir;
    QIcon::setThemeSearchPaths(paths);
    for (const QString& path : paths) {
        if (QDir(path + QLatin1Char('/') + wanted).exists(QStringLiteral("index.theme"))) {
            QIcon::setThemeName(wanted);
            return true;
        }
    }
    return false;
}

} // namespace mirel
