// libFuzzer target for the weather stations' reply readers: any bytes read
// as an AT meteo values line, a LOOP packet and both Thommen replies give a
// result that keeps its own rules, and no number read is other than
// finite.
#include "fuzztarget.h"
#include "kestrane/devices/weatherreplies.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace WeatherReplies;

FUZZ_TEST_ONE_INPUT(WeatherRepliesFuzz) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromLatin1(bytes);

    const AtMeteoValues values = ParseAtMeteoValues(text);
    for (int i = 0; i < 4; ++i) {
        if ((!values.present[i] && values.values[i] != 0.0) || !std::isfinite(values.values[i]))
            std::abort();
    }

    const std::optional<LoopReading> loop = ParseLoopPacket(bytes);
    if (loop.has_value() != (size == size_t(kLoopPacketSize) && data[0] == 0x01))
        std::abort();
    if (loop && (loop->humidity < 0.0 || loop->humidity > 255.0 ||
                 !std::isfinite(loop->fahrenheit) || !std::isfinite(loop->mmHg)))
        std::abort();

    const std::optional<ThommenReading> thommen = ParseThommenReading(text);
    if (thommen && (text.size() < kThommenShortestReply || thommen->temperature == 0.0 ||
                    !std::isfinite(thommen->pressure) || !std::isfinite(thommen->humidity) ||
                    !std::isfinite(thommen->temperature)))
        std::abort();

    const ThommenTpReading tp = ParseThommenTpReading(text);
    if (tp.Complete() &&
        (tp.pressureText == "---" || tp.humidityText == "---" || tp.temperatureText == "---"))
        std::abort();
    for (const std::optional<double>& value :
         {tp.pressure, tp.temperature, tp.temperature2, tp.humidity, tp.altitude}) {
        if (value && !std::isfinite(*value))
            std::abort();
    }
    for (const QString* value : {&tp.pressureText, &tp.temperatureText, &tp.temperature2Text,
                                 &tp.humidityText, &tp.altitudeText, &tp.dewPointText}) {
        for (const QChar c : *value) {
            if (c.isSpace())
                std::abort();
        }
    }
    return 0;
}
