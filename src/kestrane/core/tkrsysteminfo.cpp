/*
 * Turns what is known of an instrument into translated report lines and copies it between objects.
 * MakeReport fixes the order, identification before capabilities, and the kinds here vary the
 * report by overriding the two functions that add those parts. Their overrides call the base
 * version first, so the general lines lead each part. CopyFrom likewise takes the shared fields
 * first and then the kind's own, if the source is of that kind. Most lines pass through Format,
 * where the translated text itself is the printf format.
 */
#include "kestrane/core/tkrsysteminfo.h"

#include "ulvo/ulvolang.h"

namespace {

// The arguments go through C varargs, so numbers and char pointers are fine but a QString is not.
// A translated format must keep the specifiers of the original in number, type and order, since
// nothing checks them at run time.
template <typename... Args> QString Format(const QString& format, Args... args) {
    return QString::asprintf(format.toUtf8().constData(), args...);
}

// A translated format with one text value.
QString TextLine(const char* format, const QString& value) {
    // The value is an argument and not part of the format, so a percent sign in it prints as it
    // is. The UTF-8 buffer behind qUtf8Printable lives until the end of the full expression, which
    // is long enough for the call.
    return Format(Tr(format), qUtf8Printable(value));
}

// An empty value drops the whole line, so the report shows no label without a text behind it.
void AddTextLineIfSet(QStringList& lines, const char* format, const QString& value) {
    if (!value.isEmpty())
        lines.append(TextLine(format, value));
}

// The emScon kind's lines: translated label, then the value, then the suffix.
QString LabelFormat(const char* label, const char* specifier, const QString& suffix = QString()) {
    // Only the label is translated here; a suffix that needs translation arrives translated. The
    // parts are joined without a separator, so labels bring their own trailing space: "ADM Serial
    // Number " and "%s" give "ADM Serial Number %s". Label and suffix become format text, where a
    // literal percent sign would have to be doubled.
    return Tr(label) + QString::fromLatin1(specifier) + suffix;
}

// The suffix follows the value directly: "Microprocessor Speed ", the value 500 and " MHz" give
// "Microprocessor Speed 500 MHz".
void AddLabelTextIfSet(QStringList& lines, const char* label, const QString& value,
                       const QString& suffix = QString()) {
    if (!value.isEmpty())
        lines.append(Format(LabelFormat(label, "%s", suffix), qUtf8Printable(value)));
}

void AddFlagLine(QStringList& lines, bool flag, const char* whenSet, const char* whenClear) {
    lines.append(Tr(flag ? whenSet : whenClear));
}

QString YesNo(bool flag) {
    return UlvoLang.Translate(flag ? QStringLiteral("Yes") : QStringLiteral("No"));
}

// The tab indents the line under its heading. The name and the answer are translated separately
// from the pattern, so a motorized station gives a tab and then "Motorized: Yes".
void AddOptionLine(QStringList& lines, const char* name, bool flag) {
    lines.append(Format(UlvoLang.Translate(QStringLiteral("\t%s: %s")), qUtf8Printable(Tr(name)),
                        qUtf8Printable(YesNo(flag))));
}

// Zero is printed like any other number, unlike empty texts, which the text helpers can leave out.
void AddNumberLine(QStringList& lines, const char* name, int value) {
    lines.append(
        Format(UlvoLang.Translate(QStringLiteral("\t%s: %d")), qUtf8Printable(Tr(name)), value));
}

} // namespace

// Both calls are virtual, so a derived kind gets its own lines without overriding this function.
// The capabilities are gathered in a separate list, so an override of AddCapabilityLines starts
// with an empty one and cannot disturb the identification lines.
bool TkrSystemInfo::MakeReport(QStringList& lines) const {
    AddIdentificationLines(lines);
    QStringList capabilities;
    AddCapabilityLines(capabilities);
    lines.append(capabilities);
    return true;
}

