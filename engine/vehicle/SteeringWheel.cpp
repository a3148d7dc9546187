#include "engine/vehicle/SteeringWheel.h"

#include "engine/controls/Controls.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

void SteeringWheel::Describe(TypeInfo<SteeringWheel>& t)
{
    t.Field("maxAngle", &SteeringWheel::maxAngle)
        .Field("returnSpeed", &SteeringWheel::returnSpeed)
        .Field("turning", &SteeringWheel::turning);
}

float SteeringWheel::Value() const
{
    if (!Controls::TakesInput(*this) || !(maxAngle > 0)) return 0;
    return std::clamp(angle / maxAngle, -1.0f, 1.0f);
}

bool SteeringWheel::AcceptsPointer() const { return Controls::TakesInput(*this); }
bool SteeringWheel::Shown() const { return Controls::Shows(*this); }

Vec2 SteeringWheel::Middle() const
{
    const auto* rect = GetComponent<RectTransform>();
    if (!rect) return Vec2(0);
    const UiRect r = rect->ScreenRect();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

void SteeringWheel::OnPointerDown(const PointerEvent& e)
{
    if (pointer >= 0) return;  // one finger turns it
    pointer = e.pointerId;
    last = e.position;
}

// The finger's turn round the middle since its last event; on the screen y points down, so a
// clockwise drag (a turn to the right) has a positive cross product.
void SteeringWheel::OnPointerMove(const PointerEvent& e)
{
    if (e.pointerId != pointer) return;
    const Vec2 c = Middle();
    const Vec2 a = last - c, b = e.position - c;
    last = e.position;
    if (glm::length(a) < 1 || glm::length(b) < 1) return;  // through the very middle: no direction
    const float turn = glm::degrees(std::atan2(a.x * b.y - a.y * b.x, glm::dot(a, b)));
    angle = std::clamp(angle + turn, -maxAngle, maxAngle);
}

void SteeringWheel::OnPointerUp(const PointerEvent& e, bool)
{
    if (e.pointerId == pointer) pointer = -1;
}

void SteeringWheel::OnPointerCancel(int pointerId)
{
    if (pointerId == pointer) pointer = -1;
}

// Real time, as the finger moves; the wheel's picture turns with it (clockwise on the screen).
void SteeringWheel::Update()
{
    if (!Controls::TakesInput(*this)) pointer = -1, angle = 0;
    if (pointer < 0) {
        const float back = returnSpeed * Time::unscaledDeltaTime;
        angle = angle > 0 ? std::max(0.0f, angle - back) : std::min(0.0f, angle + back);
    }
    if (angle != shownAngle) {  // a still wheel leaves its pieces alone
        if (rest.size() != turning.size()) {
            rest.clear();
            for (const Ref<GameObject>& piece : turning)
                rest.push_back(piece ? piece->transform().LocalPosition() : Vec3(0));
        }
        // Clockwise on the screen, whose y runs down.
        const float c = std::cos(glm::radians(angle)), s = std::sin(glm::radians(angle));
        for (size_t i = 0; i < turning.size(); ++i)
            if (GameObject* piece = turning[i].Get()) {
                piece->transform().SetLocalPosition(
                    Vec3(rest[i].x * c - rest[i].y * s, rest[i].x * s + rest[i].y * c, rest[i].z));
                piece->transform().SetLocalEulerAngles(Vec3(0, 0, angle));
            }
        shownAngle = angle;
    }
}

void SteeringWheel::OnDisable()
{
    pointer = -1;
    angle = 0;
}
