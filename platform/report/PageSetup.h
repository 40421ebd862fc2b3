#pragma once
#include <QMarginsF>
#include <QSizeF>

namespace qv {

// Paper of a report in millimetres: a named size, turned or not, or a
// custom size, with its margins. Roll paper has a fixed width and no page
// end: its one page is as long as what was printed on it.
class PageSetup {
public:
    enum class Orientation { Portrait, Landscape };

    static PageSetup a4(Orientation o = Orientation::Portrait);
    static PageSetup letter(Orientation o = Orientation::Portrait);
    static PageSetup custom(double widthMm, double heightMm);
    // The 80 mm receipt roll (any width may be given).
    static PageSetup roll(double widthMm = 80);

    PageSetup& margins(double top, double left, double bottom, double right);
    PageSetup& margins(double all) { return margins(all, all, all, all); }

    // Width and height of the paper as printed (turned for landscape); the
    // height of a roll is 0 until it is printed.
    QSizeF size() const { return size_; }
    const QMarginsF& pageMargins() const { return margins_; }
    bool isRoll() const { return roll_; }
    double contentWidth() const { return size_.width() - margins_.left() - margins_.right(); }

private:
    QSizeF size_{210, 297};
    QMarginsF margins_{10, 10, 10, 10};
    bool roll_ = false;
};

} // namespace qv
