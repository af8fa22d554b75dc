#pragma once
// Charts made from table cells.
//
// A chart (CTableChart) is a container: its plot, a title and a legend
// (text frames) are its children, stored relative to its corner. The plot
// of a bar-like, line or scatter chart is a CAxis holding one data mark
// (CDataRectangle) per charted cell, grouped into series; a pie chart's
// plot is a CPieChart holding one CPieCell per value. Marks and slices keep
// the reference of their cell: RefreshData reads it again, and a change of
// the cell reaches them through the index of cell readers (see
// table/formula/cell_readers.h), which lays their plot out again.
//
// Records read from files are bounded: at most kMaxChartSeries series,
// kMaxChartMarks marks or slices, kMaxChartLabelBytes of label text.
#include "graphics/chart_scale.h"
#include "graphics/shape_outline.h"
#include "model/filled_obj.h"

#include <string>
#include <vector>

class CDataRectangle;

namespace mirel {
inline constexpr int kMaxChartSeries = 256;
inline constexpr int kMaxChartMarks = 10000;
inline constexpr size_t kMaxChartLabelBytes = 64 * 1024;
inline constexpr size_t kMaxChartSourceBytes = 1024;
// Chart types of the axis (chartType).
enum ChartType : int {
    kChart3dColumn = 0,
    kChartColumn = 1,
    kChartCylinder = 2,
    kChartPyramid = 3,
    kChartCone = 4,
    kChartLine = 5,
    kChartScatter = 6,
    kChartCustom = 7,
};
} // namespace mirel

// The plot of a column, bar-like, line or scatter chart.
class CAxis : public CBasicObj {
    MIREL_DECLARE_CLASS(CAxis)
public:
    CAxis();
    ~CAxis() override;
    void Serialize(mirel::Archive& ar) override;
    // The axis's own fields (type, labels, scale, colours, fonts, flags);
    // the marks are its children and stay.
    void CopyFrom(const CBasicObj& other) override;
    void Draw(ViewContext& view, Surface& dc) const override;
    // Lays the marks out again and shows the result.
    void Redraw(ViewContext* view) override;

    int GetChartType() const { return chartType_; }
    // The marks take the type's look; the plot is laid out again.
    void SetChartType(ViewContext* view, int type);
    int SeriesCount() const { return static_cast<int>(series_.size()); }
    const std::vector<CDataRectangle*>& Series(int s) const { return series_[static_cast<size_t>(s)]; }
    // A mark of series s (a new series when s is the number of series)
    // with the cell reference (GBK) and the value it shows; null when the
    // limits are reached or s is beyond the next series.
    CDataRectangle* AddDataMark(int s, const std::string& source, double value);

    // Scale, value labels and the places of the marks from their values.
    void LayoutAxis();

    const std::string& CategoryLabels() const { return categoryLabels_; }
    void SetCategoryLabels(std::string labels) { categoryLabels_ = std::move(labels); }
    const std::string& ValueLabels() const { return valueLabels_; }
    void SetValueLabels(std::string labels) { valueLabels_ = std::move(labels); }
    mirel::ChartScale Scale() const { return { scaleMax_, scaleMin_, scaleStep_ }; }
    int GetGridMode() const { return gridMode_; }
    void SetGridMode(int mode) { gridMode_ = mode; }
    // The plot area inside the axis object (relative to its corner).
    Rect PlotArea() const;
    int LabelWidth() const { return labelWidth_; }
    int LabelHeight() const { return labelHeight_; }

private:
    void DrawBackground(const class AxisPainter& p) const;
    void DrawLabels(const class AxisPainter& p) const;
    void ClearSeries() { series_.clear(); }

