#pragma once
// The menus and the string table:
// registering its behaviours.

void RegisterMenusTypes();  // for scenes and templates
