/*
 * Polls the accelerometer and hands addresses to the system. The first reading looks for a sensor
 * and opens it, later ones reuse it, and the destructor closes it. A raw sample is scaled to g
 * with its sign turned, then goes through ToScreenAxes.
 */
#include "engine/device/SdlDeviceBackend.h"

#include "engine/core/Log.h"

SdlDeviceBackend::~SdlDeviceBackend()
{
    // The sensor is closed first, while the subsystem it belongs to is still running.
    if (sensor) SDL_SensorClose(sensor);
    if (startedSensors) SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

Vec3 SdlDeviceBackend::ToScreenAxes(Vec3 p, SDL_DisplayOrientation orientation)
{
    // Held in landscape, gravity along portrait (-1, 0, 0) becomes (0, -1, 0), down the screen.
    switch (orientation) {
    case SDL_ORIENTATION_LANDSCAPE: return Vec3(-p.y, p.x, p.z);          // turned a quarter anticlockwise
    case SDL_ORIENTATION_LANDSCAPE_FLIPPED: return Vec3(p.y, -p.x, p.z);  // a quarter clockwise
    case SDL_ORIENTATION_PORTRAIT_FLIPPED: return Vec3(-p.x, -p.y, p.z);
    default: return p;
    }
}

bool SdlDeviceBackend::ReadAccelerometer(Vec3& g)
{
    if (!searched) {
        // Set before anything can fail, so a failed start is not retried on every reading.
        searched = true;
        if (!SDL_WasInit(SDL_INIT_SENSOR)) {
            if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return false;
            startedSensors = true;
        }
        for (int i = 0; i < SDL_NumSensors() && !sensor; ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) sensor = SDL_SensorOpen(i);
        if (sensor) Log::Info(std::string("Device: accelerometer ") + SDL_SensorGetName(sensor));
    }
    if (!sensor) return false;
    SDL_SensorUpdate();
    float data[3] = {0, 0, 0};
    if (SDL_SensorGetData(sensor, data, 3) != 0) return false;
    // SDL reports the push against gravity in m/s^2; the game wants where gravity points, in g.
    Vec3 portrait = Vec3(data[0], data[1], data[2]) * (-1.0f / SDL_STANDARD_GRAVITY);
    g = ToScreenAxes(portrait, SDL_GetDisplayOrientation(0));
    return true;
}

bool SdlDeviceBackend::LaunchBrowser(const std::string& address)
{
    if (SDL_OpenURL(address.c_str()) == 0) return true;
    Log::Warning(std::string("Device: the browser did not open: ") + SDL_GetError());
    return false;
}
