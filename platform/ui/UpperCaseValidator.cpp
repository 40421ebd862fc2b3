#include "platform/ui/UpperCaseValidator.h"

namespace qv {

QValidator::State UpperCaseValidator::validate(QString& input, int& pos) const {
    const QString upper = input.toUpper();
    // Upper case keeps the length for the letters typed in a name or
    // password ('ß' aside, which would grow and is left as typed).
    if (upper.size() == input.size())
        input = upper;
    Q_UNUSED(pos);
    return Acceptable;
}

} // namespace qv
