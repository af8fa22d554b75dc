#pragma once
// Plays a metafile onto a drawing surface, stretched over a box: enhanced
// metafiles (EMF) and Windows metafiles (WMF, with or without the 22-byte
// placeable header). The records are read as hostile data: every record is
// checked against the bytes left, point counts against the record size,
// object indices against the table; records, objects and saved states are
// bounded. Records this player does not know are skipped.

#include "surface/box.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mirel {

class Surface;

enum class MetafileKind { None, Enhanced, Windows };

// What the bytes hold: an EMF (header record with the " EMF" signature), a
// WMF (type 1 or 2 header, optionally behind a placeable header) or neither.
MetafileKind DetectMetafile(std::string_view bytes);

struct MetafilePlayStats {
    std::size_t records = 0; // records played or skipped
    std::size_t skipped = 0; // unknown or malformed records passed over
    std::size_t emfPlusRecords = 0; // EMF+ records walked (drawn only without EMF ones)
    bool stopped = false; // a bound was reached or a record ran past the data
    // The picture cost more than one playing may (records, drawing work or
    // decoded pixels): the playing stopped there and the note was drawn.
    bool overBudget = false;
    std::uint64_t work = 0; // drawing work spent (see kMetafileWorkBudget)
    std::uint64_t decodedPixels = 0; // pixels of the bitmaps decoded
};

// Ceilings for one playing.
inline constexpr std::size_t kMaxMetafileRecords = 500'000;
inline constexpr std::size_t kMaxMetafileObjects = 65'535;
inline constexpr int kMaxMetafileSaveDepth = 256;

// What one playing may cost, so that no picture holds the window. The
// drawing work counts the device pixels each figure covers (its box cut
// to the picture's; an outline its edge times the pen) plus a fixed cost
// for every figure, text and bitmap drawn and every EMF+ record.
inline constexpr std::uint64_t kMetafileFigureCost = 8'192;
inline constexpr std::uint64_t kMetafileWorkBudget = std::uint64_t(1) << 29;
// Pixels the bitmaps of one playing may decode together. Each bitmap is
// decoded at the size it is shown at (at most its own), so this is many
// screens full.
inline constexpr std::uint64_t kMetafileDecodeBudget = 64'000'000;

// Records played by every playing of this process so far (a test hook: a
// picture drawn from its kept bitmap plays none).
std::uint64_t MetafileRecordsPlayed();

// Draws the metafile so that its frame fills `dest` (logical units of the
// surface). The surface's state is saved and given back. A picture that
// goes over the budget stops and is framed with a note saying so. False
// when the bytes are no metafile.
bool PlayMetafile(Surface& dc, std::string_view bytes, const Box& dest, MetafilePlayStats* stats = nullptr);

// The frame of an enhanced metafile's header in 0.01 mm (width, height);
// false when the bytes are no enhanced metafile or the frame is empty.
bool MetafileFrameSize(std::string_view emf, int& width, int& height);

// An enhanced metafile that carries a Windows metafile (its records from
// the metafile header on) in the public comment made for that purpose, with
// a header whose frame is the placeable header's box (`placeable`: its 22
// bytes, or empty) or else the metafile's window. Empty when `wmf` is no
// Windows metafile.
std::string WrapWindowsMetafile(std::string_view wmf, std::string_view placeable = {});

} // namespace mirel
