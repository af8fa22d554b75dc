#pragma once
// Round and square seals: the red stamps of official documents.
//
// A round seal is made of parts of its own, each an object placed relative
// to the seal's top-left corner: the ring (an ellipse), the star, a line of
// turned characters along the top, one along the bottom, and up to two
// straight texts across the lower part. A square seal is a text box with a
// double red border. Both carry an anti-counterfeit mark (a random number
// drawn when the seal is made) and passwords. The passwords are kept as the
// file stores them, in plain text: they are a lock against casual editing
// and copying, never encryption.

#include "graphics/draw_rect.h"
#include "graphics/groups.h"
#include "text/text_frame.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace mirel {

inline constexpr uint32_t kSealRed = 255;
// What a file may hold: characters per line, bytes of a password or name.
inline constexpr size_t kMaxSealLineChars = 256;
inline constexpr size_t kMaxSealStringBytes = 1024;

// Where a line of characters stands on its circle.
enum class CirclePlace { Top = 0, Bottom = 1, Left = 2, Right = 3 };

// Places and turns a line of characters along a circle around (cx, cy):
// angles in tenths of a degree clockwise from the x axis (2700 is up), the
// line centred on its place, `step` between neighbours; each character's
// centre goes to the circle and its angle turns its feet towards the centre
// (top) or its head (bottom), upright at the middle of the line.
void ArrangeOnCircle(const std::vector<CRotateChar*>& chars, int cx, int cy, int radius, int step, CirclePlace place);

// A new seal's anti-counterfeit mark: pseudo-random, seeded from the clock.
int32_t DrawSealMark();

} // namespace mirel

class CSeal : public CBasicObj {
    MIREL_DECLARE_CLASS(CSeal)
public:
    enum Line { Upper = 0, Lower = 1 };

    CSeal(); // empty: no parts, the radii and steps at 150 and 200
    ~CSeal() override;
    // A new round seal of 390 x 390 at (x, y): the red ring, the star, the
    // upper text "你的公司名称" and a fresh mark.
    static std::unique_ptr<CSeal> MakeNew(int x, int y);

    void Serialize(mirel::Archive& ar) override;
    // Every part comes along (undo snapshots restore a seal this way).
    void CopyFrom(const CBasicObj& other) override;
    void ForEachInner(const std::function<void(CBasicObj&)>& fn) override;
    void Draw(ViewContext& view, Surface& dc) const override;
    // The seal's rectangle widened to what its parts reach: half the ring's
    // line, characters standing out of the ring.
    Rect GetBoundRect() const override;

    // --- parts ---
    CDrawRect* Ring() const { return ring_.get(); }
    CDrawRect* Star() const { return star_.get(); }
    std::vector<CRotateChar*> Chars(Line line) const;
    CTextFrame* BottomText(int which) const; // 1 or 2
    int Radius(Line line) const { return radius_[line]; }
    int Step(Line line) const { return step_[line]; }
    void SetRadius(ViewContext* view, Line line, int radius);
    void SetStep(ViewContext* view, Line line, int step);

    // The line's text (GBK) rebuilt as one red character each, with the
    // line's font, then arranged.
    void SetLineText(ViewContext* view, Line line, const std::string& gbk);
    std::string LineText(Line line) const;
    void SetUpperText(ViewContext* view, const std::string& gbk) { SetLineText(view, Upper, gbk); }
    void SetLowerText(ViewContext* view, const std::string& gbk) { SetLineText(view, Lower, gbk); }
    // Places the line's characters on their circle again.
    void Arrange(Line line);

    // Font of a whole line: each setter applies to every character and
    // arranges the line again; getters answer from the first character
    // (400, 0, 0, -9, "宋体", 100 for an empty line).
    void SetLineWeight(ViewContext* view, Line line, int weight);
    void SetLineItalic(ViewContext* view, Line line, int italic);
    void SetLineColor(ViewContext* view, Line line, uint32_t color);
    void SetLineSize(ViewContext* view, Line line, int sizeCode);
    void SetLineFace(ViewContext* view, Line line, const std::string& gbk);
    void SetLineScale(ViewContext* view, Line line, int percent);
    int LineWeight(Line line) const;
    int LineItalic(Line line) const;
    uint32_t LineColor(Line line) const;
    int LineSize(Line line) const;
    std::string LineFace(Line line) const;
    int LineScale(Line line) const;

