#include "routines/TextRoutines.h"

namespace qv {

QString RemoveAccents(const QString& text) {
    static const QString accented = QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ");
    static const QString plain = QStringLiteral("aaeouaoaeioucuAAEOUAOAEIOUCU");

    QString result = text;
    for (QChar& c : result) {
        const qsizetype index = accented.indexOf(c);
        if (index >= 0)
            c = plain.at(index);
    }
    return result;
}

int PosFrom(const QString& substring, const QString& text, int start) {
    if (substring.isEmpty())
        return 0;
    const qsizetype from = start < 1 ? 0 : start - 1;
    if (from > text.size() - substring.size())
        return 0;
    return static_cast<int>(text.indexOf(substring, from, Qt::CaseSensitive) + 1);
}

int LastCharPos(const QString& character, const QString& text) {
    if (character.size() != 1)
        return 0;
    return static_cast<int>(text.lastIndexOf(character.at(0)) + 1);
}

} // namespace qv
