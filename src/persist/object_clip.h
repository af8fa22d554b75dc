#pragma once
// Objects, pages and work forms as they travel on the clipboard: archive
// streams in the document file's own format. "Mirel Object" holds one
// object list (the selection, the current object first), "TablePage" one
// reference to a page, "Mirel WorkForm" one reference to a work form.
//
// Reading takes bytes from other programs: it is bounded by the archive's
// checks and by the limits below, and a stream that is damaged anywhere, or
// that holds something other than what its format promises, is refused
// whole (nothing half read is handed out).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CBasicObj;
class CTablePage;
class CWorkForm;

namespace mirel {

inline constexpr char kObjectMime[] = "application/x-mirel-object";
inline constexpr char kTablePageMime[] = "application/x-mirel-tablepage";
inline constexpr char kWorkFormMime[] = "application/x-mirel-workform";

// No more than this is taken from the clipboard.
inline constexpr size_t kMaxClipBytes = 64u * 1024 * 1024;
// Objects in one "Mirel Object" list.
inline constexpr uint32_t kMaxClipObjects = 100000;

using ObjectList = std::vector<std::unique_ptr<CBasicObj>>;

std::string WriteObjectList(const std::vector<const CBasicObj*>& objects);
// The free-standing objects of the list; nothing when the bytes are not a
// readable list, or a listed entry is empty, a page, a text column or a
// header or footer.
std::optional<ObjectList> ReadObjectList(std::string_view bytes);

std::string WritePageRecord(const CTablePage& page);
std::unique_ptr<CTablePage> ReadPageRecord(std::string_view bytes);

std::string WriteWorkFormRecord(const CWorkForm& workForm);
std::unique_ptr<CWorkForm> ReadWorkFormRecord(std::string_view bytes);

} // namespace mirel