    std::vector<std::vector<CDataRectangle*>> series_;
    int32_t chartType_ = mirel::kChartColumn;
    std::string categoryLabels_; // GBK, each followed by "|"
    std::string valueLabels_;
    double scaleMax_ = 0, scaleMin_ = 0, scaleStep_ = 1.0;
    int32_t reserved_[2] = { 0, 0 };
    uint32_t plotBackColor_ = 0xC0C0C0;
    uint32_t axisColor_ = 0x808080, gridColor_ = 0x808080;
    int32_t labelWidth_ = 0, labelHeight_ = 0;
    int32_t gridMode_ = 1;
    int32_t categoryFontSize_ = 370, valueFontSize_ = 370, seriesFontSize_ = 370;
    std::string categoryFont_, valueFont_, seriesFont_;
    int32_t flags1_ = 0, flags2_ = 0, flags3_ = 0;
};

// One slice of a pie chart.
class CPieCell : public CBasicObj {
    MIREL_DECLARE_CLASS(CPieCell)
public:
    CPieCell();
    ~CPieCell() override;
    void Serialize(mirel::Archive& ar) override;
    void CopyFrom(const CBasicObj& other) override;

    double GetValue() const override { return value_; }
    void SetValue(double v) override { value_ = v; }
    std::string GetDataSource() const override { return source_; }
    void SetSource(std::string source);
    // Reads the value of the source again; 1 when it changed.
    int RefreshData(ViewContext* view) override;

    uint32_t SliceColor() const { return sliceColor_; }
    void SetSliceColor(uint32_t c) { sliceColor_ = c; }
    uint32_t LabelColor() const { return labelColor_; }
    void SetLabelColor(uint32_t c) { labelColor_ = c; }

private:
    uint32_t sliceColor_ = 0xFF8000;
    uint32_t labelColor_ = 0;
    std::string source_; // GBK
    double value_ = 0;
};

// The plot of a pie chart.
class CPieChart : public CBasicObj {
    MIREL_DECLARE_CLASS(CPieChart)
public:
    void Serialize(mirel::Archive& ar) override;
    void CopyFrom(const CBasicObj& other) override;
    void Draw(ViewContext& view, Surface& dc) const override;

    int GetStartAngle() const { return startAngle_; }
    // Tenths of a degree, brought into 0 … 3599.
    void SetStartAngle(int tenths);
    // 0 no labels, 1 the value, 2 the percentage, 3 both.
    int GetLabelMode() const { return labelMode_; }
    void SetLabelMode(int mode) { labelMode_ = mode; }
    CPieCell* AddSlice(const std::string& source, double value);
    int SliceCount() const { return ChildCount(); }
    CPieCell* Slice(int i) const;
    // The sweep of each slice in tenths of a degree, from startAngle.
    std::vector<int> Sweeps() const;
    // The text a slice shows under the label mode ("" for none).
    std::string SliceLabel(int i) const; // GBK

private:
    int32_t startAngle_ = 0;
    int32_t labelMode_ = 0;
};

// The chart: frame, plot, title and legend.
class CTableChart : public CFilledObj {
    MIREL_DECLARE_CLASS(CTableChart)
public:
    void Serialize(mirel::Archive& ar) override;
    void CopyFrom(const CBasicObj& other) override;
    void Draw(ViewContext& view, Surface& dc) const override;
    // The plot laid out again, the whole chart shown.
    void Redraw(ViewContext* view) override;

    // The plot among the children (a CAxis or a CPieChart), or null.
    CBasicObj* Plot() const;
    CAxis* Axis() const;
    CPieChart* Pie() const;

    std::string GetName() const override { return name_; }
    void SetName(const std::string& name) override { name_ = name; }
    int GetChartKind() const { return chartKind_; }
    void SetChartKind(int kind) { chartKind_ = kind; }

    // The frame drawn around the chart.
    void SetLineStyle(ViewContext* view, int style, int side) override;
    int GetLineStyle(int) const override { return frameStyle_; }
    void SetLineWidth(ViewContext* view, int width, int side) override;
    int GetLineWidth(int) const override { return frameWidth_; }

private:
    int32_t chartKind_ = 0;
    int32_t frameStyle_ = 0;
    int32_t frameFill_ = 0;
    int32_t frameWidth_ = 1;
    std::string name_;
};
