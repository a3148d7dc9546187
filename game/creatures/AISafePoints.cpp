/*
 * Publishes this list through a static reference; the marker list created last wins.
 */
#include "game/creatures/AISafePoints.h"

#include "engine/core/FieldCodecs.h"

void AISafePoints::Describe(TypeInfo<AISafePoints>& t) { t.Field("safePointList", &AISafePoints::safePointList); }

void AISafePoints::OnCreate() { aiSafePoint = this; }
