/*
 * Builds the message of a failed call, lets queries pass by default and keeps one version string
 * that SetLayerVersion replaces for later LayerVersion calls.
 */
#include "vendor/lmf/lmfcom.h"

namespace lmf {

namespace {
QString& layerVersion() {
    static QString version = QStringLiteral("1.3.0.0");
    return version;
}
} // namespace

LmfComError::LmfComError(HRESULT hr, QString interfaceName, QString description)
    : m_hr(hr), m_interface(std::move(interfaceName)), m_description(std::move(description)) {
    // Without the unsigned cast a negative code would print with a minus sign.
    m_what = QStringLiteral("0x%1 %2: %3")
                 .arg(quint32(m_hr), 8, 16, QLatin1Char('0'))
                 .arg(m_interface, m_description)
                 .toUtf8();
}

LmfComError LmfComError::FromLmfNumber(long number, QString interfaceName, QString description) {
    // Number 200004 becomes -200004, which what() shows as 0xfffcf2bc.
    return LmfComError(HRESULT(-number), std::move(interfaceName), std::move(description));
}

void LmfUnknown::CheckQuery(const IID&) const {}

QString LayerVersion() {
    return layerVersion();
}

void SetLayerVersion(const QString& version) {
    layerVersion() = version;
}

} // namespace lmf