bool TkrSystemInfo::AddIdentificationLines(QStringList& lines) const {
    AddTextLineIfSet(lines, "Tracker Model: %s", model);
    AddTextLineIfSet(lines, "Tracker Serial: %s", serial);
    // The version text stands alone without a label, so it has to be readable by itself.
    AddTextLineIfSet(lines, "%s", versionText);
    AddTextLineIfSet(lines, "Tracker Firmware: %s", firmware);
    return true;
}

bool TkrSystemInfo::AddCapabilityLines(QStringList& lines) const {
    // The sentence is translated first and then passed as the value of a bare "%s", so it is not
    // read as a format.
    lines.append(TextLine(
        "%s", UlvoLang.Translate(admCapable ? QStringLiteral("Tracker IS ADM Capable")
                                            : QStringLiteral("Tracker IS NOT ADM Capable"))));
    return true;
}

// Copies the fields that the kinds have in common, including ifmCapable, which the base report
// does not print. The overrides rely on this call for them and add just their own.
void TkrSystemInfo::CopyFrom(const TkrSystemInfo& other) {
    model = other.model;
    serial = other.serial;
    versionText = other.versionText;
    firmware = other.firmware;
    admCapable = other.admCapable;
    ifmCapable = other.ifmCapable;
    overviewCamera = other.overviewCamera;
    levelEnabled = other.levelEnabled;
    weatherStationEnabled = other.weatherStationEnabled;
}

// The three flags are base class members, but the base report leaves them out, so a kind that
// wants them shown adds the lines itself.
bool RuvavEmsconSystemInfo::AddCapabilityLines(QStringList& lines) const {
    TkrSystemInfo::AddCapabilityLines(lines);
    AddFlagLine(lines, weatherStationEnabled, "Weather Station IS Enabled",
                "Weather Station IS NOT Enabled");
    AddFlagLine(lines, overviewCamera, "Camera IS Enabled", "Camera IS NOT Enabled");
    AddFlagLine(lines, levelEnabled, "Level IS Enabled", "Level IS NOT Enabled");
    return true;
}

// Shared by the two emScon kinds, whose CopyFrom calls it after the base copy and after checking
// the source's kind. It does not copy the base fields itself, so calling it alone would leave
// model, serial and firmware unchanged.
void RuvavEmsconSystemInfo::CopyEmsconFields(const RuvavEmsconSystemInfo& from) {
    systemSoftwareVersion = from.systemSoftwareVersion;
    tpBootVersion = from.tpBootVersion;
    trackerProcessorType = from.trackerProcessorType;
    microprocessorType = from.microprocessorType;
    microprocessorSpeed = from.microprocessorSpeed;
    trackerSensorType = from.trackerSensorType;
    admFirmwareVersion = from.admFirmwareVersion;
    admSerialNumber = from.admSerialNumber;
    probeType = from.probeType;
    probeFirmwareVersion = from.probeFirmwareVersion;
    probeSerialNumber = from.probeSerialNumber;
    probeButtonType = from.probeButtonType;
    probePresent = from.probePresent;
    probeHasWideAngleReceiver = from.probeHasWideAngleReceiver;
    nivelMountOffset = from.nivelMountOffset;
}

