#pragma once
// GoogleTest prints Qt's strings as text, not as arrays of bytes: every
// test program's precompiled header includes this one first
// (cmake/BuildSpeed.cmake), so a failed comparison of a QString, a
// QByteArray or a list of them reads as what the program wrote.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(QStringView text, std::ostream* os) {
    *os << '"' << text.toString().toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"' << bytes.toStdString() << '"';
}

inline void PrintTo(QChar c, std::ostream* os) {
    *os << '\'' << QString(c).toStdString() << '\'';
}
