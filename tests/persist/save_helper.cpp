// Saves documents as whichever user runs it:
//   save_helper FILE WORKFORM-NAME
//       saves a new document with that work-form name; prints "ok" or
//       "failed: <message>" and exits 0 or 1 (save_file_test runs it as an
//       unprivileged user);
//   save_helper --loop FILE EXPECT-DIR PAGES
//       builds two large documents (work forms "A" and "B", PAGES pages),
//       writes their bytes to EXPECT-DIR/A.qwd and B.qwd (unless there),
//       prints "ready",
//       then saves them to FILE by turns for ever, printing "saved MS" after
//       each save (save_kill_test kills it part way).
#include "big_document.h"
#include "model/mirel_data.h"
#include "model/work_form.h"
#include "persist/native_file.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

int Loop(const std::string& file, const std::string& expectDir, int pages)
{
    std::unique_ptr<CMirelData> docs[2] = { mirel::bench::BigDocument(pages), mirel::bench::BigDocument(pages) };
    docs[0]->GetWorkForm(0)->name = "A";
    docs[1]->GetWorkForm(0)->name = "B";
    for (int i = 0; i < 2; ++i) {
        docs[i]->SetModified(false);
        const std::string expected = expectDir + "/" + docs[i]->GetWorkForm(0)->name + ".qwd";
        if (!std::filesystem::exists(expected)
            && !mirel::WriteFileAtomically(expected, mirel::NativeBytes(*docs[i])).ok())
            return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (int round = 0;; ++round) {
        const auto start = std::chrono::steady_clock::now();
        if (!mirel::SaveNativeFile(file, *docs[round % 2]).ok())
            return 1;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        std::printf("saved %lld\n", static_cast<long long>(ms.count()));
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--loop")
        return Loop(argv[2], argv[3], std::atoi(argv[4]));
    if (argc != 3)
        return 2;
    CMirelData doc;
    doc.GetWorkForm(0)->name = argv[2];
    const mirel::FileOutcome out = mirel::SaveNativeFile(argv[1], doc);
    if (out.ok()) {
        std::printf("ok\n");
        return 0;
    }
    std::printf("failed: %s\n", out.message.c_str());
    return 1;
}
