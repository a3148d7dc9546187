#pragma once
// Advertising: registering its behaviours (the ads' world object and each network's listener).

void RegisterAdsTypes();  // for scenes and templates
