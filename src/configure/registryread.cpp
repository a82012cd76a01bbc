/*
 * Reads one value under a registry key through SystemRegistry and returns it as text: string
 * values as stored, DWORD values as a hex number prefixed with &h. The value is cleared when the
 * key cannot be opened or the value cannot be queried.
 */
#include "configure/registryread.h"

#include "platform/systemregistry.h"

namespace {
// Read rights plus every key-specific right, as the tool's location has always been opened.
constexpr uint32_t kKeyAccess = 0x2003F;
constexpr uint32_t kBufferSize = 1024;
}

bool GetKeyValue(SystemRegistry& registry, uint32_t root, const QString& keyName, const QString& valueName, QString& value)
{
    uintptr_t handle = 0;
    bool result = false;
    if (registry.openKey(root, keyName, kKeyAccess, &handle) != 0) {
        value.clear();
    } else {
        QByteArray buffer(kBufferSize, '\0');
        uint32_t size = kBufferSize;
        uint32_t type = 0;
        if (registry.queryValue(handle, valueName, &type, &buffer, &size) != 0) {
            value.clear();
        } else {
            // The reported size is clamped to the buffer, and one trailing NUL is dropped: a
            // string read as "abc\0" with size 4 becomes "abc".
            const qsizetype n = qMin<qsizetype>(size, buffer.size());
            QByteArray trimmed = buffer.left(n);
            if (n > 0 && trimmed.at(n - 1) == '\0')
                trimmed.chop(1);
            if (type == SystemRegistry::REG_SZ) {
                value = QString::fromUtf8(trimmed);
            } else if (type == SystemRegistry::REG_DWORD) {
                // The number itself: joining each byte's digits without their leading zeros would be ambiguous.
                uint32_t number = 0;
                for (int i = 3; i >= 0; --i)
                    number = (number << 8) | uint8_t(i < buffer.size() ? buffer.at(i) : 0);
                // The bytes are little-endian, so 10 27 00 00 gives 0x2710, shown as "&h2710" in
                // upper-case hex.
                value = QStringLiteral("&h") + QString::number(number, 16).toUpper();
            }
            // Any other value type leaves value as the caller passed it, yet the call still
            // returns true.
            result = true;
        }
    }
    registry.closeKey(handle);
    return result;
}
