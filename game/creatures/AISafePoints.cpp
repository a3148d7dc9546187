/*
 * Binds the list of safe points to its data field name.
 */
#include "game/creatures/AISafePoints.h"

#include "engine/core/FieldCodecs.h"

void AISafePoints::Describe(TypeInfo<AISafePoints>& t)
{
    t.InWorld<AISafePoints>();
    t.Field("safePointList", &AISafePoints::safePointList);
}
