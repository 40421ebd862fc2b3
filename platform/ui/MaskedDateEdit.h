#pragma once
#include <QDate>
#include <QLineEdit>

namespace qv {

// A date typed into the mask "99/99/9999": the separators stand in place,
// blank positions show "_" and read as blanks, so an empty field's text is
// "  /  /    " (never the empty text) and a half-typed one keeps its blanks
// ("12/  /    ").
class MaskedDateEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    static inline const QString BlankText = QStringLiteral("  /  /    ");

    explicit MaskedDateEdit(QWidget* parent = nullptr);

    // The field as typed, blanks included.
    QString text() const;
    // Fills the field from "dd/MM/yyyy" text; an empty text blanks it.
    void setText(const QString& text);
    bool isBlank() const { return text() == BlankText; }
    // The date the text stands for; invalid when blank or not a date.
    QDate date() const;
    // Shows a date in the short date form; an invalid date blanks the field.
    void setDate(const QDate& date);
    void clear() { setText(QString()); }
};

} // namespace qv
