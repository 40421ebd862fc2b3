#pragma once

#include <QLineEdit>

// Single-line edit whose text alignment is chosen by the published property
// `Alinhamento` (left, right or centred). Money and quantity fields use it
// right-aligned. Everything else (text, colours, signals, read-only,
// maximum length) is QLineEdit's own.
class TEditAlinh : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(TAlignment Alinhamento READ Alinhamento WRITE setAlinhamento)

public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)

    explicit TEditAlinh(QWidget* parent = nullptr);

    TAlignment Alinhamento() const { return alinhamento_; }
    // Takes effect at once; the text and every other property are kept.
    void setAlinhamento(TAlignment value);

private:
    TAlignment alinhamento_ = taLeftJustify;
};
