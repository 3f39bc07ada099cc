#pragma once
// Lets GoogleTest print Qt strings in failure messages and after "<<". Included into every test file by the
// build (a printer seen by only some files would be an ODR clash).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << '"' << s.toStdString() << '"'; }
inline std::ostream& operator<<(std::ostream& os, const QStringList& l) {
    return os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}
inline void PrintTo(const QString& s, std::ostream* os) { *os << s; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '[' << b.toHex(' ').toUpper().toStdString() << ']'; }
