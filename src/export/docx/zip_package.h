#pragma once
// A zip archive built in memory through libzip: the container of a .docx
// package. Parts are added by name with their bytes; Finish hands back the
// whole archive, which the caller writes through the atomic save.
#include <string>
#include <string_view>
#include <vector>

namespace mirel::docx {

class ZipPackage {
public:
    // `compress` deflates the part; pictures that are compressed already
    // (PNG, JPEG) are stored as they are.
    void Add(std::string name, std::string bytes, bool compress = true);
    bool Has(std::string_view name) const;
    // The archive's bytes, or empty with a reason in *error.
    std::string Finish(std::string* error) const;

private:
    struct Part {
        std::string name;
        std::string bytes;
        bool compress = true;
    };
    std::vector<Part> parts_;
};

} // namespace mirel::docx
