// Every seed of the archive fuzzers, run through the fuzzers' own checks in
// the ordinary suite (and so under the sanitizers): the crafted inputs of
// past faults are refused or read without harm, the real files are read
// and write back the same bytes.
#include "fuzz_checks.h"
#include "model/basic_obj.h"
#include "persist/object_clip.h"
#include "render/page_renderer.h"

#include <QGuiApplication>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <set>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The seeds read (true) or refused (false), by file name.
std::map<std::string, bool> RunSeeds(const char* corpus, bool (*check)(std::string_view))
{
    std::map<std::string, bool> read;
    for (const auto& entry : fs::directory_iterator(fs::path(MIREL_FUZZ_DIR) / "corpus" / corpus))
        read[entry.path().filename().string()] = check(ReadFile(entry.path()));
    return read;
}

} // namespace

TEST(FuzzSeeds, DocumentSeedsAreReadOrRefusedWhole)
{
    const std::map<std::string, bool> read
        = RunSeeds("archive_reader", [](std::string_view bytes) { return mirel::fuzz::CheckDocumentBytes(bytes); });
    ASSERT_GE(read.size(), 11u);
    // Refused: the reference to the replaced inline object where a run must
    // stand, and the file whose password is not given.
    const std::set<std::string> refused = { "replaced-inline-object.qwd", "password.qwd" };
    for (const auto& [name, ok] : read)
        EXPECT_EQ(ok, !refused.contains(name)) << name;
}

TEST(FuzzSeeds, FormatTextSeedsAreReadOrRefusedWhole)
{
    const std::map<std::string, bool> read = RunSeeds("format_text", mirel::fuzz::CheckFormatTextBytes);
    ASSERT_GE(read.size(), 5u);
    // Refused: the replaced inline object, a back-reference where a run must
    // stand, and a damaged list behind an older group at the end of the int
    // range (its members are moved by the group's corner first).
    const std::set<std::string> refused = { "replaced-inline-object", "back-reference", "group-offset-at-int-end" };
    for (const auto& [name, ok] : read)
        EXPECT_EQ(ok, !refused.contains(name)) << name;
}

TEST(FuzzSeeds, ObjectClipSeedsAreReadAndDrawnWithoutHarm)
{
    // Drawing text needs the font database, and so an application.
    if (!QGuiApplication::instance()) {
        static int argc = 1;
        static char name[] = "fuzz_seeds_test";
        static char* argv[] = { name, nullptr };
        static QGuiApplication* app = new QGuiApplication(argc, argv);
        (void)app;
    }
    const std::map<std::string, bool> read = RunSeeds("object_clip", [](std::string_view bytes) {
        const std::optional<mirel::ObjectList> objects = mirel::ReadObjectList(bytes);
        if (!objects)
            return false;
        std::vector<const CBasicObj*> list;
        for (const auto& obj : *objects)
            list.push_back(obj.get());
        if (!mirel::ReadObjectList(mirel::WriteObjectList(list)))
            std::abort();
        (void)mirel::RenderObjectsImage(list, 24);
        return true;
    });
    ASSERT_GE(read.size(), 5u);
    // The outline whose points lie beyond the int range is read and drawn.
    EXPECT_TRUE(read.at("outline-points-beyond-int"));
    // Seals with every part, and an older round seal without the later fields.
    for (const char* seal : { "round-seal", "round-seal-schema-2001", "square-seal" })
        EXPECT_TRUE(read.at(seal)) << seal;
}
