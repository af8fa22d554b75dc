// Saves a new document under the name given, as the user it runs as (the
// file-system tests run it as an unprivileged user):
//   save_helper FILE WORKFORM-NAME
// Prints "ok" or "failed: <message>" and exits 0 or 1.
#include "model/mirel_data.h"
#include "model/work_form.h"
#include "persist/native_file.h"

#include <cstdio>

int main(int argc, char** argv)
{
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
