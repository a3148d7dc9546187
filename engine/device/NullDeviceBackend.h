#pragma once
// The headless device: no tilt sensor (Device answers with its stand-in) and a browser that takes
// every address without showing it.

#include "engine/device/DeviceBackend.h"

class NullDeviceBackend : public DeviceBackend {
public:
    bool ReadAccelerometer(Vec3& g) override;
    bool LaunchBrowser(const std::string& address) override;
};
