/*
 * Turns the rows of each report into finished pages and passes them to a sink one at a time.
 * ReportEngine::run makes a Layout for each copy, and an extra one over a CountingSink when the
 * report prints its page count. Within a Layout, run walks the rows and finds the group breaks;
 * bands of the body go through printBand, compose and place, while page headers and footers go
 * through printFixed. These methods share the context, the page being filled and the height
 * reached on it, so openPage has to set them before a band is composed.
 */
#include "platform/report/ReportEngine.h"
#include "platform/locale/Clock.h"
#include "platform/report/Report.h"
#include "platform/report/TextMetrics.h"

#include <algorithm>
#include <limits>

namespace qv {

PageSink::~PageSink() = default;

// Empty for a document without parts.
QString ReportDocument::caption() const {
    return parts_.empty() ? QString() : parts_.front().report->caption();
}

namespace {

// Counts pages and throws them away (the first pass of a report that
// prints its page count).
class CountingSink : public PageSink {
public:
    void addPage(const LaidOutPage&) override { ++pages; }
    int pages = 0;
};

// One piece of a band's printing, placed relative to the band's top.
struct Piece {
    const ReportElement* element;
    QRectF rect;
    QString text;
    // Travels beside the text, so that a sink gets the raw value as well as its printed form.
    QVariant value;
    bool justified = false;
};

// A band made up for the current row and page. The height exceeds the band's own when memo text
// needs more room, and `hasMemo` tells place that the band may be split.
struct Composed {
    std::vector<Piece> pieces;
    double height = 0;
    bool hasMemo = false;
};

// The total of one sum or count element. It grows with each row and goes back to zero once the
// band that holds the element has printed.
struct Running {
    const ReportElement* element;
    const ReportBand* band;
    double sum = 0;
    int count = 0;
};

class Layout {
public:
    Layout(Report& report, PageSink& sink, int copy, int pageCount, int* instanceCounter)
        : report_(report), sink_(sink), instance_(instanceCounter) {
        ctx_.copy = copy;
        ctx_.pages = pageCount;
        // Read once per layout, so that all pages of a copy show the same moment.
        ctx_.now = Clock::now();
        ctx_.rows = &report.rows();
        const PageSetup& p = report.page();
        top_ = p.pageMargins().top();
        pageFooter_ = report.band(BandKind::PageFooter);
        // Pointers into the report's bands and elements are kept here and in the pages, so the
        // report's structure must not change during a run.
        for (const ReportBand& b : report.bands())
            for (const ReportElement& e : b.elements())
                if (e.aggregate() != ReportElement::Aggregate::None)
                    running_.push_back({&e, &b});
    }

    int run() {
        RowSource& rows = report_.rows();
        const auto& groups = report_.groups();
        ReportBand* detail = report_.band(BandKind::Detail);
        rows.first();
        openPage();
        // Without rows no group or detail band prints, but the page still gets its headers, title,
        // summary and footer.
        if (!rows.eof()) {
            openGroups(0);
            std::vector<QVariant> keys(groups.size());
            for (;;) {
                // Comes before the detail band prints, so that totals already include the current
                // row.
                accumulate();
                if (detail)
                    printBand(*detail);
                // The keys are read from the current row, so they must be taken before the source
                // moves on.
                for (size_t i = 0; i < groups.size(); ++i)
                    keys[i] = groups[i]->groupKey()(ctx_);
                rows.next();
                if (rows.eof()) {
                    closeGroups(0);
                    break;
                }
                // The outermost group whose key differs decides the break; the groups inside it
                // close too, even if their own keys are equal. With keys (A, 1) followed by (B,
                // 1), `changed` is 0 and both groups close and open again.
                int changed = -1;
                for (size_t i = 0; i < groups.size() && changed < 0; ++i)
                    if (groups[i]->groupKey()(ctx_) != keys[i])
                        changed = static_cast<int>(i);
                if (changed >= 0) {
                    // Footers show the group's last row.
                    rows.prior();
                    closeGroups(changed);
                    // Back to the first row of the new group, which the headers opened next must
                    // show.
                    rows.next();
                    openGroups(changed);
                }
            }
        }
        if (ReportBand* summary = report_.band(BandKind::Summary))
            printBand(*summary);
        closePage();
        return pageNumber_;
    }

private:
    double bottomLimit() const {
        const PageSetup& p = report_.page();
        // Roll paper has no page end, so every band fits and the page grows with its content.
        if (p.isRoll())
            return std::numeric_limits<double>::max();
        return p.size().height() - p.pageMargins().bottom() - footerHeight_;
    }

