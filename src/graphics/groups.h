#pragma once
// Groups, rotated characters, buttons and embedded items.

#include "text/text_obj.h"

#include <string>
#include <utility>
#include <vector>

namespace mirel {
class AutoCommandHost;
class Region;
} // namespace mirel

// Objects held as one: members are children stored relative to the group's
// top-left corner; groupScale is the group's size in percent of theirs.
class CGroupObj : public CBasicObj {
    MIREL_DECLARE_CLASS(CGroupObj)
public:
    void Serialize(mirel::Archive& ar) override;
    // Makes the objects members: the group takes the union of their bounds
    // and the members are moved to be relative to its corner.
    void AddChildren(std::vector<std::unique_ptr<CBasicObj>> objects);
    // Hands the members back in page coordinates (ungrouping).
    std::vector<std::unique_ptr<CBasicObj>> ReleaseChildren();
    float GroupScale() const { return groupScale_; }
    void CopyFrom(const CBasicObj& other) override;
    Rect GetBoundRect() const override;
    bool MoveHandleTo(int handle, Point p, ViewContext* view) override;
    void Draw(ViewContext& view, Surface& dc) const override;
    // "对象属性": the lock and no-print of the object.
    void AppendContextMenu(std::vector<mirel::MenuEntry>& menu, bool borderHit) const override;

private:
    float groupScale_ = 100.0f;
};

// One character drawn at any angle.
class CRotateChar : public CBasicObj {
    MIREL_DECLARE_CLASS(CRotateChar)
public:
    CRotateChar();
    void Serialize(mirel::Archive& ar) override;
    // The character, its angle and formats come along (undo restores a
    // kept copy this way).
    void CopyFrom(const CBasicObj& other) override;
    void SetAngle(int a) override { angle_ = a; }
    int GetAngle() const override { return angle_; }
    bool IsRotatable() const override { return true; }
    int GetFontSize() const override { return sizeCode_; }
    void SetFontSize(ViewContext* view, int size) override;
    int GetHorzScale() const override { return scale_; }
    void SetHorzScale(ViewContext* view, int scale) override;
    std::string GetText() const { return text_; } // GBK
    void SetText(ViewContext* view, const std::string& gbk);
    // Sizes the rectangle to the character: square for a double-byte one,
    // half as wide for a single-byte one, scaled horizontally.
    void Fit(ViewContext* view);
    // Handle 10 turns the character in steps of 10 degrees; other handles
    // only fit the rectangle to the font again.
    bool MoveHandleTo(int handle, Point p, ViewContext* view) override;
    void Draw(ViewContext& view, Surface& dc) const override;
    // The turned rectangle: its bounding box, the handles 1, 3, 5, 7 on its
    // corners (top-left, top-right, bottom-right, bottom-left) and 10 in
    // the direction of the angle, a click inside it, and its outline while
    // it moves.
    Rect GetBoundRect() const override;
    bool GetHandle(int n, Point& p) const override;
    bool IntersectsRect(const Rect& r, const ViewContext* view = nullptr) const override;
    void DrawMoveFeedback(const ViewContext& view, Surface& dc, int dx, int dy) const override;

    // The character formats; all but colour and effect refit the rectangle.
    int GetWeight() const override { return weight_; }
    void SetWeight(ViewContext* view, int v) override;
    int GetItalic() const override { return italic_; }
    void SetItalic(ViewContext* view, int v) override;
    int GetUnderline() const override { return underline_; }
    void SetUnderline(ViewContext* view, int v) override;
    int GetStrikeOut() const override { return strikeOut_; }
    void SetStrikeOut(ViewContext* view, int v) override;
    std::string GetFaceName() const override { return faceName_; }
    bool SetFaceName(ViewContext* view, const std::string& gbk) override;
    uint32_t GetTextColor() const override { return color_; }
    void SetTextColor(ViewContext* view, uint32_t color) override;
    int GetTextEffect() const override { return effect_; }
    void SetTextEffect(ViewContext* view, int v) override;
    // "对象属性": the lock and no-print of the object.
    void AppendContextMenu(std::vector<mirel::MenuEntry>& menu, bool borderHit) const override;

