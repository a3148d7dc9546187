/*
 * Copies a bound car's speed, gear and revs into two labels and the x scale of a bar. Binding a
 * car, being enabled and each late update all lead to Show, which fetches the car and the widgets
 * afresh and skips a widget that is null.
 */
#include "engine/vehicle/Dashboard.h"

#include "engine/core/FieldCodecs.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/Vehicle.h"

#include <algorithm>
#include <cmath>

void Dashboard::Describe(TypeInfo<Dashboard>& t)
{
    t.Field("speedLabel", &Dashboard::speedLabel)
        .Field("gearLabel", &Dashboard::gearLabel)
        .Field("revsBar", &Dashboard::revsBar);
}

Dashboard* Dashboard::Find() { return FindInWorld<Dashboard>(); }

void Dashboard::GetVehicle(CarController* car)
{
    vehicle = car;
    Show();
}

CarController* Dashboard::Vehicle() const { return vehicle.Get(); }

std::string Dashboard::GearText(int gear)
{
    if (gear < 0) return "R";
    if (gear == 0) return "N";
    return std::to_string(gear);
}

void Dashboard::OnEnable() { Show(); }

void Dashboard::LateUpdate() { Show(); }

void Dashboard::Show()
{
    const CarController* car = vehicle.Get();
    const float speed = car ? car->Speed() : 0.0f;
    // Reversing shows a positive number, so -12.6 reads "13". lround has no usable result for NaN
    // or infinity, hence the 0.
    if (Label* l = speedLabel.Get())
        l->SetText(std::to_string(std::lround(std::isfinite(speed) ? std::abs(speed) : 0.0f)));
    if (Label* l = gearLabel.Get()) l->SetText(GearText(car ? car->Gear() : 0));
    if (RectTransform* bar = revsBar.Get()) {
        Vec3 s = bar->transform().LocalScale();
        // The clamp keeps the bar within its full width: revs of 1.2 give scale 1.
        const float revs = car ? std::clamp(car->Revs(), 0.0f, 1.0f) : 0.0f;
        if (s.x != revs) bar->transform().SetLocalScale(Vec3(revs, s.y, s.z));
    }
}