// Builds its lines from a translated label plus a specifier, where RuvavLittleESSystemInfo
// translates whole formats. The texts handed to translation therefore differ between the two, even
// where the printed lines look alike.
bool RuvavESSystemInfo::AddIdentificationLines(QStringList& lines) const {
    TkrSystemInfo::AddIdentificationLines(lines);
    // The base call has already printed this text without a label; here it comes again with its
    // name and the order of its parts.
    AddLabelTextIfSet(lines, "emScon Version Number ", versionText,
                      UlvoLang.Translate(QStringLiteral(" (major.minor.build)")));
    AddLabelTextIfSet(lines, "System Software Version ", systemSoftwareVersion);
    AddLabelTextIfSet(lines, "Tracker FirmWare Version Number ", firmware);
    AddLabelTextIfSet(lines, "TP Boot Version Number ", tpBootVersion);
    AddLabelTextIfSet(lines, "TP Firmware Version Number ", tpFirmwareVersion);
    AddLabelTextIfSet(lines, "LCP Firmware Version Number ", lcpFirmwareVersion);
    AddLabelTextIfSet(lines, "Tracker Processor Type ", trackerProcessorType);
    AddLabelTextIfSet(lines, "Microprocessor Type ", microprocessorType);
    AddLabelTextIfSet(lines, "Microprocessor Speed ", microprocessorSpeed, QStringLiteral(" MHz"));
    AddLabelTextIfSet(lines, "Tracker Sensor Type  ", trackerSensorType);
    AddLabelTextIfSet(lines, "ADM Firmware Version ", admFirmwareVersion);
    AddLabelTextIfSet(lines, "ADM Serial Number ", admSerialNumber);
    AddLabelTextIfSet(lines, "Nivel Firmware Version ", nivelFirmwareVersion);
    AddLabelTextIfSet(lines, "Nivel Serial Number ", nivelSerialNumber);
    // Added without a test, because a number has no empty state: an offset of 0 prints as 0.000000
    // radians.
    lines.append(Format(
        LabelFormat("Nivel mount offset = ", "%f", UlvoLang.Translate(QStringLiteral(" radians"))),
        nivelMountOffset));
    AddLabelTextIfSet(lines, "Meteo Station ", meteoStation);
    AddLabelTextIfSet(lines, "Meteo Station Firmware ", meteoStationFirmware);
    // Without a probe the whole block is skipped, even if probe texts are still stored. With one,
    // each empty text is still left out.
    if (probePresent) {
        AddLabelTextIfSet(lines, "Probe Type ", probeType);
        AddLabelTextIfSet(lines, "Probe Firmware Version ", probeFirmwareVersion);
        AddLabelTextIfSet(lines, "Probe Serial Number ", probeSerialNumber);
        AddLabelTextIfSet(lines, "Probe Button Type ", probeButtonType);
        if (probeHasWideAngleReceiver)
            lines.append(UlvoLang.Translate(QStringLiteral("Probe has Wide Angle Receiver")));
    }
    if (atrPresent) {
        // Unlike AddLabelTextIfSet, this adds the line for an empty value too, so a present target
        // recognition unit shows its name and both versions even when they are blank.
        const auto text = [&lines](const char* label, const QString& value) {
            lines.append(Format(LabelFormat(label, "%s"), qUtf8Printable(value)));
        };
        text("Auto Target Recognition (PowerLock) ", atrName);
        text("ATR Firmware Version  ", atrFirmwareVersion);
        text("ATR Hardware Version ", atrHardwareVersion);
        const QString metres = QStringLiteral(" m");
        // The numbers print with the six decimals of "%f", so a distance of 160 reads 160.000000
        // m.
        lines.append(Format(LabelFormat("ATR Max Distance = ", "%f", metres), atrMaxDistance));
        lines.append(Format(LabelFormat("ATR Min Distance = ", "%f", metres), atrMinDistance));
        lines.append(
            Format(UlvoLang.Translate(QStringLiteral("ATR Field of View = %f ")), atrFieldOfView));
        lines.append(Format(LabelFormat("ATR Max Tracking Speed = ", "%f", QStringLiteral(" m/s")),
                            atrMaxTrackingSpeed));
    }
    return true;
}

void RuvavESSystemInfo::CopyFrom(const TkrSystemInfo& other) {
    TkrSystemInfo::CopyFrom(other);
    // The base call has already taken the shared fields, so a source of another kind still
    // supplies model, serial and the capability flags. The emScon fields and the two firmware
    // versions below need a source of this same kind.
    if (const auto* es = dynamic_cast<const RuvavESSystemInfo*>(&other)) {
        CopyEmsconFields(*es);
        tpFirmwareVersion = es->tpFirmwareVersion;
        lcpFirmwareVersion = es->lcpFirmwareVersion;
    }
}

