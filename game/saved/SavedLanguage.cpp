/*
 * Passes the language number straight to GameSaver under one key, without checking its range.
 */
#include "game/saved/SavedLanguage.h"

#include "game/saved/GameSaver.h"

int SavedLanguage::Load() { return GameSaver::Read(kKey, 0); }
bool SavedLanguage::Save(int a) { return GameSaver::Write(kKey, a); }
bool SavedLanguage::Stored() { return GameSaver::Has(kKey); }
