#pragma once
#include "platform/volumes.h"

#include <string>

// Ejects the removable drive at root ("F:\"): locks and dismounts its volume, then asks
// the device tree to remove the device (CM_Request_Device_EjectW), or the drive to eject
// its medium where the device cannot be removed. result comes back with the outcome set.
Volumes::EjectResult ejectDrive(const std::wstring& root, Volumes::EjectResult result);