bool RuvavLittleESSystemInfo::AddIdentificationLines(QStringList& lines) const {
    TkrSystemInfo::AddIdentificationLines(lines);
    // The whole line, value position included, is one translated text, so a translation may put
    // the value elsewhere but must keep its single "%s".
    AddTextLineIfSet(lines, "System Software Version %s", systemSoftwareVersion);
    AddTextLineIfSet(lines, "emScon Version Number %s (major.minor.build)", versionText);
    AddTextLineIfSet(lines, "Tracker FirmWare Version Number %s", firmware);
    AddTextLineIfSet(lines, "TP Boot Version Number %s", tpBootVersion);
    AddTextLineIfSet(lines, "Tracker Processor Type %s", trackerProcessorType);
    AddTextLineIfSet(lines, "Microprocessor Type %s", microprocessorType);
    // The unit follows the value without a space here, so 500 prints as 500MHz.
    AddTextLineIfSet(lines, "Microprocessor Speed %sMHz", microprocessorSpeed);
    AddTextLineIfSet(lines, "Tracker Sensor Type %s", trackerSensorType);
    AddTextLineIfSet(lines, "ADM Firmware Version %s", admFirmwareVersion);
    AddTextLineIfSet(lines, "ADM Serial Number %s", admSerialNumber);
    AddTextLineIfSet(lines, "Nivel Firmware Version %s", nivelFirmwareVersion);
    AddTextLineIfSet(lines, "Nivel Serial Number %s", nivelSerialNumber);
    lines.append(Format(UlvoLang.Translate(QStringLiteral("Nivel mount offset = %f radians")),
                        nivelMountOffset));
    AddTextLineIfSet(lines, "Meteo Station %s", meteoStation);
    AddTextLineIfSet(lines, "Meteo Station Firmware %s", meteoStationFirmware);
    // Follows the same rule as in RuvavESSystemInfo: probePresent decides on the block, and empty
    // texts within it are dropped.
    if (probePresent) {
        AddTextLineIfSet(lines, "Probe Type %s", probeType);
        AddTextLineIfSet(lines, "Probe Firmware Version %s", probeFirmwareVersion);
        AddTextLineIfSet(lines, "Probe Serial Number %s", probeSerialNumber);
        AddTextLineIfSet(lines, "Probe Button Type %s", probeButtonType);
        if (probeHasWideAngleReceiver)
            lines.append(UlvoLang.Translate(QStringLiteral("Probe has Wide Angle Receiver")));
    }
    if (atrPresent) {
        // Uses TextLine directly instead of the variant that skips empty values, so these three
        // lines appear whenever the unit is present.
        lines.append(TextLine("Auto Target Recognition (PowerLock) %s", atrName));
        lines.append(TextLine("ATR Firmware Version %s", atrFirmwareVersion));
        lines.append(TextLine("ATR Hardware Version %s", atrHardwareVersion));
        lines.append(
            Format(UlvoLang.Translate(QStringLiteral("ATR Max Distance = %f m")), atrMaxDistance));
        lines.append(
            Format(UlvoLang.Translate(QStringLiteral("ATR Min Distance = %f m")), atrMinDistance));
        lines.append(
            Format(UlvoLang.Translate(QStringLiteral("ATR Field of View = %f ")), atrFieldOfView));
        lines.append(Format(UlvoLang.Translate(QStringLiteral("ATR Max Tracking Speed = %f m/s")),
                            atrMaxTrackingSpeed));
    }
    return true;
}

void RuvavLittleESSystemInfo::CopyFrom(const TkrSystemInfo& other) {
    TkrSystemInfo::CopyFrom(other);
    // A RuvavESSystemInfo fails this cast, although it has the emScon fields too; only the base
    // fields are taken from it.
    if (const auto* little = dynamic_cast<const RuvavLittleESSystemInfo*>(&other))
        CopyEmsconFields(*little);
}

bool RuvavTPSystemInfo::AddIdentificationLines(QStringList& lines) const {
    TkrSystemInfo::AddIdentificationLines(lines);
    // Each text is translated as a whole and then passed as a value, so a percent sign in it is
    // harmless. Empty results are skipped, so unused entries leave no gaps in the report.
    for (const QString& text : infoLines)
        AddTextLineIfSet(lines, "%s", UlvoLang.Translate(text));
    return true;
}

