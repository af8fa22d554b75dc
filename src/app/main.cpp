// lanzhou: the word processor. With --new, --convert-to or --dump it works
// headless; otherwise it opens the main window with the files named.
#include "app/command_line.h"
#include "app/desktop_look.h"
#include "app/main_window.h"
#include "app/qt_texts.h"
#include "import/rtf/rtf_import.h"
#include "persist/file_dialogs.h"
#include "persist/save_temporaries.h"
#include "platform/prompt.h"
#include "view/dialogs/qt_file_dialogs.h"
#include "view/dialogs/qt_progress.h"
#include "view/dialogs/qt_prompt.h"

#include <QApplication>
#include <QGuiApplication>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

int RunWindow(int argc, char** argv, const mirel::CommandLine& cmd)
{
    mirel::SpeakChineseWithoutALanguage();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lanzhou"));
    mirel::InstallQtTexts(app, QLocale::system());
    mirel::InstallUiFont();
    mirel::ChooseIconTheme();
    QGuiApplication::setDesktopFileName(QStringLiteral("lanzhou"));
    mirel::MainWindow window;
    mirel::QtPrompt prompt(&window);
    mirel::ScopedPrompt promptScope(prompt);
    // Downloads, long reads and exports show their progress and can be stopped.
    mirel::QtProgress progress(&window);
    mirel::ScopedProgress progressScope(progress);
    mirel::QtFileDialogs dialogs(&window);
    mirel::FileDialogs* previousDialogs = mirel::SetCurrentFileDialogs(&dialogs);
    window.show();
    // Work a crash left behind comes first; then the files named, in
    // order, so that the last one stays open.
    const bool restored = window.OfferRecovery();
    if (!restored)
        for (const std::string& file : cmd.files)
            window.OpenDocumentFile(file);
    // LANZHOU_AUTOSAVE_SECONDS overrides the interval of the settings.
    int seconds = 0;
    if (const char* text = std::getenv("LANZHOU_AUTOSAVE_SECONDS"))
        std::from_chars(text, text + std::strlen(text), seconds);
    window.StartAutoSave(seconds);
    window.Control()->setFocus();
    const int code = app.exec();
    mirel::SetCurrentFileDialogs(previousDialogs);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    // Readers of other formats (import/rtf/, import/xml/) plug in here,
    // before anything opens a file, through the open dispatch's hooks
    // (SetRtfImporter, SetXmlImporter in persist/document_source.h); the
    // window and the converter then open those files like any other.
    mirel::rtf::InstallRtfImporter();
    std::vector<std::string> args(argv + 1, argv + argc);
    const mirel::CommandLine cmd = mirel::ParseCommandLine(args);
    // What an earlier run that was killed left behind: private folders of
    // downloads and conversions, temporaries of saves beside our files.
    mirel::SweepAtStart(cmd.files);
    if (cmd.action == mirel::CommandLine::Action::Window)
        return RunWindow(argc, argv, cmd);
    // Headless work still needs QtGui for fonts and images: use the
    // offscreen platform unless one was chosen.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    return mirel::RunHeadless(cmd);
}
