#pragma once
// The menus and the string table:
// registering its behaviours, and putting its statics back when the world ends.

void RegisterMenusTypes();  // for scenes and templates
void ResetMenusStatics();   // singletons and flags back to their start-up values
