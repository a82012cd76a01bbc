#pragma once
#include "platform/systemregistry.h"

// The system's registry itself (RegOpenKeyExW, RegQueryValueExW). Text values come back
// as UTF-8 with their terminating zero, as the interface's callers read them.
class WindowsSystemRegistry : public SystemRegistry {
public:
    long openKey(uint32_t root, const QString& keyName, uint32_t access, uintptr_t* handle) override;
    long queryValue(uintptr_t handle, const QString& valueName, uint32_t* type, QByteArray* buffer,
                    uint32_t* size) override;
    long closeKey(uintptr_t handle) override;
};
