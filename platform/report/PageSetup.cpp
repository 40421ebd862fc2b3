/*
 * Builds paper descriptions in millimetres; each factory starts from the class defaults, A4 with
 * 10 mm margins, and overwrites only what differs.
 */
#include "platform/report/PageSetup.h"

namespace qv {

namespace {
PageSetup sized(double w, double h, PageSetup::Orientation o) {
    PageSetup p = PageSetup::custom(w, h);
    if (o == PageSetup::Orientation::Landscape)
        p = PageSetup::custom(h, w);
    return p;
}
} // namespace

PageSetup PageSetup::a4(Orientation o) {
    return sized(210, 297, o);
}

PageSetup PageSetup::letter(Orientation o) {
    return sized(215.9, 279.4, o);
}

PageSetup PageSetup::custom(double widthMm, double heightMm) {
    PageSetup p;
    p.size_ = QSizeF(widthMm, heightMm);
    return p;
}

PageSetup PageSetup::roll(double widthMm) {
    PageSetup p;
    p.size_ = QSizeF(widthMm, 0);
    p.roll_ = true;
    // QMarginsF takes left, top, right, bottom, so an 80 mm roll keeps 80 - 5 - 2 = 73 mm for
    // content.
    p.margins_ = QMarginsF(5, 5, 2, 5);
    return p;
}

PageSetup& PageSetup::margins(double top, double left, double bottom, double right) {
    margins_ = QMarginsF(left, top, right, bottom);
    return *this;
}

} // namespace qv
