// GeoCOM replies and GSI lines on arbitrary bytes: each line is split as a
// reply, matched against the request table, its fields counted and read as
// every kind of value, and read as a GSI line; nothing may read outside the
// text it was given, and no real read is anything but a finite number.
#include "fuzztarget.h"
#include "kestrane/drivers/totalstation/geocomcodec.h"
#include "kestrane/drivers/totalstation/ruvavgsiprocessor.h"

#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

FUZZ_TEST_ONE_INPUT(GeoComRepliesFuzz) {
    const QString line = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    QString fields;
    int returnCode = 0;
    GeoCom::ParseReply(line, fields, returnCode);
    GeoCom::TextOfReturnCode(returnCode);
    GeoCom::FitsRequest(GeoCom::RpcOf(line), returnCode, fields);
    for (const QString& text : {fields, line}) {
        GeoCom::FieldReader reader(text);
        double real = 0.0;
        int integer = 0;
        QString word;
        while (reader.NextReal(real) && reader.NextInt(integer) && reader.NextText(word)) {
            if (!std::isfinite(real))
                std::abort();
        }
    }
    RuvavGSIProcessor::GSINameVector names;
    RuvavGSIProcessor::ProcessGSI(line, names);
    return 0;
}
