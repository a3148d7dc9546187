#pragma once
// What Device needs from the hardware: a tilt sensor and a browser. SdlDeviceBackend is the real
// one, NullDeviceBackend the headless one; Device takes one at start-up.

#include "engine/core/Math.h"

#include <string>

class DeviceBackend {
public:
    virtual ~DeviceBackend() = default;

    virtual bool ReadAccelerometer(Vec3& g) = 0;                 // in g, screen axes; false without a sensor
    virtual bool LaunchBrowser(const std::string& address) = 0;  // an already checked http(s) address
};
