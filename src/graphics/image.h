#pragma once
// Pictures that stand on pages: framed pictures (CFrameImage, a picture
// with a border, a name, wrap settings and an aspect lock) and metafile
// frames (CWMFFrame). The picture object they derive from and the picture
// containers are part of the document model (model/picture.h).

#include "model/picture.h"

#include <memory>
#include <string>

namespace mirel {
class ShapeCanvas;
struct Box;
} // namespace mirel

// The border of a picture frame: a line style code (5 = none), a colour
// and a width in document units.
struct PictureBorder {
    int32_t style = 5;
    uint32_t color = 0;
    int32_t width = 1;
};

class CFrameImage : public CImage {
    MIREL_DECLARE_CLASS(CFrameImage)
public:
    CFrameImage();
    void Serialize(mirel::Archive& ar) override;
    void CopyFrom(const CBasicObj& other) override;
    void Draw(ViewContext& view, Surface& dc) const override;
    // With the aspect lock on, the dragged edges move and the other
    // dimension follows the picture's proportions.
    bool MoveHandleTo(int handle, Point p, ViewContext* view) override;

    std::string GetName() const override { return name_; }
    void SetName(const std::string& name) override { name_ = name; }
    int GetKeepAspect() const { return keepAspect_; }
    void SetKeepAspect(int v) { keepAspect_ = v; }

    void SetLineStyle(ViewContext* view, int v, int side) override;
    int GetLineStyle(int) const override { return border_.style; }
    void SetLineColor(ViewContext* view, uint32_t c, int side) override;
    uint32_t GetLineColor(int) const override { return border_.color; }
    void SetLineWidth(ViewContext* view, int w, int side) override;
    int GetLineWidth(int) const override { return border_.width; }

private:
    std::string name_;
    int32_t keepAspect_ = 0;
    PictureBorder border_;
};

class CWMFFrame : public CBasicObj {
    MIREL_DECLARE_CLASS(CWMFFrame)
public:
    CWMFFrame();
    ~CWMFFrame() override;
    void Serialize(mirel::Archive& ar) override;
    void CopyFrom(const CBasicObj& other) override;
    void Draw(ViewContext& view, Surface& dc) const override;

    const CMetaFile& MetaFile() const { return *metafile_; }
    CMetaFile& MetaFile() { return *metafile_; }
    int GetPlayMode() const { return playMode_; }

    void SetLineStyle(ViewContext* view, int v, int side) override;
    int GetLineStyle(int) const override { return border_.style; }
    void SetLineColor(ViewContext* view, uint32_t c, int side) override;
    uint32_t GetLineColor(int) const override { return border_.color; }
    void SetLineWidth(ViewContext* view, int w, int side) override;
    int GetLineWidth(int) const override { return border_.width; }

private:
    int32_t playMode_ = 1;
    std::unique_ptr<CMetaFile> metafile_;
    PictureBorder border_;
};
