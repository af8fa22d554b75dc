// A running session of recovery copies, for autosave_kill_test:
//   autosave_helper FOLDER PAGES
// builds a large document (PAGES pages) named "/文档/报告.qwd", opens a
// session in FOLDER, prints "ready COPY" (the path of its copy), then
// writes its copy for ever, printing "saved" after each one (the test
// kills or stops it part way).
#include "app/autosave.h"
#include "big_document.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    // The program's name goes into its session's lock.
    QCoreApplication app(argc, argv);
    const std::unique_ptr<CMirelData> doc = mirel::bench::BigDocument(std::atoi(argv[2]));
    doc->SetPathName("/文档/报告.qwd");
    doc->SetModified(true);
    mirel::AutoSave session(argv[1]);
    if (!session.Active())
        return 1;
    std::printf("ready %s\n", session.CopyPath().c_str());
    std::fflush(stdout);
    for (;;) {
        if (!session.Write(*doc))
            return 1;
        std::printf("saved\n");
        std::fflush(stdout);
    }
}
