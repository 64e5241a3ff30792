#pragma once
// The stored properties of a user control, kept with the design of the window that holds it:
// read by name with a default, written by name with the default that need not be stored.
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace controls {

class PropertyBag {
public:
    PropertyBag() = default;
    explicit PropertyBag(QVariantMap values) : m_values(std::move(values)) {}

    QVariant ReadProperty(const QString &name, const QVariant &defaultValue = {}) const
    {
        return m_values.value(name, defaultValue);
    }
    // A value equal to its default is not stored, so reading it back gives the same value.
    void WriteProperty(const QString &name, const QVariant &value, const QVariant &defaultValue = {})
    {
        if (defaultValue.isValid() && value == defaultValue)
            m_values.remove(name);
        else
            m_values.insert(name, value);
    }
    bool contains(const QString &name) const { return m_values.contains(name); }
    const QVariantMap &values() const { return m_values; }

private:
    QVariantMap m_values;
};

} // namespace controls
