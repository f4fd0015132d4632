#pragma once
// How a date written as text reads: the one reading of the program, used by
// the date fields of the windows (typed or pasted) and by a date field of
// the database given a text (a workbook's cell in an import, say), so that
// the same text is the same date everywhere.
//
// A date text is three numbers, day, month and year, parted by one of
// kDateSeparators ("30.06.2026", "1.7.26", "15/03/15"); or digits alone as
// they are typed, ddMMyy or ddMMyyyy ("300626"); or yyyy-MM-dd. The day
// and the month have one or two digits, the year four or two; a year of two
// digits is read by fullYear.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace jet {

// The characters that part a date's day, month and year; each stands for
// the dot.
inline constexpr QStringView kDateSeparators = u".,/-";

// The year of a year written with two digits: the one of its century that
// falls within the 100 years from 90 before `currentYear` to 9 after it,
// the years of birth and of documents (in 2026: 15 is 2015, 35 is 2035, 36
// is 1936, 99 is 1999).
int fullYear(int twoDigitYear, int currentYear);

// Day, month and year of a text made of digits and separators only, as
// written (not checked), in the forms above but yyyy-MM-dd; nothing for any
// other text.
std::optional<std::array<QString, 3>> dateTextParts(const QString& text);

struct DateText {
    enum Kind {
        NoDate,      // no date text at all ("abc", "15.03", "15.03.2015 10:00")
        Date,        // a date that exists
        Incomplete,  // a part missing or of the wrong length ("30.06.", "1.7.126")
        Missing,     // a date that does not exist ("31.02.26")
    };
    Kind kind = NoDate;
    QDate date;       // Date: the date
    QString written;  // Incomplete: the parts as written, parted by dots;
                      // Missing: the date with its full year, "dd.MM.yyyy"
};

// Reads a date text (trimmed of blanks) in `currentYear`.
DateText readDateText(const QString& text, int currentYear);

// Reads a date with its time, as a workbook's cell shows or gives it: a
// date text read as above (a year of two digits too), blanks (or the "T"
// of yyyy-MM-ddTHH:mm:ss) and the time, hours of one digit or two and
// minutes, with or without seconds ("01.07.26 09:05", "01.07.2026
// 9:05:00"). Nothing for any other text, or a date or time that does not
// exist.
std::optional<QDateTime> readDateTimeText(const QString& text, int currentYear);

} // namespace jet
