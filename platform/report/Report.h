#pragma once
#include "platform/report/PageSetup.h"
#include "platform/report/ReportBand.h"

#include <deque>
#include <memory>
#include <vector>

namespace qv {

class Query;

// A banded report definition. A printout is one class derived from this,
// whose constructor declares the paper and the bands with their elements
// in the order they print:
//
//   SupplierList::SupplierList() : Report("Relatório Sintético dos Fornecedores") {
//       page() = PageSetup::a4().margins(10);
//       auto& head = pageHeader(20);
//       head.label("Relatório de Fornecedores - Sintético", {0, 0, 120, 6}).bold();
//       auto& row = detail(5);
//       row.field("nome", {0, 0, 90, 5});
//   }
//
// Bands print in this order: page header, title (first page only), column
// header, then per row the group headers that start, the detail band and its
// children, the group footers that end, and at the end the summary; the page
// footer closes every page. A band that does not fit goes to the next page,
// where the page header, column header and repeating group headers print
// again; a band with memo text that does not fit is split across the page
// end.
class Report {
public:
    using ValueFn = ReportElement::ValueFn;

    explicit Report(const QString& caption);
    virtual ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // The text of the preview window's title bar.
    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption) { caption_ = caption; }

    PageSetup& page() { return page_; }
    const PageSetup& page() const { return page_; }
    // The font new elements start with.
    ReportFont& defaultFont() { return font_; }

    ReportBand& title(double heightMm);
    ReportBand& pageHeader(double heightMm);
    ReportBand& columnHeader(double heightMm);
    // Group headers nest in the order they are declared (the first is the
    // outermost); a group starts whenever its key changes from one row to
    // the next.
    ReportBand& groupHeader(double heightMm, ValueFn key);
    ReportBand& groupHeader(double heightMm, const QString& keyColumn);
    ReportBand& groupFooter(ReportBand& header, double heightMm);
    ReportBand& detail(double heightMm);
    ReportBand& summary(double heightMm);
    ReportBand& pageFooter(double heightMm);
    // A band printed right after `parent` each time it prints.
    ReportBand& child(ReportBand& parent, double heightMm);

    // The rows of the detail band (not owned). Without rows the detail band
    // prints once.
    void setRows(RowSource* rows) { rows_ = rows; }
    void setRows(Query& query);
    RowSource& rows() const;

    ReportBand* band(BandKind kind) const;
    const std::vector<ReportBand*>& groups() const { return groups_; }
    const std::deque<ReportBand>& bands() const { return bands_; }
    // An element by the name given to it, in any band; null when none.
    ReportElement* element(const QString& name);
    // Whether some element prints the page count.
    bool printsPageCount() const;

private:
    ReportBand& make(BandKind kind, double heightMm, const QString& name);

    QString caption_;
    PageSetup page_ = PageSetup::a4();
    ReportFont font_;
    std::deque<ReportBand> bands_;
    std::vector<ReportBand*> groups_;
    RowSource* rows_ = nullptr;
    std::unique_ptr<RowSource> ownRows_;
    mutable SingleRow single_;
};

} // namespace qv
