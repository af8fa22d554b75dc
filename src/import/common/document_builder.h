#pragma once
// What the readers of other programs' documents build with: text, paragraph
// ends and inline objects appended to a text object (the body text of a
// work form or a table cell) through the editing operations, without undo
// and without layout; the page setup of a work form; one layout at the end.
//
// Text is gathered while its format stays the same and inserted as one
// run, so a document costs one insertion per run of uniform text. Every
// paragraph is one row until the layout at the end; its attributes are
// given when the paragraph ends.
#include "text/attributes.h"

#include <memory>
#include <string>
#include <string_view>

class CBasicObj;
class CTextObj;
class CWorkForm;

namespace mirel::import {

class TextAppender {
public:
    explicit TextAppender(CTextObj& target);
    TextAppender(const TextAppender&) = delete;
    TextAppender& operator=(const TextAppender&) = delete;

    CTextObj& Target() const { return target_; }
    // GBK text with these attributes at the end.
    void Text(std::string_view gbk, const SentenceAttributes& attrs);
    // Ends the paragraph being written, which gets `para`; a new one starts
    // (its paragraph mark carries `attrs`).
    void EndParagraph(const ParagraphAttributes& para, const SentenceAttributes& attrs);
    // An object carried inline by the text at the end.
    void Object(std::unique_ptr<CBasicObj> object, const SentenceAttributes& attrs);
    // Gives the last paragraph its attributes and puts in pending text.
    void Finish(const ParagraphAttributes& para);
    // Whether anything was appended (text, paragraphs or objects).
    bool Wrote() const { return wrote_; }

private:
    void Flush();

    CTextObj& target_;
    std::string pending_;
    SentenceAttributes pendingAttrs_;
    bool wrote_ = false;
};

// The page of a work form, in document units: size and margins. Margins
// that would leave less than 1 mm are not taken (the work form's rule).
struct PageSetup {
    int width = 0, height = 0; // 0: keep the work form's
    int left = -1, top = -1, right = -1, bottom = -1; // -1: keep
};
void ApplyPageSetup(CWorkForm& wf, const PageSetup& page);

// The first text column of the work form's body text (null without one).
CTextObj* BodyStart(CWorkForm& wf);

// Lays out everything the import left waiting, once.
void LayOutImported(CWorkForm& wf);

} // namespace mirel::import
