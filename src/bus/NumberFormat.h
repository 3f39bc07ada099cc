#pragma once
// Number and date patterns of the program's texts, written with the user's locale (the default QLocale).
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>

namespace qm {

// A number in a pattern such as "#,##0", "###,###,##0 kms", "#0.00" or "# ### ###":
// "#" is a digit shown only when needed, "0" a digit always shown, a "," among the integer placeholders groups the
// integer part in threes with the locale's group separator, "." is the locale's decimal sign followed by as many
// decimals as placeholders ("#" decimals are dropped when they are trailing zeros); any other character is copied
// where it stands, a literal among the integer placeholders included ("# ### ###" gives "6 920 182").
// The value is rounded half away from zero; a value that rounds to zero has no minus sign.
QString formatNumber(double value, QStringView pattern, const QLocale& locale = QLocale());

// A date and time in a pattern of "yyyy" year, "MMMM" month name, "MM" month, "dddd" weekday name, "dd" day,
// "hh" hour 00 to 23, "mm" minute and "ss" second, names in the locale's language; any other character is copied.
QString formatDateTime(const QDateTime& at, QStringView pattern, const QLocale& locale = QLocale());

// The locale's general date-and-time text (short date and time; the time is left out at midnight).
QString generalDateTime(const QDateTime& at, const QLocale& locale = QLocale());
// The locale's long time with seconds and without a time zone ("14:05:09").
QString longTime(QTime time, const QLocale& locale = QLocale());
// The locale's long date ("Tuesday, 2 January 2005").
QString longDate(QDate date, const QLocale& locale = QLocale());
// The four-digit year of a two-digit one: 30 to 99 are 19xx, 00 to 29 are 20xx.
int fourDigitYear(int twoDigitYear);

}  // namespace qm
