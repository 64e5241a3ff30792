#include "platform/number_text.h"

#include <QLocale>

namespace platform {

QString numberText(float value)
{
    // QString::number writes "." whatever the C locale says; the separator is swapped after.
    QString text = QString::number(double(value), 'G', 7);
    text.replace('.', QLocale().decimalPoint());
    return text;
}

} // namespace platform
