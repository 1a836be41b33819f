#include "ulvo/stringhelper.h"

#include "framework/archive.h"

#include <QRegularExpression>
#include <cerrno>
#include <exception>
#include <system_error>

namespace {

bool IsAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Decimal digit strings of any length, most significant digit first.
QString WithoutLeadingZeros(const QString& digits) {
    qsizetype first = 0;
    while (first + 1 < digits.size() && digits[first] == QLatin1Char('0'))
        ++first;
    return digits.mid(first);
}

// -1, 0 or 1 as a is less than, equal to or greater than b.
int CompareDigits(const QString& a, const QString& b) {
    const QString x = WithoutLeadingZeros(a);
    const QString y = WithoutLeadingZeros(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x < y ? -1 : (x == y ? 0 : 1);
}

QString AddDigits(const QString& a, const QString& b) {
    QString sum;
    int carry = 0;
    for (qsizetype i = a.size() - 1, j = b.size() - 1; i >= 0 || j >= 0 || carry; --i, --j) {
        int digit = carry;
        if (i >= 0)
            digit += a[i].unicode() - '0';
        if (j >= 0)
            digit += b[j].unicode() - '0';
        carry = digit / 10;
        sum.prepend(QChar(u'0' + digit % 10));
    }
    return WithoutLeadingZeros(sum);
}

// a - b for a not less than b.
QString SubtractDigits(const QString& a, const QString& b) {
    QString difference;
    int borrow = 0;
    for (qsizetype i = a.size() - 1, j = b.size() - 1; i >= 0; --i, --j) {
        int digit = a[i].unicode() - '0' - borrow;
        if (j >= 0)
            digit -= b[j].unicode() - '0';
        borrow = digit < 0 ? 1 : 0;
        difference.prepend(QChar(u'0' + digit + 10 * borrow));
    }
    return WithoutLeadingZeros(difference);
}

int LastSeparator(const QString& path) {
    return int(qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))));
}

// Adds one to the name's trailing digits in place, keeping their width
// unless they were all nines; false when the name ends in no digit. The same
// as counting on by one in general, without the parts made on the way.
bool CountOnByOne(QString& name) {
    qsizetype position = name.size();
    if (position == 0 || !IsAsciiDigit(name[position - 1]))
        return false;
    while (position > 0 && IsAsciiDigit(name[position - 1])) {
        QChar& digit = name[position - 1];
        if (digit != QLatin1Char('9')) {
            digit = QChar(char16_t(digit.unicode() + 1));
            return true;
        }
        digit = QLatin1Char('0');
        --position;
    }
    name.insert(position, QLatin1Char('1'));
    return true;
}

} // namespace

namespace StringHelper {

int NameCompare(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0 ? 1 : 0;
}

bool IsValidNumString(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?\\s*$"));
    return number.match(text).hasMatch();
}

bool IsBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

bool DivideNumberedName(const QString& name, QString& stem, QString& numberText) {
    int start = int(name.size());
    while (start > 0 && IsAsciiDigit(name[start - 1]))
        --start;
    if (start == name.size())
        return false;
    stem = name.left(start);
    numberText = name.mid(start);
    return true;
}

void IncrementName(QString& name, int step) {
    if (step == 1 && CountOnByOne(name))
        return;
    QString stem;
    QString numberText;
    if (!DivideNumberedName(name, stem, numberText)) {
        if (step > 0)
            name += QString::number(step);
        return;
    }
    // Counted on the digits themselves, so a number of any length counts on.
    const QString stepDigits = QString::number(qAbs(qint64(step)));
    QString digits;
    if (step >= 0)
        digits = AddDigits(numberText, stepDigits);
    else if (CompareDigits(numberText, stepDigits) <= 0)
        digits = QStringLiteral("0");
    else
        digits = SubtractDigits(numberText, stepDigits);
    if (numberText.size() > 1 && numberText.startsWith(QLatin1Char('0')))
        digits = digits.rightJustified(numberText.size(), QLatin1Char('0'));
    name = stem + digits;
}

void IncrementTargetName(QString& name, int step) {
    int lastDigit = int(name.size()) - 1;
    while (lastDigit >= 0 && !IsAsciiDigit(name[lastDigit]))
        --lastDigit;
    if (lastDigit < 0) {
        IncrementName(name, step);
        return;
    }
    QString numbered = name.left(lastDigit + 1);
    IncrementName(numbered, step);
    name = numbered;
}

int ReplaceCharacters(QString& text, const QString& characters, QChar replacement) {
    int replaced = 0;
    for (QChar& c : text) {
        if (characters.contains(c)) {
            c = replacement;
            ++replaced;
        }
    }
    return replaced;
}

QString ExtractFilenameFromPathname(const QString& path) {
    return path.mid(LastSeparator(path) + 1);
}

bool ExtractDirectoryAndFilenameFromPath(const QString& path, QString& directory,
                                         QString& filename) {
    const int separator = LastSeparator(path);
    if (path.isEmpty() || separator == path.size() - 1)
        return false;
    directory = separator < 0 ? QString() : path.left(separator);
    filename = path.mid(separator + 1);
    return true;
}

bool DissectOptionalCollectionAndGroupName(const QString& text, QString& collection,
                                           QString& name) {
    const int separator = int(text.indexOf(QStringLiteral("::")));
    if (separator < 0) {
        collection.clear();
        name = text;
        return false;
    }
    collection = text.left(separator);
    name = text.mid(separator + 2);
    return true;
}

QString GetLastErrorTrace(const QString& context) {
    const int systemError = errno;
    QString message;
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const CArchiveException& e) {
            message = e.Reason();
        } catch (const std::exception& e) {
            message = QString::fromLocal8Bit(e.what());
        } catch (...) {
            message = QStringLiteral("unknown exception");
        }
    } else {
        message = QString::fromStdString(std::generic_category().message(systemError));
    }
    return context.isEmpty() ? message : context + QStringLiteral(": ") + message;
}

} // namespace StringHelper