    // The room the page footer and its children take on the page being
    // laid out: a footer that does not print on a page keeps no room there,
    // and its memo text makes it as high as it needs.
    double fixedHeight(const ReportBand& band) {
        if (!band.printsFor(ctx_))
            return 0;
        double h = compose(band).height;
        for (const ReportBand* child : band.children())
            h += fixedHeight(*child);
        return h;
    }

    // Starts a page and prints what stands at its top. The page number goes into the context
    // first, because the conditions and texts of the bands may depend on it.
    void openPage() {
        ++pageNumber_;
        ctx_.page = pageNumber_;
        // The items' room is kept from page to page (closePage empties it).
        page_.items.clear();
        page_.report = &report_;
        page_.number = pageNumber_;
        page_.copy = ctx_.copy;
        page_.size = report_.page().size();
        y_ = top_;
        // Measured before any band is placed, since bottomLimit subtracts it.
        footerHeight_ = pageFooter_ ? fixedHeight(*pageFooter_) : 0;
        if (ReportBand* b = report_.band(BandKind::PageHeader))
            printFixed(*b);
        if (pageNumber_ == 1)
            if (ReportBand* b = report_.band(BandKind::Title))
                printFixed(*b);
        if (ReportBand* b = report_.band(BandKind::ColumnHeader))
            printFixed(*b);
        const auto& groups = report_.groups();
        // Covers groups whose header has already printed, so that a page starting inside a group
        // repeats the headings marked for it.
        for (int i = 0; i < openGroups_; ++i)
            if (groups[i]->repeats())
                printFixed(*groups[i]);
        // The height at which the page counts as empty: while `y_` has not passed it, a break
        // would gain no room.
        bodyTop_ = y_;
        pageOpen_ = true;
    }

    void closePage() {
        if (!pageOpen_)
            return;
        const PageSetup& p = report_.page();
        if (pageFooter_) {
            // On sheets the footer stands at the bottom margin however little the page holds; on a
            // roll it follows the last band.
            if (!p.isRoll())
                y_ = p.size().height() - p.pageMargins().bottom() - footerHeight_;
            printFixed(*pageFooter_);
        }
        if (p.isRoll())
            page_.size.setHeight(y_ + p.pageMargins().bottom());
        sink_.addPage(page_);
        // The page is reused, so a sink must take what it needs from the items during addPage.
        page_.items.clear();
        pageOpen_ = false;
    }

    void newPage() {
        closePage();
        openPage();
    }

    void openGroups(int from) {
        const auto& groups = report_.groups();
        for (size_t i = from; i < groups.size(); ++i) {
            // The group being opened is not counted yet: if its header causes a page break,
            // openPage repeats the outer headers but not this one, which is about to print anyway.
            openGroups_ = static_cast<int>(i);
            printBand(*groups[i]);
        }
        openGroups_ = static_cast<int>(groups.size());
    }

    // Prints the footers from the innermost group out to `downTo`.
    void closeGroups(int downTo) {
        const auto& groups = report_.groups();
        for (int i = static_cast<int>(groups.size()) - 1; i >= downTo; --i) {
            // The group still counts as open while its footer prints, so a page break there
            // repeats its header above the footer.
            openGroups_ = i + 1;
            if (ReportBand* footer = groups[i]->footer())
                printBand(*footer);
        }
        openGroups_ = downTo;
    }

