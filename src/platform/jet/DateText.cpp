/*
 * Reads date texts in three forms: yyyy-MM-dd is reordered into day, month and year; digits alone
 * are cut into two, two and the rest; any other text is split at the separators. readParts then
 * sorts the three parts into a date, an incomplete text or a date that does not exist.
 * readDateTimeText reads a time after such a date text.
 */
#include "platform/jet/DateText.h"

#include <QRegularExpression>
#include <QStringList>

namespace jet {

namespace {

// Only ASCII digits count, since isDigit also accepts digits of other scripts; an empty text is
// refused.
bool allDigits(QStringView s)
{
    for (QChar c : s)
        if (!c.isDigit() || c.unicode() >= 128)
            return false;
    return !s.isEmpty();
}

// Unlike allDigits, an empty text passes here; dateTextParts refuses it before calling this.
bool onlyDigitsAndSeparators(QStringView s)
{
    for (QChar c : s)
        if (!(c.isDigit() && c.unicode() < 128) && !kDateSeparators.contains(c))
            return false;
    return true;
}

// A date of the three parts as written: a day and a month of one or two
// digits, a year of two or four.
DateText readParts(const std::array<QString, 3>& parts, int currentYear)
{
    const QString& day = parts[0];
    const QString& month = parts[1];
    const QString& year = parts[2];
    DateText out;
    const bool complete = allDigits(day) && allDigits(month) && allDigits(year) && day.size() <= 2 &&
                          month.size() <= 2 && (year.size() == 2 || year.size() == 4);
    if (!complete) {
        out.kind = DateText::Incomplete;
        out.written = day + QLatin1Char('.') + month + QLatin1Char('.') + year;
        return out;
    }
    // Single digits are allowed here: "1.7.26" gives day 1, month 7.
    const int d = day.toInt(), m = month.toInt();
    const int y = year.size() == 2 ? fullYear(year.toInt(), currentYear) : year.toInt();
    if (!QDate::isValid(y, m, d)) {
        out.kind = DateText::Missing;
        // The parts are padded to full width, with the full year: "31.2.26" in 2026 is written
        // "31.02.2026".
        out.written = QStringLiteral("%1.%2.%3")
                          .arg(d, 2, 10, QLatin1Char('0'))
                          .arg(m, 2, 10, QLatin1Char('0'))
                          .arg(y, 4, 10, QLatin1Char('0'));
        return out;
    }
    out.kind = DateText::Date;
    out.date = QDate(y, m, d);
    return out;
}

} // namespace

int fullYear(int twoDigitYear, int currentYear)
{
    // In 2026, first is 1936 and the base century 1900: 36 gives 1936, kept; 35 gives 1935, below
    // first, so 2035. The % 100 keeps the written year within 0..99.
    const int first = currentYear - 90;
    int year = first - first % 100 + twoDigitYear % 100;
    if (year < first)
        year += 100;
    return year;
}

std::optional<std::array<QString, 3>> dateTextParts(const QString& text)
{
    if (text.isEmpty() || !onlyDigitsAndSeparators(text))
        return std::nullopt;
    if (allDigits(text)) {
        // Digits alone, as they are typed: ddMMyy or ddMMyyyy.
        if (text.size() != 6 && text.size() != 8)
            return std::nullopt;
        // mid(4) keeps a year of two or four digits as written.
        return std::array<QString, 3>{text.left(2), text.mid(2, 2), text.mid(4)};
    }
    QStringList parts;
    QString part;
    for (QChar c : text) {
        if (kDateSeparators.contains(c)) {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    parts << part;
    // An empty part is kept ("30.06." gives "30", "06", ""), and readParts calls it Incomplete.
    if (parts.size() != 3)
        return std::nullopt;
    return std::array<QString, 3>{parts.at(0), parts.at(1), parts.at(2)};
}

DateText readDateText(const QString& text, int currentYear)
{
    const QString s = text.trimmed();
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{1,2}-\\d{1,2}$"));
    // This must come before dateTextParts: the dash is a separator too, and there "2026" would be
    // read as the day.
    if (iso.match(s).hasMatch()) {
        const QStringList parts = s.split(QLatin1Char('-'));
        return readParts({parts.at(2), parts.at(1), parts.at(0)}, currentYear);
    }
    if (const auto parts = dateTextParts(s))
        return readParts(*parts, currentYear);
    return {};
}

std::optional<QDateTime> readDateTimeText(const QString& text, int currentYear)
{
    // The lazy first group takes the date text up to the blanks or the "T" before the time.
    static const QRegularExpression dateTime(QStringLiteral("^(\\S+?)(?:\\s+|T)(\\d{1,2}:\\d{2}(:\\d{2})?)$"));
    const QRegularExpressionMatch m = dateTime.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const DateText date = readDateText(m.captured(1), currentYear);
    // The format with seconds is chosen only when the seconds were captured.
    const QTime time = QTime::fromString(m.captured(2), m.hasCaptured(3) ? QStringLiteral("H:mm:ss") : QStringLiteral("H:mm"));
    if (date.kind != DateText::Date || !time.isValid())
        return std::nullopt;
    return QDateTime(date.date, time);
}

} // namespace jet
