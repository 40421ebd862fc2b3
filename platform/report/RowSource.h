#pragma once
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace qv {

class Query;
class Field;

// The rows a report's detail band prints, read in order from the first, as
// a dataset reads them: next() on the last row sets eof() and stays on that
// row; prior() steps back one row (the engine reads a group's last row again
// for its footer).
class RowSource {
public:
    virtual ~RowSource();
    virtual void first() = 0;
    virtual void next() = 0;
    virtual void prior() = 0;
    virtual bool eof() const = 0;
    // The current row's value of a column; an invalid QVariant when the
    // source has no such column.
    virtual QVariant value(const QString& column) const = 0;
};

// The rows of an open dataset. first() goes back to its first row, so a
// report can lay out its pages twice (once to count them).
class QueryRows : public RowSource {
public:
    explicit QueryRows(Query& query) : query_(query) {}
    void first() override;
    void next() override;
    void prior() override;
    bool eof() const override;
    QVariant value(const QString& column) const override;

private:
    Query& query_;
    mutable QHash<QString, Field*> fields_;
};

// Rows held in memory (a list the window built, a total per kind).
class TableRows : public RowSource {
public:
    explicit TableRows(const QStringList& columns);
    void append(const QVariantList& row) { rows_.push_back(row); }
    int rowCount() const { return static_cast<int>(rows_.size()); }

    void first() override {
        current_ = 0;
        eof_ = rows_.empty();
    }
    void next() override {
        if (current_ + 1 < rows_.size())
            ++current_;
        else
            eof_ = true;
    }
    void prior() override {
        eof_ = false;
        if (current_ > 0)
            --current_;
    }
    bool eof() const override { return eof_; }
    QVariant value(const QString& column) const override;

private:
    QHash<QString, int> index_;
    std::vector<QVariantList> rows_;
    size_t current_ = 0;
    bool eof_ = true;
};

// One row with no columns: a report whose detail prints once (a card
// filled from labels, a receipt header).
class SingleRow : public RowSource {
public:
    void first() override { done_ = false; }
    void next() override { done_ = true; }
    void prior() override { done_ = false; }
    bool eof() const override { return done_; }
    QVariant value(const QString&) const override { return {}; }

private:
    bool done_ = false;
};

} // namespace qv
