#include "seal_seeds.h"

#include "graphics/seals.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "persist/object_clip.h"
#include "platform/gbk.h"
#include "seal_notice.h"

#include <cstring>

namespace mirel::test {

namespace {

// A round seal with every part: both lines, both straight texts, every
// password and a name.
std::unique_ptr<CSeal> FullSeal()
{
    auto seal = MakeOfficeSeal(100, 100);
    seal->SetLowerText(nullptr, Utf8ToGbk("第一号").text);
    seal->SetBottomText(nullptr, 2, Utf8ToGbk("合同专用").text);
    seal->SetEditPassword("edit");
    seal->SetPassword("copy");
    seal->SetName("seal1");
    seal->SetMarkNumber(123456789);
    return seal;
}

} // namespace

std::map<std::string, std::string> SealDocumentSeeds()
{
    auto notice = MakeSealNotice();
    // Fixed marks, so that the seeds come out the same every time.
    for (const auto& obj : notice->GetWorkForm(0)->GetPage(0)->Objects()) {
        if (auto* round = DynamicCast<CSeal>(obj.get()))
            round->SetMarkNumber(123456789);
        if (auto* square = DynamicCast<CRectSeal>(obj.get()))
            square->SetMarkNumber(987654321);
    }
    return { { "seal-notice.qwd", NativeBytes(*notice) } };
}

std::map<std::string, std::string> SealClipSeeds()
{
    const auto round = FullSeal();
    auto square = CRectSeal::MakeNew(0, 0);
    square->SetPassword("pw");
    square->SetMarkNumber(987654321);
    // The same seal as a schema-2001 record: no second text, name or copy
    // password (a null reference and two empty strings fewer at its end).
    auto older = FullSeal();
    older->SetBottomText(nullptr, 2, "");
    older->SetName("");
    older->SetPassword("");
    std::string old = WriteObjectList({ older.get() });
    const size_t at = old.find("CSeal");
    if (at != std::string::npos) {
        const uint16_t schema = 2001;
        std::memcpy(&old[at - 4], &schema, 2);
        old.resize(old.size() - 4);
    }
    return { { "round-seal", WriteObjectList({ round.get() }) }, { "square-seal", WriteObjectList({ square.get() }) },
        { "round-seal-schema-2001", old } };
}

} // namespace mirel::test
