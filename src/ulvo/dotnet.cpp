#include "ulvo/dotnet.h"

QStringList GetInstalledDotNetVersions() {
    // The newest framework the vendor automation libraries were written for.
    return {QStringLiteral("4.8")};
}
