#pragma once
// The real device through SDL: the first accelerometer sensor, if the platform has one, and the
// system's browser launcher.

#include "engine/device/DeviceBackend.h"

#include <SDL2/SDL.h>

class SdlDeviceBackend : public DeviceBackend {
public:
    SdlDeviceBackend() = default;
    ~SdlDeviceBackend() override;
    SdlDeviceBackend(const SdlDeviceBackend&) = delete;
    SdlDeviceBackend& operator=(const SdlDeviceBackend&) = delete;

    bool ReadAccelerometer(Vec3& g) override;
    bool LaunchBrowser(const std::string& address) override;  // SDL_OpenURL; success is not proof of a browser

    // A reading in the sensor's fixed portrait axes, turned into the axes of the screen as shown.
    static Vec3 ToScreenAxes(Vec3 portrait, SDL_DisplayOrientation orientation);

private:
    SDL_Sensor* sensor = nullptr;
    bool searched = false;  // sensors are looked for once
    bool startedSensors = false;
};
