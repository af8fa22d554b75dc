// Formatted text pasted from the clipboard ("Mirel FormatText"): any bytes
// are read or refused whole, and what is read writes back.
// Seeds: fuzz/corpus/format_text; dictionary: fuzz/archive.dict.
#include "fuzz_checks.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mirel::fuzz::CheckFormatTextBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
