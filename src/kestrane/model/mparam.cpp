#include "kestrane/model/mparam.h"

#include "framework/archive.h"
#include "framework/log.h"
#include "kestrane/base/units.h"
#include "kestrane/model/cformat.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"

#include <limits>
#include <stdexcept>

IMPLEMENT_SERIAL(MParam, CGridCell, 0)
IMPLEMENT_SERIAL(MParamBool, MParam, 0)
IMPLEMENT_SERIAL(MParamInt, MParam, 0)
IMPLEMENT_SERIAL(MParamDouble, MParam, 0)
IMPLEMENT_SERIAL(MParamDoubleLength, MParamDouble, 0)
IMPLEMENT_SERIAL(MParamCombo, MParam, 0)
IMPLEMENT_SERIAL(MParamButton, MParam, 0)

namespace {

bool IsBlankChar(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QLatin1Char('\v') || c == QLatin1Char('\f');
}

// The leading decimal integer of a text, as the C run time's atoi reads it:
// blanks, an optional sign, digits; 0 without digits, clamped to int.
int LeadingInt(const QString& text) {
    int i = 0;
    while (i < text.size() && IsBlankChar(text.at(i)))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    qint64 value = 0;
    for (; i < text.size() && IsCDigit(text.at(i)); ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            value = qint64(std::numeric_limits<int>::max()) + 1;
    }
    if (negative)
        value = -value;
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

// The leading decimal number of a text, as the C run time's atof reads it:
// blanks, an optional sign, digits with an optional decimal point, an
// optional exponent; 0 without digits. Always in the C notation, whatever
// the process locale.
double LeadingDouble(const QString& text) {
    int i = 0;
    while (i < text.size() && IsBlankChar(text.at(i)))
        ++i;
    const int start = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    if (ScanCDecimal(text, i) == 0)
        return 0.0;
    int end = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < text.size() && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-')))
            ++j;
        if (j < text.size() && IsCDigit(text.at(j))) {
            while (j < text.size() && IsCDigit(text.at(j)))
                ++j;
            end = j;
        }
    }
    bool ok = false;
    const double value = text.mid(start, end - start).toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

// ---------------------------------------------------------------- MParam

MParam::MParam() : m_name(QStringLiteral("no_name")) {}

MParam::MParam(const QString& name) : m_name(name) {}

MParam::~MParam() = default;

template <class ReadOwn> void MParam::LoadRecord(CArchive& ar, ReadOwn&& readOwn) {
    const QString name = m_name;
    try {
        MParam::Serialize(ar);
        readOwn();
    } catch (...) {
        m_name = name;
        throw;
    }
}

void MParam::SerializeInt32(CArchive& ar, int& value) {
    if (ar.IsStoring()) {
        MParam::Serialize(ar);
        ar << BYTE(0) << std::int32_t(value);
        return;
    }
    LoadRecord(ar, [&] {
        BYTE version = 0;
        std::int32_t read = 0;
        ar >> version >> read;
        value = read;
    });
}

void MParam::Serialize(CArchive& ar) {
    CGridCell::Serialize(ar);
    if (ar.IsStoring()) {
        ar << BYTE(0) << m_name;
        return;
    }
    BYTE version = 0;
    QString name;
    ar >> version >> name;
    m_name = name;
}

void MParam::SetText(const QString& text) {
    SetValFromString(text);
    CGridCell::SetText(GetValAsString());
    if (!(GetState() & GVIS_MODIFIED))
        SetState(GetState() | GVIS_MODIFIED);
}

MParam& MParam::operator=(const MParam& other) {
    if (this != &other)
        m_name = other.m_name;
    return *this;
}

QString MParam::GetValAsString() const {
    return QString();
}

void MParam::SetValFromString(const QString&) {}

void MParam::Debug() const {}

// ---------------------------------------------------------------- MParamBool

MParamBool::MParamBool() = default;

MParamBool::MParamBool(const QString& name, int value) : MParam(name), m_value(value) {}

void MParamBool::Serialize(CArchive& ar) {
    SerializeInt32(ar, m_value);
}

MParam& MParamBool::operator=(const MParam& other) {
    MParam::operator=(other);
    if (const auto* same = DynamicDowncast<MParamBool>(&other))
        m_value = same->m_value;
    return *this;
}

MParamBool& MParamBool::operator=(const MParamBool& other) {
    MParam::operator=(other);
    m_value = other.m_value;
    return *this;
}

QString MParamBool::GetValAsString() const {
    return UlvoLang.Translate(m_value ? QStringLiteral("True") : QStringLiteral("False"));
}

void MParamBool::SetValFromString(const QString& text) {
    // The word this cell shows in the current language reads back as true too.
    m_value = StringHelper::NameCompare(text, QStringLiteral("True")) ||
                      StringHelper::NameCompare(text, UlvoLang.Translate(QStringLiteral("True")))
                  ? 1
                  : 0;
}

// ---------------------------------------------------------------- MParamInt

MParamInt::MParamInt() = default;

MParamInt::MParamInt(const QString& name, int value) : MParam(name), m_value(value) {}

void MParamInt::Serialize(CArchive& ar) {
    SerializeInt32(ar, m_value);
}

MParam& MParamInt::operator=(const MParam& other) {
    MParam::operator=(other);
    if (const auto* same = DynamicDowncast<MParamInt>(&other))
        m_value = same->m_value;
    return *this;
}

MParamInt& MParamInt::operator=(const MParamInt& other) {
    MParam::operator=(other);
    m_value = other.m_value;
    return *this;
}

QString MParamInt::GetValAsString() const {
    return QString::asprintf("%d", m_value);
}

void MParamInt::SetValFromString(const QString& text) {
    m_value = LeadingInt(text);
}

// ---------------------------------------------------------------- MParamDouble

MParamDouble::MParamDouble() = default;

MParamDouble::MParamDouble(const QString& name, double value) : MParam(name), m_value(value) {}

void MParamDouble::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        MParam::Serialize(ar);
        ar << BYTE(0) << m_value;
        return;
    }
    LoadRecord(ar, [&] {
        BYTE version = 0;
        double value = 0.0;
        ar >> version >> value;
        m_value = value;
    });
}