    // Sizes in 0.01 mm of older files, as points.
    static int PointsOfOldSize(int sizeCode);

private:
    int32_t angle_ = 0;
    std::string text_ = "\xB0\xA1"; // 啊
    std::string faceName_ = "\xCB\xCE\xCC\xE5"; // 宋体
    int32_t sizeCode_ = 16;
    uint32_t color_ = 0;
    int32_t weight_ = 400, italic_ = 0, underline_ = 0, strikeOut_ = 0, scale_ = 100, effect_ = 0;
};

// A push button: its caption is its text; while locked ("live") a click
// runs its command list, while unlocked it is edited like a text box.
class TButton : public CTextObj {
    MIREL_DECLARE_CLASS(TButton)
public:
    TButton();
    void Serialize(mirel::Archive& ar) override;
    // The caption's frame attributes (name, margins …), the command and
    // the outline come along; the text itself is the text's own undo.
    void CopyFrom(const CBasicObj& other) override;
    bool IsButton() const override { return true; }
    void SetCommand(const std::string& gbk) override { command_ = gbk; }
    std::string GetCommand() const override { return command_; }
    int GetButtonShape() const { return buttonShape_; }
    void SetButtonShape(int shape) { buttonShape_ = shape; }
    bool IsLive() const { return GetLock() != 0; }
    bool IsPressed() const { return pressed_ != 0; }

    // The outline of the button in pixels, relative to its top-left corner.
    mirel::Region OutlineRegion(int w, int h, const ViewContext* view) const;
    // Mouse press at a page point: false when a live button is missed.
    bool Press(ViewContext* view, Point pagePoint);
    // Mouse release: a live button runs its commands. True when it ran any.
    bool Release(ViewContext* view, mirel::AutoCommandHost& host);
    void Draw(ViewContext& view, Surface& dc) const override;
    // Alias, command, "控件生效" and, while not edited, the properties.
    void AppendContextMenu(std::vector<mirel::MenuEntry>& menu, bool borderHit) const override;

private:
    std::string command_; // GBK
    int32_t buttonShape_ = 0;
    int32_t cornerWidth_ = 50, cornerHeight_ = 50;
    int32_t pressed_ = 0; // run-time
};

// Text in a flowchart-style outline (read from files; no tool makes one).
class CDrawObj : public CTextObj {
    MIREL_DECLARE_CLASS(CDrawObj)
public:
    CDrawObj();
    void Serialize(mirel::Archive& ar) override;
    bool IsRotatable() const override { return true; }
    int GetShapeType() const { return shapeType_; }
    void SetShapeType(int v) { shapeType_ = v; }
    // The outline's vertices in units from the top-left corner, as stored
    // (any float a file or a paste holds).
    const std::vector<std::pair<float, float>>& Points() const { return points_; }
    void SetPoints(std::vector<std::pair<float, float>> points) { points_ = std::move(points); }
    void SetLineStyle(ViewContext*, int v, int) override { lineStyle_ = v; }
    int GetLineStyle(int) const override { return lineStyle_; }
    void SetLineColor(ViewContext*, uint32_t c, int) override { lineColor_ = c; }
    uint32_t GetLineColor(int) const override { return lineColor_; }
    void SetLineWidth(ViewContext*, int w, int) override { lineWidth_ = w; }
    int GetLineWidth(int) const override { return lineWidth_; }
    int GetVerAlignment() const override { return verAlignment_; }
    void SetVerAlignment(ViewContext* view, int v) override;
    int RowsOffsetY() const override;
    void Draw(ViewContext& view, Surface& dc) const override;
    void CopyFrom(const CBasicObj& other) override;

private:
    int32_t shapeType_ = 1;
    int32_t lineStyle_ = 0;
    uint32_t lineColor_ = 0;
    int32_t lineWidth_ = 2;
    int32_t verAlignment_ = 1;
    std::vector<std::pair<float, float>> points_;
};