    void accumulate() {
        for (Running& r : running_) {
            // Counts rows whatever the element's value is; a sum skips values that don't convert
            // to a number.
            ++r.count;
            if (r.element->aggregate() == ReportElement::Aggregate::Sum) {
                const QVariant v = r.element->value(ctx_);
                bool ok = false;
                double d = v.toDouble(&ok);
                if (!ok && v.typeId() == QMetaType::QString)
                    d = v.toString().toDouble(&ok);
                if (ok)
                    r.sum += d;
            }
        }
    }

    // Called after a band has printed. A band skipped by its condition does not get here, so its
    // totals run on.
    void resetRunning(const ReportBand& band) {
        for (Running& r : running_)
            if (r.band == &band) {
                r.sum = 0;
                r.count = 0;
            }
    }

    QVariant runningValue(const ReportElement& e) const {
        for (const Running& r : running_)
            if (r.element == &e)
                return e.aggregate() == ReportElement::Aggregate::Sum ? QVariant(r.sum)
                                                                      : QVariant(r.count);
        return {};
    }

    // Makes the pieces of a band without placing them, so it also serves to measure. The result
    // depends on the context and has to be made again after a page change.
    Composed compose(const ReportBand& band) {
        Composed c;
        c.height = band.height();
        for (const ReportElement& e : band.elements()) {
            if (!e.printsFor(ctx_))
                continue;
            if (e.kind() == ReportElement::Kind::Memo) {
                const QVariant v = e.value(ctx_);
                std::vector<bool> ends;
                const QStringList lines =
                    TextMetrics::wrap(e.reportFont(), e.text(v), e.rect().width(), &ends);
                const double lh = TextMetrics::lineHeightMm(e.reportFont());
                // Lines flagged in `ends` keep their natural width; the others are spread when the
                // memo is justified.
                const bool justify = e.alignment() & Qt::AlignJustify;
                for (int i = 0; i < lines.size(); ++i)
                    c.pieces.push_back(
                        {&e, QRectF(e.rect().left(), e.rect().top() + i * lh, e.rect().width(), lh),
                         lines[i], v, justify && !ends[static_cast<size_t>(i)]});
                // A memo starting at 2 mm with three lines of 4 mm needs 14 mm, so a band of 5 mm
                // grows to 14.
                c.height = std::max(c.height, e.rect().top() + lines.size() * lh);
                c.hasMemo = true;
                continue;
            }
            QVariant v =
                e.aggregate() != ReportElement::Aggregate::None ? runningValue(e) : e.value(ctx_);
            QString text;
            if (e.isText() || e.kind() == ReportElement::Kind::Barcode ||
                e.kind() == ReportElement::Kind::QrCode)
                text = e.text(v);
            c.pieces.push_back({&e, e.rect(), text, v, false});
        }
        // Has to wait until all memos are wrapped, because the final height is known just then.
        for (Piece& p : c.pieces)
            if (p.element->stretches() && c.height > p.rect.bottom())
                p.rect.setBottom(c.height);
        return c;
    }

    void put(const ReportBand& band, const Piece& p, double bandTop, int instance) {
        page_.items.push_back({p.element, &band, instance, p.rect.translated(leftMargin(), bandTop),
                               p.text, p.value, p.justified});
    }

    double leftMargin() const { return report_.page().pageMargins().left(); }

    // Headers and footers of the page: printed where they stand, no break.
    void printFixed(const ReportBand& band) {
        if (!band.printsFor(ctx_))
            return;
        const Composed c = compose(band);
        // One number for each printing of a band, which all its pieces share.
        const int instance = ++*instance_;
        for (const Piece& p : c.pieces)
            put(band, p, y_, instance);
        y_ += c.height;
        resetRunning(band);
        for (ReportBand* child : band.children())
            printFixed(*child);
    }

    void printBand(const ReportBand& band) {
        if (!band.printsFor(ctx_))
            return;
        // No break on a page that is still empty, which would leave a blank page behind.
        if (band.startsNewPageFor(ctx_) && y_ > bodyTop_)
            newPage();
        const Composed c = compose(band);
        place(band, c);
        resetRunning(band);
        for (ReportBand* child : band.children())
            printBand(*child);
    }

