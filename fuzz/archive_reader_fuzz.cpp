// Native documents from outside: any bytes are either read or refused, and
// a document that was read writes bytes that read back to the same bytes.
// Seeds: fuzz/corpus/archive_reader; dictionary: fuzz/archive.dict.
#include "fuzz_checks.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mirel::fuzz::CheckDocumentBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
