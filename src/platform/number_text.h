#pragma once
// Numbers turned into text as the forms runtime does when a number is put into a label.
#include <QString>

namespace platform {

// A single-precision value with up to 7 significant digits, no blank before it, and the
// locale's decimal separator (100 / 15 gives "6.666667" or "6,666667"; 2 gives "2").
QString numberText(float value);

} // namespace platform
