// The RTF fuzzer's seeds read through the reader in an ordinary build: each
// opens, and the constructs it was written for arrive.
#include "rtf_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace mirel::test {
namespace {

std::string Seed(const char* name)
{
    std::ifstream in(std::filesystem::path(MIREL_SOURCE_DIR) / "fuzz/corpus/rtf_reader" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RtfFuzzSeeds, EverySeedOpens)
{
    int seeds = 0;
    for (const auto& entry :
        std::filesystem::directory_iterator(std::filesystem::path(MIREL_SOURCE_DIR) / "fuzz/corpus/rtf_reader")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string rtf((std::istreambuf_iterator<char>(in)), {});
        const Imported imported = ImportRtf(rtf);
        EXPECT_TRUE(imported.result.outcome.ok()) << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 9);
}

TEST(RtfFuzzSeeds, CoverTheirConstructs)
{
    EXPECT_EQ(ImportRtf(Seed("tables.rtf")).Tables().size(), 1u);
    EXPECT_EQ(ImportRtf(Seed("pictures.rtf")).Pictures(), 3); // PNG, bitmap, JPEG; the metafiles are stubs
    EXPECT_EQ(ImportRtf(Seed("shapes.rtf")).Pictures(), 3);
    EXPECT_NE(ImportRtf(Seed("destinations.rtf")).PlainText().find("1.\t2.\tx"), std::string::npos);
}

} // namespace
} // namespace mirel::test
