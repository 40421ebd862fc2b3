#pragma once
#include <QValidator>

namespace qv {

// Turns what is typed into an edit into upper case as it is typed (the
// CharCase of the shop's name and password fields).
class UpperCaseValidator : public QValidator {
    Q_OBJECT
public:
    explicit UpperCaseValidator(QObject* parent = nullptr) : QValidator(parent) {}
    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override { input = input.toUpper(); }
};

} // namespace qv
