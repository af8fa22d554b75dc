/*
 * Number formats attached to table cells: a root class keeps the format type, whether the format
 * is applied, and the cell text from before formatting, while subclasses add options for numbers,
 * currency, accounting, percentages, special numerals and plain text. Every class serializes the
 * shared fields first through SerializeBase and then its own, in a fixed order that loading reads
 * back the same way. Apply formats a cell's text and remembers what it started from, Restore puts
 * that text back, and ChangeDecimals runs the two around a change of decimals. MakeCellFormat
 * builds an empty format for a type code.
 */
#include "table/cell_attributes.h"

#include "model/archive.h"
#include "table/cell_format.h"
#include "table/table_classes.h"

#include <algorithm>

// Each class is registered with its parent, which GetClass, create and DynamicCast below rely on;
// every subclass has the root as its base.
MIREL_IMPLEMENT_CLASS(CCell_Attrib, nullptr, 2000)
MIREL_IMPLEMENT_CLASS(CAttrib_Amount, &CCell_Attrib::kClass, 2000)
MIREL_IMPLEMENT_CLASS(CAttrib_Money, &CCell_Attrib::kClass, 2000)
MIREL_IMPLEMENT_CLASS(CAttrib_Percent, &CCell_Attrib::kClass, 2000)
MIREL_IMPLEMENT_CLASS(CAttrib_Accountant, &CCell_Attrib::kClass, 2000)
MIREL_IMPLEMENT_CLASS(CAttrib_Special, &CCell_Attrib::kClass, 2000)
MIREL_IMPLEMENT_CLASS(CAttrib_Text, &CCell_Attrib::kClass, 2000)

namespace {
// Decimals from a file: -1 (as many as needed) up to what can be printed.
int32_t ReadDecimals(mirel::Archive& ar)
{
    // Out-of-range values are clamped rather than rejected: 99 becomes kMaxDecimals and -5 becomes
    // -1.
    return std::clamp<int32_t>(ar.ReadI32(), -1, CCell_Attrib::kMaxDecimals);
}
} // namespace

// ---------------------------------------------------------------- the root

void CCell_Attrib::SerializeBase(mirel::Archive& ar)
{
    // Stored layout: a 16-bit format type, a 32-bit applied value and, only when applied is
    // non-zero, the raw text.
    if (ar.IsStoring()) {
        ar.WriteU16(formatType);
        ar.WriteI32(applied);
        if (applied != 0)
            ar.WriteString(rawText);
        return;
    }
    // The type is read in every case so that the fields after it stay in step.
    const uint16_t type = ar.ReadU16();
    // A subclass is the type it is, whatever the file says.
    if (&GetClass() == &CCell_Attrib::kClass)
        formatType = type;
    applied = ar.ReadI32();
    // Clearing first keeps an unapplied format loaded over an old one from holding stale text.
    rawText.clear();
    if (applied != 0)
        rawText = ar.ReadString();
}

void CCell_Attrib::Serialize(mirel::Archive& ar)
{
    SerializeBase(ar);
}

std::unique_ptr<CCell_Attrib> CCell_Attrib::Clone() const
{
    // The copy comes from the factory of this object's runtime class, so it has the same subclass.
    std::unique_ptr<CCell_Attrib> copy(static_cast<CCell_Attrib*>(GetClass().create()));
    copy->CopyFrom(*this);
    return copy;
}

void CCell_Attrib::CopyFrom(const CCell_Attrib& other)
{
    formatType = other.formatType;
    applied = other.applied;
    rawText = other.rawText;
}

bool CCell_Attrib::Differs(const CCell_Attrib& other) const
{
    // Formats of different classes always differ; applied and rawText never count.
    return &other.GetClass() != &GetClass() || other.formatType != formatType;
}

int CCell_Attrib::Apply(mirel::ViewContext* view, CTableCell& cell)
{
    // The computed result of a formula is the raw text already; otherwise
    // the number is what the cell shows now.
    const std::string text = cell.Attributes().formula.empty() ? cell.PlainText() : rawText;
    const mirel::FormattedCell shown = mirel::FormatCellText(*this, text);
    if (!shown.applied)
        return applied = 0;
    rawText = text;
    if (shown.rewrite)
        cell.ApplyFormatted(view, shown);
    return applied = 1;
}

void CCell_Attrib::Restore(mirel::ViewContext* view, CTableCell& cell)
{
    // Only a value of exactly 1 puts the remembered text back.
    if (applied == 1)
        cell.ReplaceText(view, rawText);
}

void CCell_Attrib::ChangeDecimals(mirel::ViewContext* view, CTableCell& cell, int32_t& decimals, int n)
{
    // Restoring first makes Apply format the original text again instead of the already formatted
    // one; decimals refers to the subclass's own field.
    Restore(view, cell);
    decimals = std::clamp(n, -1, kMaxDecimals);
    Apply(view, cell);
}

// ---------------------------------------------------------------- number

void CAttrib_Amount::Serialize(mirel::Archive& ar)
{
    SerializeBase(ar);
    if (ar.IsStoring()) {
        ar.WriteI32(thousands);
        ar.WriteI32(decimals);
        ar.WriteI16(negativeStyle);
    } else {
        // Fields are read in the order they were written; decimals goes through ReadDecimals so a
        // damaged file cannot push it out of range.
        thousands = ar.ReadI32();
        decimals = ReadDecimals(ar);
        negativeStyle = ar.ReadI16();
    }
}