    // Puts a composed band at the current height and moves on to further pages as needed. The
    // instance number stays the same across them, so the parts of a split band still belong
    // together.
    void place(const ReportBand& band, const Composed& composed) {
        const int instance = ++*instance_;
        const Composed* cp = &composed;
        if (y_ + cp->height <= bottomLimit() + 1e-6) {
            for (const Piece& p : cp->pieces)
                put(band, p, y_, instance);
            y_ += cp->height;
            return;
        }
        // A band without memo text moves whole to the next page when it
        // fits there; memo text is split at the page end. What the band
        // prints may depend on the page: it is composed again there.
        Composed again;
        if ((!cp->hasMemo || band.keepsTogether()) && y_ > bodyTop_) {
            newPage();
            again = compose(band);
            cp = &again;
            if (y_ + cp->height <= bottomLimit() + 1e-6) {
                for (const Piece& p : cp->pieces)
                    put(band, p, y_, instance);
                y_ += cp->height;
                return;
            }
        }
        const Composed& c = *cp;
        // Points into the pieces of `composed` or `again`, both of which outlive the loop.
        std::vector<const Piece*> left;
        for (const Piece& p : c.pieces)
            left.push_back(&p);
        // How much of the band's height went to earlier pages. With ten lines of 5 mm and 22 mm of
        // room, four lines print; the fifth starts at 20 mm, so the offset becomes 20 and that
        // line lands at the top of the next page.
        double offset = 0;
        for (;;) {
            const double room = bottomLimit() - y_;
            std::vector<const Piece*> later;
            bool placed = false;
            for (const Piece* p : left) {
                // The small tolerance keeps rounding in the millimetre sums from pushing out a
                // piece that fits exactly.
                if (p->rect.bottom() - offset <= room + 1e-6) {
                    put(band, *p, y_ - offset, instance);
                    placed = true;
                } else {
                    later.push_back(p);
                }
            }
            if (later.empty()) {
                y_ += std::min(c.height - offset, room);
                return;
            }
            if (!placed && y_ <= bodyTop_) {
                // Taller than an empty page: print it cut rather than loop.
                put(band, *later.front(), y_ - later.front()->rect.top(), instance);
                // Each pass over an empty page thus uses up at least one piece, which makes the
                // loop end.
                later.erase(later.begin());
                if (later.empty()) {
                    // Marks the page as full, so that the next band with any height moves to a new
                    // one.
                    y_ = bottomLimit();
                    return;
                }
            }
            newPage();
            left = later;
            // The topmost remaining piece sets the offset; pieces need not be in order of height.
            offset = left.front()->rect.top();
            for (const Piece* p : left)
                offset = std::min(offset, p->rect.top());
        }
    }

    Report& report_;
    PageSink& sink_;
    // Owned by the caller, which starts it at zero for each layout.
    int* instance_;
    ReportContext ctx_;
    LaidOutPage page_;
    const ReportBand* pageFooter_ = nullptr;
    std::vector<Running> running_;
    double top_ = 0;
    double footerHeight_ = 0;
    double y_ = 0;
    double bodyTop_ = 0;
    int pageNumber_ = 0;
    int openGroups_ = 0;
    bool pageOpen_ = false;
};

} // namespace

int ReportEngine::run(const ReportDocument& document, PageSink& sink) {
    int total = 0;
    for (const ReportDocument::Part& part : document.parts()) {
        Report& report = *part.report;
        int pageCount = 0;
        // The first pass sees a page count of 0. It calls neither beginReport nor endReport, and
        // its pages are not part of the total.
        if (report.printsPageCount()) {
            CountingSink counter;
            int instances = 0;
            pageCount = Layout(report, counter, 1, 0, &instances).run();
        }
        // Zero or negative copies still print one. Each copy reads the rows afresh and numbers its
        // pages from 1: three pages in two copies return 6.
        for (int copy = 1; copy <= std::max(1, part.copies); ++copy) {
            sink.beginReport(report);
            int instances = 0;
            total += Layout(report, sink, copy, pageCount, &instances).run();
            sink.endReport(report);
        }
    }
    sink.finish();
    return total;
}

} // namespace qv
