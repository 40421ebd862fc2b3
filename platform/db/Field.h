#pragma once
#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace qv {

class Query;

// A value as plain text: the general number text, the short date (and
// long time), bytes one character each; empty for null.
QString PlainText(const QVariant& v);

// Whether values of the type are whole numbers, of any width and sign.
bool isIntegerType(int typeId);

// One column of a dataset, read from (and written to) its current row.
class Field {
public:
    Field(Query* owner, int index, const QString& name, QMetaType type);

    const QString& fieldName() const { return name_; }
    int index() const { return index_; }
    QMetaType type() const { return type_; }
    bool isNumeric() const;
    bool isInteger() const;
    bool isDate() const;

    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    int asInteger() const;
    double asFloat() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    // The text a grid shows: the display format for numbers, the short date
    // for dates, the edit mask's picture of a text (a time stored as "1700"
    // shows as "17:00"), the plain text otherwise.
    QString displayText() const;

    void setValue(const QVariant& v);
    void clear() { setValue(QVariant()); }
    // Converts text the way an operator types it: regional decimal comma for
    // numbers, dd/MM/yyyy for dates. Throws DatabaseError on bad text.
    void setAsString(const QString& text);
    void setAsInteger(int v) { setValue(v); }
    void setAsFloat(double v) { setValue(v); }
    void setAsDate(const QDate& v) { setValue(v); }

    const QString& displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& fmt) { displayFormat_ = fmt; }
    const QString& editMask() const { return editMask_; }
    void setEditMask(const QString& mask) { editMask_ = mask; }

    // Formats a value of this field's type as displayText does.
    QString formatForDisplay(const QVariant& v) const;

private:
    Query* owner_;
    int index_;
    QString name_;
    QMetaType type_;
    QString displayFormat_;
    QString editMask_;
};

} // namespace qv
