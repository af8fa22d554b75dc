#pragma once
// Display formats of cell values: number, currency, accounting, percentage,
// Chinese numerals and money in capitals, text. A format keeps the number
// as it was typed (the raw text) beside the text it shows, so that formulas
// keep computing with the number and the format can be changed or removed
// without loss. The rewriting itself is a pure function (table/cell_format.h).
#include "model/mirel_object.h"

#include <cstdint>
#include <memory>
#include <string>

class CTableCell;
namespace mirel {
class ViewContext;
}

// The root of the formats; general (100) is the absence of a format.
class CCell_Attrib : public mirel::CMirelObject {
    MIREL_DECLARE_CLASS(CCell_Attrib)
public:
    enum Type : uint16_t {
        kGeneral = 100,
        kNumber = 101,
        kCurrency = 102,
        kAccounting = 103,
        kPercentage = 104,
        kSpecial = 105,
        kText = 106,
    };
    // Decimals beyond what FormatFixed prints are read as this many.
    static constexpr int kMaxDecimals = 30;

    CCell_Attrib() = default;
    explicit CCell_Attrib(uint16_t type)
        : formatType(type)
    {
    }
    void Serialize(mirel::Archive& ar) override;

    // A new format of the same class with the same fields.
    std::unique_ptr<CCell_Attrib> Clone() const;
    virtual void CopyFrom(const CCell_Attrib& other);
    // Rewrites the cell's text; returns the applied flag.
    virtual int Apply(mirel::ViewContext* view, CTableCell& cell);
    // Puts the raw text back when the format had rewritten the cell.
    virtual void Restore(mirel::ViewContext* view, CTableCell& cell);
    // Whether the other format is of another class or has other values.
    virtual bool Differs(const CCell_Attrib& other) const;
    virtual void SetDecimals(mirel::ViewContext*, CTableCell&, int) { }
    virtual int GetDecimals() const { return -1; }
    virtual int GetNegativeStyle() const { return 0; }

    bool IsApplied() const { return applied != 0; }

    uint16_t formatType = kGeneral;
    int32_t applied = 0;
    std::string rawText; // GBK

protected:
    void SerializeBase(mirel::Archive& ar);
    // Restore, new decimals, Apply (the formats that have decimals).
    void ChangeDecimals(mirel::ViewContext* view, CTableCell& cell, int32_t& decimals, int n);
};

// Number: fixed decimals, thousands separators, negative style.
class CAttrib_Amount : public CCell_Attrib {
    MIREL_DECLARE_CLASS(CAttrib_Amount)
public:
    CAttrib_Amount()
        : CCell_Attrib(kNumber)
    {
    }
    CAttrib_Amount(int thousandsOn, int decimalCount, int negative)
        : CCell_Attrib(kNumber)
        , thousands(thousandsOn)
        , decimals(decimalCount)
        , negativeStyle(static_cast<int16_t>(negative))
    {
    }
    void Serialize(mirel::Archive& ar) override;
    void CopyFrom(const CCell_Attrib& other) override;
    bool Differs(const CCell_Attrib& other) const override;
    void SetDecimals(mirel::ViewContext* view, CTableCell& cell, int n) override
    {
        ChangeDecimals(view, cell, decimals, n);
    }
    int GetDecimals() const override { return decimals; }
    int GetNegativeStyle() const override { return negativeStyle; }

    int32_t thousands = 0;
    int32_t decimals = 2;
    int16_t negativeStyle = 0;
};

