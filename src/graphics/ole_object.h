#pragma once
// Embedded items of other programs. No program is ever started for them:
// the item's data is kept byte for byte so that the document saves what it
// read, and the item's stored picture is drawn (a labelled box when it has
// none that can be shown).
#include "model/basic_obj.h"

#include <memory>
#include <string>

// The stored form of one embedded item: the name of its kind (for the label,
// e.g. "Excel.Sheet.8"), its own data and a picture of it (a BMP file image,
// or empty).
class COleItem : public mirel::CMirelObject {
    MIREL_DECLARE_CLASS(COleItem)
public:
    // Item data and pictures larger than this are refused when read.
    static constexpr uint32_t kMaxBytes = 256u << 20;

    void Serialize(mirel::Archive& ar) override;

    const std::string& ClassName() const { return className_; }
    void SetClassName(std::string gbk) { className_ = std::move(gbk); }
    const std::string& Native() const { return native_; }
    void SetNative(std::string bytes) { native_ = std::move(bytes); }
    const std::string& Presentation() const { return presentation_; }
    void SetPresentation(std::string bmpBytes) { presentation_ = std::move(bmpBytes); }

private:
    std::string className_; // GBK
    std::string native_;
    std::string presentation_;
};

class COleObj : public CBasicObj {
    MIREL_DECLARE_CLASS(COleObj)
public:
    COleObj();
    ~COleObj() override;
    void Serialize(mirel::Archive& ar) override;
    void Draw(ViewContext& view, Surface& dc) const override;
    void CopyFrom(const CBasicObj& other) override;

    const COleItem* Item() const { return item_.get(); }
    COleItem* Item() { return item_.get(); }
    void SetItem(std::unique_ptr<COleItem> item) { item_ = std::move(item); }
    // The text of the box drawn when the item has no picture to show.
    std::string Label() const; // UTF-8

private:
    std::unique_ptr<COleItem> item_;
    int32_t reserved_[2] = { 0, 0 };
};