    // A straight text: a non-empty one makes its box when missing (full
    // width, the lowest 13 mm) and replaces its text, centred and red; an
    // empty one removes the box.
    void SetBottomText(ViewContext* view, int which, const std::string& gbk);
    std::string BottomTextOf(int which) const; // GBK, paragraphs joined
    // The box's top (the dialog's position); elongated: 80 % wide characters.
    void SetBottomTop(ViewContext* view, int which, int top);
    void SetBottomElongated(ViewContext* view, int which, bool on);
    void SetBottomFont(ViewContext* view, int which, const std::string& faceGbk, int sizeCode, int weight);

    // --- ring and star ---
    // The ring's radius is half the seal's width: the seal, ring and star
    // keep their centre's place relative to the corner and the lines follow.
    int RingRadius() const;
    void SetRingRadius(ViewContext* view, int radius);
    int RingLineStyle() const;
    void SetRingLineStyle(ViewContext* view, int style);
    // Half the star's width; 150 when there is no star.
    int StarRadius() const;
    void SetStarRadius(ViewContext* view, int radius);
    bool HasStar() const { return star_ != nullptr; }
    void ShowStar(ViewContext* view, bool on);
    // The seal colour: the ring, the star, both lines and the straight texts.
    uint32_t SealColor() const;
    void SetSealColor(ViewContext* view, uint32_t color);

    // --- marks, passwords and name ---
    int32_t MarkNumber() const { return markNumber_; }
    void SetMarkNumber(int32_t mark) { markNumber_ = mark; }
    const std::string& EditPassword() const { return editPassword_; }
    void SetEditPassword(const std::string& gbk) { editPassword_ = gbk; }
    // The copy password.
    void SetPassword(const std::string& gbk) override { copyPassword_ = gbk; }
    std::string GetPassword() const override { return copyPassword_; }
    std::string GetName() const override { return name_; }
    void SetName(const std::string& name) override { name_ = name; }

    // The parts and the lines follow a new size.
    using CBasicObj::SetRect;
    void SetRect(int l, int t, int r, int b) override;
    // "编辑印章...", "设置印章密码..." and the properties.
    void AppendContextMenu(std::vector<mirel::MenuEntry>& menu, bool borderHit) const override;

private:
    void AdoptPart(CBasicObj* part);
    void Touch(ViewContext* view);
    void FitParts(int oldWidth, int oldHeight);
    // Applies fn to every character of a line, arranges the line again
    // (when its characters changed size) and shows the change.
    template <class Fn> void ForLine(ViewContext* view, Line line, bool arrange, Fn&& fn)
    {
        for (auto& c : chars_[line])
            fn(*c);
        if (arrange)
            Arrange(line);
        Touch(view);
    }
    std::vector<std::unique_ptr<CRotateChar>>& LineOf(Line line) { return chars_[line]; }

    std::unique_ptr<CDrawRect> ring_;
    std::unique_ptr<CDrawRect> star_;
    std::array<std::vector<std::unique_ptr<CRotateChar>>, 2> chars_;
    std::array<int32_t, 2> radius_ { 150, 150 };
    std::array<int32_t, 2> step_ { 200, 200 };
    std::array<std::unique_ptr<CTextFrame>, 2> bottom_;
    std::string editPassword_;
    int32_t markNumber_ = 0;
    std::string copyPassword_;
    std::string name_;
};

class CRectSeal : public CTextFrame {
    MIREL_DECLARE_CLASS(CRectSeal)
public:
    CRectSeal();
    // A new square seal of 200 x 230 at (x, y): "方型印章" in red 24 points,
    // centred, inside a red thick-and-thin double border; a fresh mark.
    static std::unique_ptr<CRectSeal> MakeNew(int x, int y);

    void Serialize(mirel::Archive& ar) override;
    void CopyFrom(const CBasicObj& other) override;
    void SetPassword(const std::string& gbk) override { password_ = gbk; }
    std::string GetPassword() const override { return password_; }
    int32_t MarkNumber() const { return markNumber_; }
    void SetMarkNumber(int32_t mark) { markNumber_ = mark; }
    const std::string& SpareText() const { return spare_; }
    // "设置印章密码..." besides the text box's entries.
    void AppendContextMenu(std::vector<mirel::MenuEntry>& menu, bool borderHit) const override;

private:
    std::string password_;
    int32_t markNumber_ = 0;
    std::string spare_;
};
