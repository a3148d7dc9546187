/*
 * Keeps no state: readings fail with g untouched, launches succeed.
 */
#include "engine/device/NullDeviceBackend.h"

bool NullDeviceBackend::ReadAccelerometer(Vec3&) { return false; }

bool NullDeviceBackend::LaunchBrowser(const std::string&) { return true; }
