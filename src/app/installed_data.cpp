/*
 * Finds data folders relative to the running program's folder; TemplateFolder and HelpPage both
 * resolve through InstalledDataFolder, and HelpPage also requires its page file to exist.
 */
#include "app/installed_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace mirel {

QString InstalledDataFolder(const QString& programFolder, const QString& name)
{
    const QDir program(programFolder);
    // The installed layout is tried first, so it wins when both exist.
    for (const QString& relative :
        { QStringLiteral("../share/lanzhou/"), QStringLiteral("share/lanzhou/") }) {
        // cleanPath folds the "../" so the returned path is plain.
        const QString folder = QDir::cleanPath(program.absoluteFilePath(relative + name));
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return {};
}

QString TemplateFolder()
{
    return InstalledDataFolder(QCoreApplication::applicationDirPath(), QStringLiteral("模板"));
}

QString HelpPage()
{
    const QString folder = InstalledDataFolder(QCoreApplication::applicationDirPath(), QStringLiteral("help"));
    if (folder.isEmpty())
        return {};
    const QString page = folder + QStringLiteral("/常见问题.html");
    return QFileInfo::exists(page) ? page : QString();
}

} // namespace mirel
