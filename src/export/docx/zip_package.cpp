/*
 * Collects named parts in memory. Finish writes them into a zip held in a libzip buffer source,
 * then reads the finished archive back into a string. Each part is deflated at level 1 or stored.
 * Finish reads parts_ in place, so they must not change while it runs. Adding a name twice leaves
 * the later part in the archive.
 */
#include "export/docx/zip_package.h"

#include <memory>
#include <zip.h>

namespace mirel::docx {

void ZipPackage::Add(std::string name, std::string bytes, bool compress)
{
    parts_.push_back(Part { std::move(name), std::move(bytes), compress });
}

bool ZipPackage::Has(std::string_view name) const
{
    for (const Part& p : parts_)
        if (p.name == name)
            return true;
    return false;
}

namespace {

std::string ErrorText(zip_error_t* e)
{
    const char* s = zip_error_strerror(e);
    return s ? std::string(s) : std::string("zip error");
}

struct SourceDeleter {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};

} // namespace

std::string ZipPackage::Finish(std::string* error) const
{
    // Every failure returns an empty string and, when error is given, puts the reason there.
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return std::string();
    };
    zip_error_t ze;
    zip_error_init(&ze);
    std::unique_ptr<zip_source_t, SourceDeleter> buffer(zip_source_buffer_create(nullptr, 0, 0, &ze));
    if (!buffer) {
        const std::string why = ErrorText(&ze);
        zip_error_fini(&ze);
        return fail(why);
    }
    zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &ze);
    if (!archive) {
        const std::string why = ErrorText(&ze);
        zip_error_fini(&ze);
        return fail(why);
    }
    zip_error_fini(&ze);
    zip_source_keep(buffer.get()); // the archive's close must leave the bytes to us
    for (const Part& p : parts_) {
        // The parts outlive the archive, so libzip reads them in place.
        zip_source_t* src = zip_source_buffer(archive, p.bytes.data(), p.bytes.size(), 0);
        if (!src) {
            const std::string why = zip_strerror(archive);
            zip_discard(archive);
            return fail(why);
        }
        const zip_int64_t index = zip_file_add(archive, p.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            const std::string why = zip_strerror(archive);
            // A source that zip_file_add refused still belongs to the caller, so it is freed here.
            zip_source_free(src);
            zip_discard(archive);
            return fail(why);
        }
        zip_set_file_compression(
            archive, static_cast<zip_uint64_t>(index), p.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, p.compress ? 1 : 0);
    }
    // The parts are read and compressed at zip_close; only after it does the buffer hold the
    // archive.
    if (zip_close(archive) < 0) {
        const std::string why = zip_strerror(archive);
        zip_discard(archive);
        return fail(why);
    }
    zip_stat_t st;
    zip_stat_init(&st);
    // The bytes are read back from the kept buffer: first its size from stat, then one read of
    // exactly that many bytes.
    if (zip_source_stat(buffer.get(), &st) < 0 || !(st.valid & ZIP_STAT_SIZE))
        return fail("zip: no size");
    if (zip_source_open(buffer.get()) < 0)
        return fail("zip: cannot read back");
    std::string out(static_cast<size_t>(st.size), '\0');
    const zip_int64_t n = zip_source_read(buffer.get(), out.data(), st.size);
    zip_source_close(buffer.get());
    if (n < 0 || static_cast<zip_uint64_t>(n) != st.size)
        return fail("zip: short read");
    return out;
}

} // namespace mirel::docx
