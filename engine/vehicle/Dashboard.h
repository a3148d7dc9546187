#pragma once
// The driving read-outs on the HUD: the speed in whole km/h, the gear ("R", "N", "1".."5") and
// the revs as a bar filled from its left end (its RectTransform's pivot) by the car's Revs().
// Bound to a car with GetVehicle; unbound it shows 0, N and an empty bar.

#include "engine/core/Behaviour.h"

#include <string>

class CarController;
class Label;
class RectTransform;

class Dashboard : public Behaviour {
public:
    Ref<Label> speedLabel;
    Ref<Label> gearLabel;
    Ref<RectTransform> revsBar;  // its x scale is the revs, 0..1

    static void Describe(TypeInfo<Dashboard>& t);
    static Dashboard* Find();  // the world's dashboard, shown or not

    void GetVehicle(CarController* car);  // the car whose read-outs it shows; nullptr: none
    CarController* Vehicle() const;

    static std::string GearText(int gear);  // -1 "R", 0 "N", n "n"

protected:
    void OnEnable() override;
    void LateUpdate() override;  // after the car's own frame work

private:
    void Show();

    Ref<CarController> vehicle;
};