MParam& MParamDouble::operator=(const MParam& other) {
    MParam::operator=(other);
    if (const auto* same = DynamicDowncast<MParamDouble>(&other))
        m_value = same->m_value;
    return *this;
}

MParamDouble& MParamDouble::operator=(const MParamDouble& other) {
    MParam::operator=(other);
    m_value = other.m_value;
    return *this;
}

QString MParamDouble::GetValAsString() const {
    return CFormatFixed(AdjustDoubleForRounding(m_value), 6);
}

void MParamDouble::SetValFromString(const QString& text) {
    m_value = LeadingDouble(text);
}

// ---------------------------------------------------------------- MParamDoubleLength

MParamDoubleLength::MParamDoubleLength() = default;

MParamDoubleLength::MParamDoubleLength(const QString& name, double metres)
    : MParamDouble(name, metres) {}

MParamDoubleLength& MParamDoubleLength::operator=(const MParamDoubleLength& other) {
    MParamDouble::operator=(other);
    return *this;
}

double MParamDoubleLength::UnitFactor() {
    return Units::MetersPerUnit(Units::distunit);
}

QString MParamDoubleLength::GetValAsString() const {
    return CFormatFixed(AdjustDoubleForRounding(m_value / UnitFactor()), 6);
}

void MParamDoubleLength::SetValFromString(const QString& text) {
    m_value = LeadingDouble(text) * UnitFactor();
}

// ---------------------------------------------------------------- MParamCombo

MParamCombo::MParamCombo() = default;

MParamCombo::MParamCombo(const QString& name, int selected, int type)
    : MParam(name), m_selected(selected), m_type(type), m_default(selected) {}

int MParamCombo::GetValue() const {
    // Without options there is nothing to check the index against yet.
    if (!m_fromRecord || m_options.isEmpty() || (m_selected >= 0 && m_selected < m_options.size()))
        return m_selected;
    if (!m_outsideLogged) {
        m_outsideLogged = true;
        AppLog::Warning(QStringLiteral("Combo \"%1\": the stored index %2 lies outside its %3 "
                                       "options; %4 is used")
                            .arg(GetName())
                            .arg(m_selected)
                            .arg(m_options.size())
                            .arg(m_default));
    }
    return m_default;
}

void MParamCombo::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        MParam::Serialize(ar);
        ar << BYTE(0) << std::int32_t(m_selected) << std::int32_t(m_type);
        return;
    }
    LoadRecord(ar, [&] {
        BYTE version = 0;
        std::int32_t selected = 0;
        std::int32_t type = 0;
        ar >> version >> selected >> type;
        m_selected = selected;
        m_type = type;
        m_fromRecord = true;
    });
}

MParam& MParamCombo::operator=(const MParam& other) {
    MParam::operator=(other);
    if (const auto* same = DynamicDowncast<MParamCombo>(&other)) {
        m_options = same->m_options;
        m_selected = same->m_selected;
        m_type = same->m_type;
        m_fromRecord = same->m_fromRecord;
    }
    return *this;
}

MParamCombo& MParamCombo::operator=(const MParamCombo& other) {
    MParam::operator=(other);
    m_options = other.m_options;
    m_selected = other.m_selected;
    m_type = other.m_type;
    m_fromRecord = other.m_fromRecord;
    return *this;
}

QString MParamCombo::GetValAsString() const {
    const int selected = GetValue();
    if (selected < 0 || selected >= m_options.size())
        throw std::invalid_argument(
            QStringLiteral("MParamCombo \"%1\": index %2 outside %3 options")
                .arg(GetName())
                .arg(selected)
                .arg(m_options.size())
                .toStdString());
    return m_options.at(selected);
}

void MParamCombo::SetValFromString(const QString& text) {
    for (int i = 0; i < m_options.size(); ++i)
        if (StringHelper::NameCompare(m_options.at(i), text))
            m_selected = i;
}

void MParamCombo::SetText(const QString& name, const QStringList& options) {
    SetName(name);
    m_options = options;
}

// ---------------------------------------------------------------- MParamButton

MParamButton::MParamButton() = default;

MParamButton::MParamButton(const QString& caption, const QString& label)
    : MParam(caption), m_label(label) {}

void MParamButton::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        MParam::Serialize(ar);
        ar << BYTE(1) << m_label;
        return;
    }
    LoadRecord(ar, [&] {
        BYTE version = 0;
        ar >> version;
        if (version >= 1) {
            QString label;
            ar >> label;
            m_label = label;
        }
    });
}

MParam& MParamButton::operator=(const MParam& other) {
    MParam::operator=(other);
    if (const auto* same = DynamicDowncast<MParamButton>(&other))
        m_label = same->m_label;
    return *this;
}

MParamButton& MParamButton::operator=(const MParamButton& other) {
    MParam::operator=(other);
    m_label = other.m_label;
    return *this;
}

void MParamButton::SetText(const QString& caption, const QString& label) {
    SetName(caption);
    m_label = label;
}
