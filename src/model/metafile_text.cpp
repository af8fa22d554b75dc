// Text records of a metafile playing: placing characters by their advances.
#include "model/metafile_play_state.h"

#include <algorithm>
#include <cmath>

namespace mirel::metafile_play {

// Producers that shape text write a ligature ("fi", "fl") as its first
// character carrying the whole advance and the others carrying none: drawn
// as written, the later characters pile up on the next one ("Metaf le").
// The advance of such a cluster is shared out by the characters' own
// widths; marks that combine with the character before keep no advance.
std::vector<double> SpreadClusters(std::vector<double> dx, QStringView s, const std::vector<int>& natural)
{
    if (natural.size() != dx.size() || static_cast<size_t>(s.size()) != dx.size())
        return dx;
    auto joins = [&](size_t i) {
        const QChar c = s[static_cast<qsizetype>(i)];
        return dx[i] == 0 && natural[i] > 0 && !c.isMark() && !c.isLowSurrogate()
            && c.category() != QChar::Other_Format;
    };
    for (size_t start = 0; start < dx.size();) {
        size_t end = start + 1;
        while (end < dx.size() && joins(end))
            ++end;
        if (end - start > 1 && dx[start] > 0) {
            double total = 0;
            for (size_t i = start; i < end; ++i)
                total += natural[i];
            const double whole = dx[start];
            for (size_t i = start; i < end; ++i)
                dx[i] = total > 0 ? whole * natural[i] / total : 0;
        }
        start = end;
    }
    return dx;
}

void Player::text(
    QPointF ref, const QString& s, const std::vector<double>& dx, unsigned options, std::optional<QRectF> rect)
{
    FontSpec f = st_.font.font;
    f.height = static_cast<int>(std::lround(std::clamp(f.height * scaleY(), -10000.0, 10000.0)));
    f.width = static_cast<int>(std::lround(std::clamp(f.width * scaleX(), 0.0, 10000.0)));
    if (st_.font.font.height != 0 && f.height == 0)
        f.height = st_.font.font.height < 0 ? -1 : 1;
    // A rotating world transform turns the baseline with it.
    if (!axisAligned()) {
        const double a = std::atan2(-xf_.m12(), xf_.m11()) * 1800 / M_PI;
        f.escapement += static_cast<int>(std::lround(a));
        f.orientation = f.escapement;
    }
    dc_.setFont(f);
    dc_.setTextColor(st_.textColor);
    dc_.setBkColor(st_.bkColor);
    dc_.setBkMode(st_.bkMode);
    const bool updateCp = st_.textAlign & 1;
    dc_.setTextAlign(st_.textAlign & (TextAlign::HorizontalMask | TextAlign::VerticalMask));
    if (updateCp)
        ref = st_.position;
    std::vector<int> adv;
    double sum = 0;
    if (!dx.empty()) {
        adv.reserve(dx.size());
        int prev = 0;
        const double sx = scaleX();
        for (double v : SpreadClusters(dx, s, dc_.charWidths(s))) {
            sum += v;
            const int at = static_cast<int>(std::lround(std::clamp(sum * sx, -kMaxCoordinate, kMaxCoordinate)));
            adv.push_back(at - prev);
            prev = at;
        }
    }
    Box box;
    unsigned opts = options & (TextOutOption::Opaque | TextOutOption::Clipped);
    if (rect && rect->width() != 0 && rect->height() != 0)
        box = mapBox(rect->left(), rect->top(), rect->right(), rect->bottom());
    else
        opts = 0;
    {
        // Text costs about the square of its height for every character.
        const int em = std::max(1, std::abs(f.height));
        const QPoint at = map(ref);
        charge(QRect(at.x(), at.y(), static_cast<int>(std::min<qsizetype>(s.size(), 1 << 16)) * em, em), true);
    }
    dc_.extTextOut(map(ref), opts, box, s, adv);
    if (updateCp)
        st_.position = ref + QPointF(dx.empty() ? dc_.textExtent(s).width() / std::max(scaleX(), 1e-9) : sum, 0);
}

} // namespace mirel::metafile_play
