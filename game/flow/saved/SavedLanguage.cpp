/*
 * Keeps the language index as one integer in Prefs, where an absent key reads as 0.
 */
#include "game/flow/saved/SavedLanguage.h"

#include "engine/prefs/Prefs.h"

namespace {
constexpr const char* kKey = "CGL";
}  // namespace

int SavedLanguage::Load() { return Prefs::GetInt(kKey, 0); }
void SavedLanguage::Save(int a) { Prefs::SetInt(kKey, a); }
bool SavedLanguage::Stored() { return Prefs::HasKey(kKey); }