bool RuvavTPSystemInfo::AddCapabilityLines(QStringList& lines) const {
    TkrSystemInfo::AddCapabilityLines(lines);
    // Same flag as the weather station line of the emScon kinds, with a wording of its own; the
    // camera and level lines match theirs.
    AddFlagLine(lines, weatherStationEnabled, "Thommen Station IS Enabled",
                "Thommen IS NOT Enabled");
    AddFlagLine(lines, overviewCamera, "Camera IS Enabled", "Camera IS NOT Enabled");
    AddFlagLine(lines, levelEnabled, "Level IS Enabled", "Level IS NOT Enabled");
    return true;
}

void RuvavTPSystemInfo::CopyFrom(const TkrSystemInfo& other) {
    TkrSystemInfo::CopyFrom(other);
    if (const auto* tp = dynamic_cast<const RuvavTPSystemInfo*>(&other)) {
        // The lines are copied by position, empty ones included, so a text left from an earlier
        // state does not survive the copy.
        for (int i = 0; i < kInfoLines; ++i)
            infoLines[i] = tp->infoLines[i];
    }
}

bool RuvavLMFSystemInfo::AddIdentificationLines(QStringList& lines) const {
    TkrSystemInfo::AddIdentificationLines(lines);
    // Printed for either value and placed after the base's firmware line, which it refers to.
    AddFlagLine(lines, firmwareCompatible, "IS Compatible With Installed Firmware",
                "NOT Compatible With Installed Firmware");
    return true;
}

void RuvavLMFSystemInfo::CopyFrom(const TkrSystemInfo& other) {
    TkrSystemInfo::CopyFrom(other);
    // A source of another kind leaves the flag as it was, so it does not tell whether that source
    // was compatible.
    if (const auto* lmf = dynamic_cast<const RuvavLMFSystemInfo*>(&other))
        firmwareCompatible = lmf->firmwareCompatible;
}

// The options are listed whether present or not, each answered with Yes or No, so an absent
// feature is stated and not just missing.
bool TotalStationSystemInfo::AddIdentificationLines(QStringList& lines) const {
    TkrSystemInfo::AddIdentificationLines(lines);
    AddOptionLine(lines, "Motorized", motorized);
    AddOptionLine(lines, "Laser Pointer", laserPointer);
    AddOptionLine(lines, "ATR", atr);
    AddOptionLine(lines, "PowerSearch", powerSearch);
    AddOptionLine(lines, "EGL", egl);
    AddOptionLine(lines, "Laser Plumbed", laserPlumbed);
    AddOptionLine(lines, "AutoCollimation Lamp", autoCollimationLamp);
    // An empty string makes a blank line that sets the weather block apart; the one at the end
    // separates it from the capabilities that MakeReport appends next.
    lines.append(QString());
    lines.append(UlvoLang.Translate(QStringLiteral("Weather")));
    AddOptionLine(lines, "Enabled", weatherEnabled);
    AddNumberLine(lines, "Port", port);
    AddNumberLine(lines, "Frequency", frequency);
    lines.append(QString());
    return true;
}

bool TotalStationSystemInfo::AddCapabilityLines(QStringList& lines) const {
    TkrSystemInfo::AddCapabilityLines(lines);
    // Name and value are both arguments of one small pattern. An empty release still gives the
    // line, with nothing after the colon.
    lines.append(Format(UlvoLang.Translate(QStringLiteral("%s: %s")),
                        qUtf8Printable(UlvoLang.Translate(QStringLiteral("GeoCom Release"))),
                        qUtf8Printable(geoComRelease)));
    // The doubled percent sign prints a single one, so a capacity of 80 gives "Battery Capacity:
    // 80%".
    lines.append(Format(UlvoLang.Translate(QStringLiteral("%s: %d%%")),
                        qUtf8Printable(UlvoLang.Translate(QStringLiteral("Battery Capacity"))),
                        batteryCapacity));
    lines.append(QString());
    return true;
}
