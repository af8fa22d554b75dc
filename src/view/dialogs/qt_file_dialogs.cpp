/*
 * Wraps Qt's file dialogs for the FileDialogs interface and translates '|'-separated component
 * filters into Qt's name-filter syntax. Each ask returns no value when the user cancels.
 */
#include "view/dialogs/qt_file_dialogs.h"

#include <QFileDialog>
#include <QStringList>

namespace mirel {

QString QtNameFilters(std::string_view filter)
{
    const QStringList parts = QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size())).split('|');
    QStringList filters;
    // Parts come in description/pattern pairs. An odd part left over at the end is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // An empty description ends the list. Example: "位图(*.bmp)|*.bmp||" splits into four parts
        // and yields only one filter.
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        // Qt separates patterns with spaces, so "*.jpg;*.jpeg" becomes "*.jpg *.jpeg".
        patterns.replace(';', ' ');
        filters << parts[i] + " (" + patterns + ")";
    }
    return filters.join(";;");
}

std::optional<std::string> QtFileDialogs::AskOpenFileName(std::string_view filter)
{
    const QString name = QFileDialog::getOpenFileName(parent_, {}, {}, QtNameFilters(filter));
    // getOpenFileName returns an empty string on cancel.
    if (name.isEmpty())
        return std::nullopt;
    return name.toStdString();
}

std::optional<std::string> QtFileDialogs::AskSaveFileName(std::string_view filter, std::string_view defaultExtensions)
{
    QFileDialog dialog(parent_, {}, {}, QtNameFilters(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Only the first extension becomes Qt's default suffix. Example: "abc|def" gives "abc". The
    // whole list still goes to WithDefaultExtension.
    const std::string_view first = defaultExtensions.substr(0, defaultExtensions.find('|'));
    dialog.setDefaultSuffix(QString::fromUtf8(first.data(), static_cast<qsizetype>(first.size())));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return WithDefaultExtension(dialog.selectedFiles().front().toStdString(), defaultExtensions);
}

} // namespace mirel