void CAttrib_Amount::CopyFrom(const CCell_Attrib& other)
{
    CCell_Attrib::CopyFrom(other);
    if (const auto* o = mirel::DynamicCast<CAttrib_Amount>(&other)) {
        thousands = o->thousands;
        decimals = o->decimals;
        negativeStyle = o->negativeStyle;
    }
}

bool CAttrib_Amount::Differs(const CCell_Attrib& other) const
{
    const auto* o = mirel::DynamicCast<CAttrib_Amount>(&other);
    return CCell_Attrib::Differs(other) || !o || o->thousands != thousands || o->decimals != decimals
        || o->negativeStyle != negativeStyle;
}

// ---------------------------------------------------------------- currency

void CAttrib_Money::Serialize(mirel::Archive& ar)
{
    SerializeBase(ar);
    if (ar.IsStoring()) {
        ar.WriteI16(currency);
        ar.WriteI32(decimals);
        ar.WriteI16(negativeStyle);
    } else {
        currency = ar.ReadI16();
        decimals = ReadDecimals(ar);
        negativeStyle = ar.ReadI16();
    }
}

void CAttrib_Money::CopyFrom(const CCell_Attrib& other)
{
    CCell_Attrib::CopyFrom(other);
    if (const auto* o = mirel::DynamicCast<CAttrib_Money>(&other)) {
        currency = o->currency;
        decimals = o->decimals;
        negativeStyle = o->negativeStyle;
    }
}

bool CAttrib_Money::Differs(const CCell_Attrib& other) const
{
    const auto* o = mirel::DynamicCast<CAttrib_Money>(&other);
    return CCell_Attrib::Differs(other) || !o || o->currency != currency || o->decimals != decimals
        || o->negativeStyle != negativeStyle;
}

// ---------------------------------------------------------------- accounting

void CAttrib_Accountant::Serialize(mirel::Archive& ar)
{
    SerializeBase(ar);
    if (ar.IsStoring()) {
        ar.WriteI16(currency);
        ar.WriteI32(decimals);
    } else {
        currency = ar.ReadI16();
        decimals = ReadDecimals(ar);
    }
}

void CAttrib_Accountant::CopyFrom(const CCell_Attrib& other)
{
    CCell_Attrib::CopyFrom(other);
    if (const auto* o = mirel::DynamicCast<CAttrib_Accountant>(&other)) {
        currency = o->currency;
        decimals = o->decimals;
    }
}

bool CAttrib_Accountant::Differs(const CCell_Attrib& other) const
{
    const auto* o = mirel::DynamicCast<CAttrib_Accountant>(&other);
    return CCell_Attrib::Differs(other) || !o || o->currency != currency || o->decimals != decimals;
}

// ---------------------------------------------------------------- percentage

void CAttrib_Percent::Serialize(mirel::Archive& ar)
{
    SerializeBase(ar);
    // Nothing of its own is stored; loading resets decimals to -1.
    if (ar.IsLoading())
        decimals = -1;
}

void CAttrib_Percent::CopyFrom(const CCell_Attrib& other)
{
    CCell_Attrib::CopyFrom(other);
    if (const auto* o = mirel::DynamicCast<CAttrib_Percent>(&other))
        decimals = o->decimals;
}

bool CAttrib_Percent::Differs(const CCell_Attrib& other) const
{
    const auto* o = mirel::DynamicCast<CAttrib_Percent>(&other);
    return CCell_Attrib::Differs(other) || !o || o->decimals != decimals;
}

// ---------------------------------------------------------------- special

void CAttrib_Special::Serialize(mirel::Archive& ar)
{
    SerializeBase(ar);
    if (ar.IsStoring())
        ar.WriteI16(numeralKind);
    else
        numeralKind = ar.ReadI16();
}

void CAttrib_Special::CopyFrom(const CCell_Attrib& other)
{
    CCell_Attrib::CopyFrom(other);
    if (const auto* o = mirel::DynamicCast<CAttrib_Special>(&other))
        numeralKind = o->numeralKind;
}

bool CAttrib_Special::Differs(const CCell_Attrib& other) const
{
    const auto* o = mirel::DynamicCast<CAttrib_Special>(&other);
    return CCell_Attrib::Differs(other) || !o || o->numeralKind != numeralKind;
}

// ---------------------------------------------------------------- text

void CAttrib_Text::Serialize(mirel::Archive& ar)
{
    SerializeBase(ar);
}

// The cell is never touched and rawText is left as it was.
int CAttrib_Text::Apply(mirel::ViewContext*, CTableCell&)
{
    // The text stays as typed and is not a number to the table commands.
    return applied = 1;
}

// ---------------------------------------------------------------- by type

namespace mirel {

std::unique_ptr<CCell_Attrib> MakeCellFormat(int formatType)
{
    // Unknown type codes give nullptr, which callers must check; the root class itself is never
    // built here.
    switch (formatType) {
    case CCell_Attrib::kNumber:
        return std::make_unique<CAttrib_Amount>();
    case CCell_Attrib::kCurrency:
        return std::make_unique<CAttrib_Money>();
    case CCell_Attrib::kAccounting:
        return std::make_unique<CAttrib_Accountant>();
    case CCell_Attrib::kPercentage:
        return std::make_unique<CAttrib_Percent>();
    case CCell_Attrib::kSpecial:
        return std::make_unique<CAttrib_Special>();
    case CCell_Attrib::kText:
        return std::make_unique<CAttrib_Text>();
    default:
        return nullptr;
    }
}

} // namespace mirel
