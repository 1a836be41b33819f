#pragma once
// The base library's text exchange for the dialogs' DoDataExchange. Numbers
// are shown as a person writes them: a double in plain decimals (no
// exponent) with at most 15 significant digits and no trailing zeros, so
// 0.1 + 0.2 shows "0.3" and 0.0000254 "0.0000254". Reading accepts blanks
// around a decimal number; anything else fails the exchange with a message.
#include "framework/ui/dataexchange.h"

namespace UlvoDDXFunctions {

void DDX_TextUlvo(DataExchange& dx, int id, int& value);
void DDX_TextUlvo(DataExchange& dx, int id, double& value);
void DDX_TextUlvo(DataExchange& dx, int id, QString& value);

// The text a double is shown with.
QString FormatDouble(double value);

} // namespace UlvoDDXFunctions
