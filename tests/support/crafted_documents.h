#pragma once
// Documents and clipboard data as a hostile or merely different writer
// could make them, built byte by byte: objects shared between two places,
// attribute records named again by index, and the inline-object records
// that once made the reader touch freed memory. The fuzz seed writer
// (fuzz/write_seeds.cpp) stores the same bytes under fuzz/corpus.
#include "support/bytes.h"

#include <string>

namespace mirel::test {

// Table indices a document built by DocumentAround takes before the page's
// text column: 1 CWorkForm, 2 the work form, 3 CTablePage, 4 the page,
// 5 CTextObj, 6 the column, 7 CTextRow, 8 its first row. The row's
// sentences follow.
inline constexpr uint16_t kFirstFreeIndex = 9;

// A whole document, version 2005, one work form with one page whose text
// column holds the rows `rows` (their count and references), followed by
// the page's object lists `objects` (count above text, references, count
// below text, references).
inline std::string DocumentWithColumn(const std::string& rows, const std::string& objects)
{
    Bytes b;
    b.u16(1).str("crafted").u16(2005).u16(134).i32(1).str("").i32(0).str("");
    b.u16(1).newClass(2005, "CWorkForm");
    b.u16(1).newClass(2002, "CTablePage").rect(0, 0, 0, 0).i32(0).i32(0);
    // The text column: base record, no fill, its rows.
    b.u16(1).newClass(2000, "CTextObj").rect(200, 200, 1900, 2770).i32(0).i32(0).i32(1);
    b.raw(rows);
    b.u16(0); // the column's attribute list
    b.raw(objects);
    // The work form's own fields (schema 2005).
    b.i32(0).str("crafted").u16(0).i32(2100).i32(2970).i32(0).i32(200).i32(200).i32(200).i32(200);
    b.u32(0xFFFFFF).i32(0).i32(100).u16(0).u16(0);
    for (int i = 0; i < 7; ++i)
        b.i32(0);
    b.i32(1).i32(0).i32(0).i32(0).i32(0).i32(0); // columns
    b.str("").str("").str("").u16(0).u32(0).i32(0).i32(0).i32(0).i32(0);
    b.u16(0); // no information records
    return b.str();
}

// The same with one row of `sentenceCount` sentences given by `sentences`
// (their raw references).
inline std::string DocumentAround(uint16_t sentenceCount, const std::string& sentences, const std::string& objects)
{
    const std::string rows
        = Bytes().u16(1).newClass(2000, "CTextRow").rect(0, 0, 1700, 50).u16(0).u16(sentenceCount).raw(sentences);
    return DocumentWithColumn(rows, objects);
}

// A sentence holding the placeholder of an inline object with the given
// attribute list (count, then references).
inline std::string SentenceWithAttributes(
    const std::string& list, bool newClass, std::string_view text = std::string_view("\x16\0", 2))
{
    Bytes b;
    if (newClass)
        b.newClass(2000, "CSentence");
    else
        b.u16(0x8000 | kFirstFreeIndex);
    b.rect(0, 0, 100, 50).raw(list).str(text);
    return b.str();
}

// Two inline-object attributes (code 29) in one run's list: the second
// object replaces the first. Indices: 9 CSentence, 10 the sentence,
// 11 CAttrib_FollowObj, 12 the first attribute, 13 CBasicObj, 14 the first
// inline object, 15 the second attribute, 16 the second inline object.
inline constexpr uint16_t kReplacedInlineObject = 14;
inline std::string TwoInlineObjectsSentence()
{
    Bytes list;
    list.u16(2);
    list.newClass(2000, "CAttrib_FollowObj").u16(29).newClass(2000, "CBasicObj").rect(1, 1, 2, 2).i32(0).i32(0);
    list.u16(0x8000 | 11).u16(29).u16(0x8000 | 13).rect(3, 3, 4, 4).i32(0).i32(0);
    return SentenceWithAttributes(list.str(), true);
}

// The crafted document: a run with two inline objects, then a reference
// back to the replaced first one where a sentence is expected. Reading it
// once called a virtual function of the freed object.
inline std::string ReplacedInlineObjectDocument()
{
    const std::string sentences = TwoInlineObjectsSentence() + Bytes().u16(kReplacedInlineObject).str();
    return DocumentAround(2, sentences, Bytes().u16(0).u16(0).str());
}

// The same run, and the replaced object named again in the page's object
// list, where an object of its class may stand.
inline std::string ReplacedInlineObjectInListDocument()
{
    return DocumentAround(1, TwoInlineObjectsSentence(), Bytes().u16(1).u16(kReplacedInlineObject).u16(0).str());
}

// The same bytes as "Mirel FormatText": a row array of one row.
inline std::string ReplacedInlineObjectFormatText()
{
    // Indices: 1 CTextRow, 2 the row, then the sentence from 3 (as 9 above,
    // shifted by 6): the replaced object is 8.
    Bytes list;
    list.u16(2);
    list.newClass(2000, "CAttrib_FollowObj").u16(29).newClass(2000, "CBasicObj").rect(1, 1, 2, 2).i32(0).i32(0);
    list.u16(0x8000 | 5).u16(29).u16(0x8000 | 7).rect(3, 3, 4, 4).i32(0).i32(0);
    Bytes b;
    b.u16(1).newClass(2000, "CTextRow").rect(0, 0, 1700, 50).u16(0).u16(2);
    b.newClass(2000, "CSentence").rect(0, 0, 100, 50).raw(list.str()).str(std::string_view("\x16\0", 2));
    b.u16(8); // the replaced object, where a sentence is expected
    return b.str();
}

// A text box carried by a run as its inline object and named again by index
// in the page's list above the text: the second place holds its index.
// Indices: 9 CSentence, 10 the run, 11 CAttrib_FollowObj, 12 the attribute,
// 13 the box (its class is 5), 14 its row, 15 its sentence.
inline constexpr uint16_t kSharedBox = 13;
inline std::string BoxSharedWithAListDocument()
{
    Bytes list;
    list.u16(1).newClass(2000, "CAttrib_FollowObj").u16(29);
    list.u16(0x8000 | 5).rect(0, 0, 600, 300).i32(0).i32(0).i32(1); // the box, no fill
    list.u16(1).u16(0x8000 | 7).rect(0, 0, 600, 50).u16(0).u16(1);
    list.u16(0x8000 | kFirstFreeIndex).rect(0, 0, 100, 50).u16(0).str(std::string_view("a\0b\0", 4));
    list.u16(0); // the box's attribute list
    return DocumentAround(1, SentenceWithAttributes(list.str(), true), Bytes().u16(1).u16(kSharedBox).u16(0).str());
}

// Two runs; the second one's attribute list names the first one's bold
// record (index 12) again instead of storing its own.
// Indices: 9 CSentence, 10 the first run, 11 CAttrib_Int, 12 its record.
inline std::string SharedAttributeRecordDocument()
{
    Bytes first;
    first.u16(1).newClass(2000, "CAttrib_Int").u16(4).i32(700);
    Bytes second;
    second.u16(1).u16(12);
    const std::string sentences = SentenceWithAttributes(first.str(), true, std::string_view("a\0", 2))
        + SentenceWithAttributes(second.str(), false, std::string_view("b\0", 2));
    return DocumentAround(2, sentences, Bytes().u16(0).u16(0).str());
}

} // namespace mirel::test