// Currency: a symbol in front (1 to 5), thousands separators, negative style.
class CAttrib_Money : public CCell_Attrib {
    MIREL_DECLARE_CLASS(CAttrib_Money)
public:
    CAttrib_Money()
        : CCell_Attrib(kCurrency)
    {
    }
    CAttrib_Money(int symbol, int decimalCount, int negative)
        : CCell_Attrib(kCurrency)
        , currency(static_cast<int16_t>(symbol))
        , decimals(decimalCount)
        , negativeStyle(static_cast<int16_t>(negative))
    {
    }
    void Serialize(mirel::Archive& ar) override;
    void CopyFrom(const CCell_Attrib& other) override;
    bool Differs(const CCell_Attrib& other) const override;
    void SetDecimals(mirel::ViewContext* view, CTableCell& cell, int n) override
    {
        ChangeDecimals(view, cell, decimals, n);
    }
    int GetDecimals() const override { return decimals; }
    int GetNegativeStyle() const override { return negativeStyle; }

    int16_t currency = 0;
    int32_t decimals = 2;
    int16_t negativeStyle = 0;
};

// Accounting: symbol (0 none) in front, thousands separators, spread over
// the cell.
class CAttrib_Accountant : public CCell_Attrib {
    MIREL_DECLARE_CLASS(CAttrib_Accountant)
public:
    CAttrib_Accountant()
        : CCell_Attrib(kAccounting)
    {
    }
    CAttrib_Accountant(int symbol, int decimalCount)
        : CCell_Attrib(kAccounting)
        , currency(static_cast<int16_t>(symbol))
        , decimals(decimalCount)
    {
    }
    void Serialize(mirel::Archive& ar) override;
    void CopyFrom(const CCell_Attrib& other) override;
    bool Differs(const CCell_Attrib& other) const override;
    void SetDecimals(mirel::ViewContext* view, CTableCell& cell, int n) override
    {
        ChangeDecimals(view, cell, decimals, n);
    }
    int GetDecimals() const override { return decimals; }

    int16_t currency = 0;
    int32_t decimals = 2;
};

// Percentage: the value times 100 followed by "%". The decimals are not
// stored: a percentage read back has decimals -1.
class CAttrib_Percent : public CCell_Attrib {
    MIREL_DECLARE_CLASS(CAttrib_Percent)
public:
    CAttrib_Percent()
        : CCell_Attrib(kPercentage)
    {
    }
    explicit CAttrib_Percent(int decimalCount)
        : CCell_Attrib(kPercentage)
        , decimals(decimalCount)
    {
    }
    void Serialize(mirel::Archive& ar) override;
    void CopyFrom(const CCell_Attrib& other) override;
    bool Differs(const CCell_Attrib& other) const override;
    void SetDecimals(mirel::ViewContext* view, CTableCell& cell, int n) override
    {
        ChangeDecimals(view, cell, decimals, n);
    }
    int GetDecimals() const override { return decimals; }

    int32_t decimals = -1;
};

// Chinese numerals: 0 capital, 1 lowercase, 2 amount in capitals.
class CAttrib_Special : public CCell_Attrib {
    MIREL_DECLARE_CLASS(CAttrib_Special)
public:
    CAttrib_Special()
        : CCell_Attrib(kSpecial)
    {
    }
    explicit CAttrib_Special(int kind)
        : CCell_Attrib(kSpecial)
        , numeralKind(static_cast<int16_t>(kind))
    {
    }
    void Serialize(mirel::Archive& ar) override;
    void CopyFrom(const CCell_Attrib& other) override;
    bool Differs(const CCell_Attrib& other) const override;

    int16_t numeralKind = 0;
};

// Text: numbers typed into the cell are text, not numbers.
class CAttrib_Text : public CCell_Attrib {
    MIREL_DECLARE_CLASS(CAttrib_Text)
public:
    CAttrib_Text()
        : CCell_Attrib(kText)
    {
    }
    void Serialize(mirel::Archive& ar) override;
    int Apply(mirel::ViewContext* view, CTableCell& cell) override;
    void Restore(mirel::ViewContext*, CTableCell&) override { }
};

namespace mirel {
// A new format of a type (101 … 106) with its default fields; null for
// general (100) and unknown types.
std::unique_ptr<CCell_Attrib> MakeCellFormat(int formatType);
} // namespace mirel
